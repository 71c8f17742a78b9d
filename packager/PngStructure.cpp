#include "packager/PngStructure.h"

namespace xq {
namespace {

constexpr std::uint64_t kSignatureBytes = 8;
constexpr std::uint64_t kChunkHeaderBytes = 8;  // length, type
constexpr std::uint64_t kCrcBytes = 4;
constexpr std::uint32_t kIhdrBytes = 13;
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;  // larger lengths are invalid

std::uint32_t BigEndian32(const std::string& s) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(s[i]);
    return value;
}

std::string Quoted(const std::string& type) { return "\"" + type + "\""; }

// More pixels than this no reader decodes in reasonable memory (a
// thousand megabytes at four bytes a pixel).
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 28;

// Why the width and height IHDR gives (its first 8 bytes) cannot be a
// picture: zero, past PNG's limit of 2^31 - 1, or too many pixels.
std::string SizeFault(const std::string& data) {
    if (data.size() < 8) return "the file ends inside the IHDR chunk";
    const std::uint32_t width = BigEndian32(data), height = BigEndian32(data.substr(4));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || width > kLargestChunk || height > kLargestChunk)
        return "IHDR gives an impossible size " + size;
    if (std::uint64_t{width} * height > kMostPixels)
        return "a picture of " + size + " is too large to decode";
    return "";
}

}  // namespace

std::string PngFault(std::uint64_t size, const ReadAt& read) {
    if (read(0, kSignatureBytes) != std::string("\x89PNG\r\n\x1a\n", kSignatureBytes))
        return "wrong PNG signature";
    std::uint64_t at = kSignatureBytes;
    for (bool first = true;; first = false) {
        const std::string header = read(at, kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes)
            return first ? "no IHDR chunk" : "the file ends before an IEND chunk";
        const std::uint32_t length = BigEndian32(header);
        const std::string type = header.substr(4);
        if (first && (type != "IHDR" || length != kIhdrBytes))
            return type == "IHDR" ? "IHDR chunk of the wrong length" : "no IHDR chunk first";
        if (first) {
            const std::string fault = SizeFault(read(at + kChunkHeaderBytes, 8));
            if (!fault.empty()) return fault;
        }
        if (length > kLargestChunk) return "chunk " + Quoted(type) + " of an invalid length";
        const std::uint64_t end = at + kChunkHeaderBytes + length + kCrcBytes;
        if (end > size) return "chunk " + Quoted(type) + " runs past the end of the file";
        if (type == "IEND") return "";
        at = end;
    }
}

}  // namespace xq
