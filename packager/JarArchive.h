#pragma once

#include <deque>
#include <string>
#include <unordered_map>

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

    // Adds the file under the entry name (UTF-8, "/" separators).  An
    // entry whose name matches without ASCII letter case is replaced in
    // place and keeps its stored name and position, so our manifest takes
    // the place of the template's META-INF/MANIFEST.MF.  Throws FileError.
    void Add(const std::string& entryName, const std::string& filePath);

    // The same for bytes the run holds already (a file it has just
    // written), so they are not read back from disk.
    void AddBytes(const std::string& entryName, std::string bytes);

    // Writes the archive (a new file renamed over the old one; a failure
    // leaves the old one).  Throws FileError.
    void Close();

private:
    void Put(const std::string& entryName, ::zip_source* source);

    std::string path_;
    ::zip* zip_ = nullptr;
    // Entry index by name with ASCII letters upper-cased: one lookup per
    // file instead of a scan of the whole archive.
    std::unordered_map<std::string, unsigned long long> entries_;
    // Bytes of AddBytes, alive until the archive is written.
    std::deque<std::string> buffers_;
};

// Confirms that the archive at path opens as a whole archive, trying up to
// `tries` times with a short pause after each failure.  Throws FileError
// when it never does.
void WaitForArchive(const std::string& path, int tries = 20);

}  // namespace xq
