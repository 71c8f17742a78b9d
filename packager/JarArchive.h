#pragma once

#include <string>
#include <unordered_map>

struct zip;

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

    // Adds the file under the entry name (UTF-8, "/" separators).  An
    // entry whose name matches without ASCII letter case is replaced in
    // place and keeps its stored name and position, so our manifest takes
    // the place of the template's META-INF/MANIFEST.MF.  Throws FileError.
    void Add(const std::string& entryName, const std::string& filePath);

    // Writes the archive (a new file renamed over the old one; a failure
    // leaves the old one).  Throws FileError.
    void Close();

private:
    std::string path_;
    struct zip* zip_ = nullptr;
    // Entry index by name with ASCII letters upper-cased: one lookup per
    // file instead of a scan of the whole archive.
    std::unordered_map<std::string, unsigned long long> entries_;
};

// Confirms that the archive at path opens as a whole archive, trying up to
// `tries` times with a short pause after each failure.  Throws FileError
// when it never does.
void WaitForArchive(const std::string& path, int tries = 20);

}  // namespace xq
