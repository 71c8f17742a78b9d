#include "packager/Deflate.h"

#include <zlib.h>

#include <stdexcept>

namespace xq {
namespace {

// A window no larger than the input: a chapter file is about a kilobyte,
// and zlib clears its whole hash table for each stream, which for the
// largest window costs more than deflating the chapter.  The output is
// the same deflate format; only the distances it may use are shorter.
int WindowBitsFor(size_t size) {
    int bits = 9;  // the smallest window raw deflate takes
    while (bits < MAX_WBITS && (size_t{1} << bits) < size) ++bits;
    return bits;
}

}  // namespace

Deflated Deflate(std::string_view bytes) {
    Deflated out;
    out.Size = bytes.size();
    out.Crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    z_stream stream{};
    // Negative window bits: raw deflate, no zlib header, as in a zip entry.
    const int windowBits = WindowBitsFor(bytes.size());
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -windowBits, windowBits - 7,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot deflate");
    out.Data.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.Data.data());
    stream.avail_out = static_cast<uInt>(out.Data.size());
    const int result = deflate(&stream, Z_FINISH);
    out.Data.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib cannot deflate");
    return out;
}

void SharedDeflation::Work() {
    for (size_t i = next_++; i < inputs_.size(); i = next_++)
        if (inputs_[i]) results_[i] = Deflate(*inputs_[i]);
}

}  // namespace xq
