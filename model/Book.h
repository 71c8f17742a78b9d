#pragma once

#include <string>
#include <vector>

#include "xml/XmlDocument.h"

namespace xq {

// One chapter of the loaded book.  Id, Splash and Next carry a leading "/"
// and forward slashes, as loading forms them.
struct TMyTag {
    std::string Id;
    bool IsQuestion = false;
    std::string Splash;
    std::string Next;
    std::string Text;
    XmlNode Node = nullptr;  // the chapter's element in XMLDocument1
    // Characters of its id, fields or text that had no Windows-1251 form
    // when the book was loaded (each became "?").
    int LostCharacters = 0;
};

constexpr int MaxTags = 10000;
constexpr const char* EndMarker = "$$$END$$$";

// The state of the loaded project that the main window owns: the chapter
// table, the four settings, the load error flag, the current project file
// path and the XML document the chapters point into.
struct TBook {
    TBook() : Tags(MaxTags + 1) {}

    std::vector<TMyTag> Tags;  // 1-based: Tags[1] .. Tags[TagCount]; Tags[0] unused
    int TagCount = 0;

    std::string SplashDir;
    std::string ProjectName;
    std::string ProjectDir;
    std::string BgMusic;
    // The author's name for publications; empty when the book names none.
    std::string Author;

    // The same for the four settings.
    int SettingsLostCharacters = 0;

    // 1 when the last load failed and the table must not be used.
    bool ErrorFlag = false;

    // The current project file path (the hidden Edit1 of the main window).
    std::string ProjectFilePath;

    TXMLDocument XMLDocument1;
};

// 1-based index of the chapter with this id (loaded form); 0 when the table
// holds none.
inline int TagIndexOf(const TBook& book, const std::string& id) {
    for (int k = 1; k <= book.TagCount; ++k)
        if (book.Tags[k].Id == id) return k;
    return 0;
}

}  // namespace xq
