#include "packager/JarArchive.h"

#include <zip.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

FileError ArchiveError(const std::string& what, const std::string& path,
                       const std::string& reason) {
    return FileError(what, path, reason);
}

std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// upperName: an entry name with its ASCII letters upper-cased.
bool IsCompressedPicture(const std::string& upperName) {
    for (const char* suffix : {".PNG", ".JPG", ".JPEG", ".GIF"})
        if (EndsWith(upperName, suffix)) return true;
    return false;
}

}  // namespace

JarArchive::JarArchive(const std::string& path) : path_(path) {
    int code = 0;
    zip_ = zip_open(path.c_str(), 0, &code);
    if (!zip_) throw ArchiveError("Can't open archive", path, OpenErrorText(code));
    zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
        if (name) entries_.emplace(AsciiUpper(name), static_cast<zip_uint64_t>(i));
    }
}

JarArchive::~JarArchive() {
    if (zip_) zip_discard(zip_);
}

void JarArchive::Add(const std::string& entryName, const std::string& filePath) {
    // Length 0: the whole file, read when the archive is written.
    zip_source_t* source = zip_source_file(zip_, filePath.c_str(), 0, 0);
    if (!source) throw ArchiveError("Can't add file", filePath, zip_strerror(zip_));
    Put(entryName, source);
}

void JarArchive::AddBytes(const std::string& entryName, std::string bytes) {
    const std::string& kept = buffers_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(zip_, kept.data(), kept.size(), 0);
    if (!source) throw ArchiveError("Can't add file", entryName, zip_strerror(zip_));
    Put(entryName, source);
}

void JarArchive::Put(const std::string& entryName, zip_source_t* source) {
    std::string key = AsciiUpper(entryName);
    auto found = entries_.find(key);
    zip_int64_t index;
    if (found != entries_.end()) {
        index = static_cast<zip_int64_t>(found->second);
        if (zip_file_replace(zip_, found->second, source, 0) < 0) index = -1;
    } else {
        index = zip_file_add(zip_, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index >= 0) entries_.emplace(key, static_cast<zip_uint64_t>(index));
    }
    if (index < 0) {
        zip_source_free(source);
        throw ArchiveError("Can't add file", entryName, zip_strerror(zip_));
    }
    // Deflating pictures that are compressed already only costs time:
    // store them (the default would store them anyway, after trying).
    if (IsCompressedPicture(key))
        zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void JarArchive::Close() {
    if (zip_close(zip_) != 0) throw ArchiveError("Can't write archive", path_, zip_strerror(zip_));
    zip_ = nullptr;
}

void WaitForArchive(const std::string& path, int tries) {
    const std::string native = path;
    int code = 0;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        zip_t* zip = zip_open(native.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (zip) {
            zip_discard(zip);
            return;
        }
        if (attempt < tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw ArchiveError("Can't open archive", path, OpenErrorText(code));
}

}  // namespace xq
