/*
 * Adds entries to an existing zip archive through libzip and checks or lists finished ones. Both
 * Add methods choose a source and whether to store it, and Put hands it to the archive. libzip
 * reads the sources only in Close, so the bytes and Deflated values passed to Add must live until
 * then. Failures are thrown as FileError, and an archive destroyed without a successful Close
 * drops its changes.
 */
#include "packager/JarArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "packager/PackagePlan.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    // The text is copied above, since the error owns the string it returned.
    zip_error_fini(&error);
    return text;
}

zip_t* OpenArchive(const std::string& path, int flags) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), flags, &code);
    if (!zip) throw FileError("Can't open archive", path, OpenErrorText(code));
    return zip;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The entry our manifest replaces, found without ASCII letter case.
zip_int64_t FindManifest(zip_t* zip) {
    const std::string wanted = AsciiUpper(kManifestEntry);
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (name && AsciiUpper(name) == wanted) return i;
    }
    return -1;
}

}  // namespace

bool IsCompressedPicture(const std::string& entryName) {
    const std::string upper = AsciiUpper(entryName);
    for (const char* suffix : {".PNG", ".JPG", ".JPEG", ".GIF"})
        if (EndsWith(upper, suffix)) return true;
    return false;
}

// Without ZIP_CREATE among the flags, the file must exist already.
JarArchive::JarArchive(const std::string& path) : path_(path), zip_(OpenArchive(path, 0)) {}

JarArchive::~JarArchive() {
    if (zip_) zip_discard(zip_);
}

void JarArchive::Add(const std::string& entryName, std::string_view bytes) {
    zip_source_t* source = zip_source_buffer(zip_, bytes.data(), bytes.size(), 0);
    if (!source) throw FileError("Can't add file", entryName, zip_strerror(zip_));
    // Pictures in these formats are compressed already, so they are stored as they are.
    Put(entryName, source, IsCompressedPicture(entryName));
}

void JarArchive::Add(const std::string& entryName, std::string_view bytes,
                     const Deflated& deflated) {
    // Deflating can make short data longer: 10 bytes that became 12 are stored in their original
    // form.
    if (deflated.Data.size() >= bytes.size()) {
        zip_source_t* source = zip_source_buffer(zip_, bytes.data(), bytes.size(), 0);
        if (!source) throw FileError("Can't add file", entryName, zip_strerror(zip_));
        Put(entryName, source, true);
        return;
    }
    zip_source_t* source = DeflatedZipSource(zip_, deflated);
    if (!source) throw FileError("Can't add file", entryName, zip_strerror(zip_));
    Put(entryName, source, false);
}

void JarArchive::Put(const std::string& entryName, zip_source_t* source, bool store) {
    zip_int64_t index = -1;
    // A manifest already in the archive is replaced in place, so there are never two that differ
    // only in letter case. Without one, ours is added like other entries.
    if (entryName == kManifestEntry && (index = FindManifest(zip_)) >= 0) {
        if (zip_file_replace(zip_, static_cast<zip_uint64_t>(index), source, 0) < 0) index = -1;
    } else {
        // No overwrite flag is given, so a name already in the archive makes this fail.
        index = zip_file_add(zip_, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    if (index < 0) {
        // libzip takes over a source only on success; after a failure it is still ours to free.
        zip_source_free(source);
        throw FileError("Can't add file", entryName, zip_strerror(zip_));
    }
    if (store) zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void JarArchive::Close() {
    // On failure zip_ stays set, and the destructor discards the archive.
    if (zip_close(zip_) != 0) throw FileError("Can't write archive", path_, zip_strerror(zip_));
    // A successful zip_close has freed the handle, so the destructor must not touch it.
    zip_ = nullptr;
}

std::vector<std::string> ArchiveEntryNames(const std::string& path) {
    zip_t* zip = OpenArchive(path, ZIP_RDONLY);
    std::vector<std::string> names;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            names.emplace_back(name);
    // The names were copied, as libzip's pointers end with the archive.
    zip_discard(zip);
    return names;
}

void CheckArchive(const std::string& path) {
    // ZIP_CHECKCONS adds stricter consistency checks to the opening; a failure is thrown by
    // OpenArchive.
    zip_discard(OpenArchive(path, ZIP_RDONLY | ZIP_CHECKCONS));
}

}  // namespace xq
