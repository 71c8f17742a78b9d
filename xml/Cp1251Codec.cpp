#include "xml/Cp1251Codec.h"

#include <libxml/encoding.h>

#include <cstdint>
#include <cstring>

#include "platform/Encoding.h"

namespace xq {
namespace {

// libxml2's input converter: Windows-1251 to UTF-8, as far as `out` has
// room.  Like iconv, it stops at a byte without a character (0x98) and
// reports it, so the parse fails there with the same message.
int Cp1251ToUtf8Chunk(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    const unsigned char* const inStart = in;
    const unsigned char* const inEnd = in + *inLength;
    unsigned char* const outStart = out;
    unsigned char* const outEnd = out + *outLength;
    int result = 0;
    for (; in < inEnd; ++in) {
        // Markup and Latin text come eight bytes at a time.
        while (inEnd - in >= 8 && outEnd - out >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            if (word & 0x8080808080808080u) break;
            std::memcpy(out, in, 8);
            in += 8;
            out += 8;
        }
        if (in == inEnd) break;
        const char32_t cp = Cp1251CodePoint(*in);
        const int size = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
        if (outEnd - out < size) break;
        if (cp == 0 && *in != 0) {
            result = -2;
            break;
        }
        if (size == 1) {
            *out++ = static_cast<unsigned char>(cp);
        } else {
            if (size == 2) {
                *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            } else {
                *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
                *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            }
            *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    *inLength = static_cast<int>(in - inStart);
    *outLength = static_cast<int>(out - outStart);
    return result < 0 ? result : *outLength;
}

// libxml2's output converter: UTF-8 (always well formed: it is libxml2's
// own) to Windows-1251.  A character the code page lacks stops it with
// -2, and libxml2 writes that character as a character reference.
int Utf8ToCp1251Chunk(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    const unsigned char* const inStart = in;
    const unsigned char* const inEnd = in + *inLength;
    unsigned char* const outStart = out;
    unsigned char* const outEnd = out + *outLength;
    int result = 0;
    while (in < inEnd && out < outEnd) {
        const unsigned char lead = *in;
        const int size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (inEnd - in < size) break;  // the rest comes with the next chunk
        if (size == 1) {
            *out++ = lead;
            ++in;
            continue;
        }
        char32_t cp = lead & (0x7F >> size);
        for (int k = 1; k < size; ++k) cp = (cp << 6) | (in[k] & 0x3F);
        const char byte = Cp1251Byte(cp);
        if (!byte) {
            result = -2;
            break;
        }
        *out++ = static_cast<unsigned char>(byte);
        in += size;
    }
    *inLength = static_cast<int>(in - inStart);
    *outLength = static_cast<int>(out - outStart);
    return result < 0 ? result : *outLength;
}

}  // namespace

void UseOwnCp1251Codec() {
    // libxml2 keeps the handler for the rest of the run.
    xmlNewCharEncodingHandler("WINDOWS-1251", Cp1251ToUtf8Chunk, Utf8ToCp1251Chunk);
    xmlAddEncodingAlias("WINDOWS-1251", "CP1251");
}

}  // namespace xq
