#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packager/Deflate.h"

struct zip;
struct zip_source;

namespace xq {

// An existing archive (the copy of the template reader) opened once, added
// to, and written once.  Entries keep the local headers phones expect:
// sizes in the header, no data descriptors, no ZIP64.
class JarArchive {
public:
    // Throws FileError when the archive cannot be opened.
    explicit JarArchive(const std::string& path);
    // Drops every change when Close was not reached.
    ~JarArchive();
    JarArchive(const JarArchive&) = delete;
    JarArchive& operator=(const JarArchive&) = delete;

    // Adds bytes under the entry name (UTF-8, "/" separators, exact).  The
    // bytes are read when the archive is written and must live until then.
    // Our manifest alone takes the place of an entry that matches it
    // without ASCII letter case (the reader's META-INF/MANIFEST.MF), keeping
    // that entry's stored name and first place.  Any other name that is
    // there already throws FileError: nothing is replaced by accident.
    void Add(const std::string& entryName, std::string_view bytes);

    // The same for bytes deflated already (which must live until Close):
    // the archive takes them as they are instead of deflating them again.
    // Bytes that do not shrink are stored.
    void Add(const std::string& entryName, std::string_view bytes, const Deflated& deflated);

    // Writes the archive (a new file renamed over the old one; a failure
    // leaves the old one).  Throws FileError.
    void Close();

private:
    void Put(const std::string& entryName, ::zip_source* source, bool store);

    std::string path_;
    ::zip* zip_ = nullptr;
};

// True for pictures in a format that is compressed already: deflating
// them again only costs time, so they are stored.
bool IsCompressedPicture(const std::string& entryName);

// The names inside an archive, in its order.  Throws FileError.
std::vector<std::string> ArchiveEntryNames(const std::string& path);

// Confirms that the archive at path opens as a whole, consistent archive.
// Throws FileError naming what is wrong.
void CheckArchive(const std::string& path);

}  // namespace xq
