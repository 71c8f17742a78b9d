/*
 * Holds the checks on project names, settings elements and whether a book is loaded.
 */
#include "model/ProjectRules.h"

#include "platform/Encoding.h"

namespace xq {

bool IsValidProjectName(std::string_view name) {
    constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789~!#_-";
    for (char c : name) {
        // Only ASCII letters are folded, whatever the locale; a byte outside kAllowed fails the
        // name.
        char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (kAllowed.find(lower) == std::string_view::npos) return false;
    }
    return true;
}

bool IsSettingsElement(XmlNode node) {
    return TXMLDocument::IsElement(node) && AsciiUpper(TXMLDocument::LocalName(node)) == "PROJECT";
}

XmlNode SettingsElement(const TXMLDocument& document) {
    XmlNode found = nullptr;
    // Without a document there is no document element to walk.
    if (!document.HasDocument()) return found;
    // The walk goes on after a match, so the last one stays in found.
    for (XmlNode node = TXMLDocument::FirstChild(document.DocumentElement()); node;
         node = TXMLDocument::NextSibling(node))
        if (IsSettingsElement(node)) found = node;
    return found;
}

bool HoldsBook(const TBook& book) { return !book.ErrorFlag && book.XMLDocument1.HasDocument(); }

}  // namespace xq
