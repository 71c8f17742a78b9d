#include "packager/Deflate.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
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

// A source of bytes deflated already: its stat names the method, size and
// CRC, so the archive copies the data as it is.
struct DeflatedReading {
    const Deflated* deflated;
    zip_uint64_t position;
};

zip_int64_t DeflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* reading = static_cast<DeflatedReading*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            reading->position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const std::string& bytes = reading->deflated->Data;
            zip_uint64_t n = std::min<zip_uint64_t>(length, bytes.size() - reading->position);
            std::memcpy(data, bytes.data() + reading->position, n);
            reading->position += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = reading->deflated->Size;
            st->comp_size = reading->deflated->Data.size();
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = reading->deflated->Crc;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR: {
            auto* codes = static_cast<int*>(data);
            codes[0] = codes[1] = 0;
            return 2 * sizeof(int);
        }
        case ZIP_SOURCE_FREE:
            delete reading;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, static_cast<zip_source_cmd_t>(-1));
        default:
            return -1;
    }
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

zip_source* DeflatedZipSource(zip* archive, const Deflated& deflated) {
    auto* state = new DeflatedReading{&deflated, 0};
    zip_source_t* source = zip_source_function(archive, DeflatedSource, state);
    if (!source) delete state;
    return source;
}

void SharedDeflation::Work() {
    for (size_t i = next_++; i < inputs_.size(); i = next_++)
        if (inputs_[i]) results_[i] = Deflate(*inputs_[i]);
}

}  // namespace xq
