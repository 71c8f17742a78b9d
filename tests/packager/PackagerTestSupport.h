#pragma once

#include <zip.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "model/Book.h"

namespace xq::test {

struct ZipEntry {
    std::string name;
    std::string data;
    bool operator==(const ZipEntry& o) const { return name == o.name && data == o.data; }
};

// gtest prints entries by name and size.
inline void PrintTo(const ZipEntry& e, std::ostream* os) {
    *os << e.name << " (" << e.data.size() << " bytes)";
}

// Little-endian fields, each {width in bytes, value}, in order.
inline void PutFields(std::string& out, std::initializer_list<std::pair<int, uint32_t>> fields) {
    for (auto [width, value] : fields)
        for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline uint32_t Get16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s.at(at)) | static_cast<uint8_t>(s.at(at + 1)) << 8;
}
inline uint32_t Get32(const std::string& s, size_t at) {
    return Get16(s, at) | Get16(s, at + 2) << 16;
}

inline uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A template archive written as the JDK's jar tool writes one: sizes and
// CRC only in a data descriptor after each entry's data, none in the local
// header.  Entries are stored.
inline void WriteTemplateJar(const std::string& path, const std::vector<ZipEntry>& entries) {
    const uint32_t kDescriptorFlag = 0x0008, kTime = 0x3C21;
    std::string out, central;
    for (const ZipEntry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = Crc32(e.data),
                       size = static_cast<uint32_t>(e.data.size()),
                       nameSize = static_cast<uint32_t>(e.name.size());
        // Local header: version, flags, stored, time, date, then CRC and
        // sizes left zero, name length, no extra field.
        PutFields(out, {{4, 0x04034b50},
                        {2, 20},
                        {2, kDescriptorFlag},
                        {2, 0},
                        {2, kTime},
                        {2, 0},
                        {4, 0},
                        {4, 0},
                        {4, 0},
                        {2, nameSize},
                        {2, 0}});
        out += e.name + e.data;
        PutFields(out, {{4, 0x08074b50}, {4, crc}, {4, size}, {4, size}});  // data descriptor

        PutFields(central, {{4, 0x02014b50},
                            {2, 20},
                            {2, 20},
                            {2, kDescriptorFlag},
                            {2, 0},
                            {2, kTime},
                            {2, 0},
                            {4, crc},
                            {4, size},
                            {4, size},
                            {2, nameSize},
                            {2, 0},
                            {2, 0},
                            {2, 0},
                            {2, 0},
                            {4, 0},
                            {4, offset}});
        central += e.name;
    }
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t centralAt = static_cast<uint32_t>(out.size());
    out += central;
    PutFields(out, {{4, 0x06054b50},
                    {2, 0},
                    {2, 0},
                    {2, count},
                    {2, count},
                    {4, static_cast<uint32_t>(central.size())},
                    {4, centralAt},
                    {2, 0}});
    WriteBytes(path, out);
}

// What a template reader holds: its manifest first, a class, the icon.
inline std::vector<ZipEntry> TemplateEntries() {
    return {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-Name: Quillet\r\n"},
            {"hello/MainMidlet.class", std::string("\xCA\xFE\xBA\xBE\0\x03\0\x2D", 8)},
            {"icon.png", "\x89PNG icon"}};
}

// Every entry read back with libzip, in archive order.
inline std::vector<ZipEntry> ReadJar(const std::string& path) {
    std::vector<ZipEntry> entries;
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) return entries;
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (file) {
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
        }
        entries.push_back({st.name, data});
    }
    zip_discard(zip);
    return entries;
}

inline std::vector<std::string> Names(const std::vector<ZipEntry>& entries) {
    std::vector<std::string> names;
    for (const ZipEntry& e : entries) names.push_back(e.name);
    return names;
}

// How each entry's local header looks, found through the central
// directory: what a phone reading the archive front to back sees.
struct LocalHeader {
    std::string name;
    uint32_t flags;      // general purpose flags of the local header
    bool sizesInHeader;  // CRC and sizes equal those of the central directory
    bool zip64;          // a ZIP64 extra field, local or central
};

inline bool HasZip64Extra(const std::string& s, size_t at, size_t length) {
    for (size_t p = at; p + 4 <= at + length; p += 4 + Get16(s, p + 2))
        if (Get16(s, p) == 0x0001) return true;
    return false;
}

inline std::vector<LocalHeader> ReadLocalHeaders(const std::string& path) {
    std::vector<LocalHeader> headers;
    std::string s = ReadBytes(path);
    size_t end = s.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return headers;
    size_t count = Get16(s, end + 10);
    size_t c = Get32(s, end + 16);
    for (size_t i = 0; i < count;
         ++i, c += 46 + Get16(s, c + 28) + Get16(s, c + 30) + Get16(s, c + 32)) {
        size_t nameLength = Get16(s, c + 28), centralExtra = Get16(s, c + 30);
        size_t l = Get32(s, c + 42);
        size_t localExtra = Get16(s, l + 28);
        LocalHeader h;
        h.name = s.substr(c + 46, nameLength);
        h.flags = Get16(s, l + 6);
        h.sizesInHeader = Get32(s, l + 14) == Get32(s, c + 16) &&
                          Get32(s, l + 18) == Get32(s, c + 20) &&
                          Get32(s, l + 22) == Get32(s, c + 24);
        h.zip64 = HasZip64Extra(s, l + 30 + Get16(s, l + 26), localExtra) ||
                  HasZip64Extra(s, c + 46 + nameLength, centralExtra);
        headers.push_back(h);
    }
    return headers;
}

// A view that also remembers the progress bar.
class ProgressRecordingView : public RecordingView {
public:
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { positions.push_back(position); }

    int progressMax = -1;
    std::vector<int> positions;
};

// An empty book whose package folder is projectDir/name.
inline std::unique_ptr<TBook> BookIn(const std::string& projectDir,
                                     const std::string& name = "Book") {
    auto book = std::make_unique<TBook>();
    book->ProjectDir = projectDir;
    book->ProjectName = name;
    return book;
}

// Appends a chapter in the form loading gives it (Windows-1251 from UTF-8).
inline void AddChapter(TBook& book, const std::string& id, const std::string& splash,
                       const std::string& next, const std::string& text, bool question = false) {
    TMyTag& tag = book.Tags[++book.TagCount];
    tag.Id = Utf8ToCp1251(id);
    tag.Splash = Utf8ToCp1251(splash);
    tag.Next = Utf8ToCp1251(next);
    tag.Text = Utf8ToCp1251(text);
    tag.IsQuestion = question;
}

}  // namespace xq::test
