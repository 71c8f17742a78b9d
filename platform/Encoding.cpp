#include "platform/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace xq {
namespace {

// The 128 upper characters of Windows-1251, asked of iconv once: the code
// page itself stays iconv's, and converting a 7 MB book costs table
// look-ups instead of thousands of iconv calls.
struct Cp1251Table {
    std::array<char32_t, 128> upper{};  // byte 0x80+i -> code point, 0 if unassigned
    std::vector<char> reverse;          // code point below 0x10000 -> byte, 0 if none

    Cp1251Table() : reverse(0x10000, 0) {
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert from WINDOWS-1251");
        for (int i = 0; i < 128; ++i) {
            char in = static_cast<char>(0x80 + i);
            unsigned char out[4] = {};
            char* src = &in;
            size_t srcLeft = 1;
            char* dst = reinterpret_cast<char*>(out);
            size_t dstLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                dstLeft == 0) {
                upper[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t(out[3]) << 24);
                if (upper[i] < reverse.size()) reverse[upper[i]] = in;
            }
        }
        iconv_close(cd);
    }
};

const Cp1251Table& Table() {
    static const Cp1251Table table;
    return table;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[i]; advances i.  A broken sequence
// gives 0 and advances past the lead byte and its continuation bytes only,
// so the next letter is never eaten.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char lead = static_cast<unsigned char>(text[i++]);
    size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    size_t start = i;
    while (i < text.size() && i - start + 1 < std::max<size_t>(length, 1) &&
           IsContinuation(static_cast<unsigned char>(text[i])))
        ++i;
    if (length == 0 || i - start + 1 != length) return 0;
    char32_t cp = lead & (0x7F >> length);
    for (size_t k = start; k < i; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return cp;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    if (IsAscii(text)) return std::string(text);
    const Cp1251Table& table = Table();
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (char32_t cp = table.upper[b - 0x80])
            AppendUtf8(out, cp);
        else
            out += '?';
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::size_t ignored = 0;
    return Utf8ToCp1251(text, ignored);
}

std::string Utf8ToCp1251(std::string_view text, std::size_t& lost) {
    const char* reverse = Table().reverse.data();
    // Every UTF-8 sequence gives one byte, so the result is never longer.
    std::string out(text.size(), '\0');
    char* o = out.data();
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp;
        if (c >= 0xC2 && c < 0xE0 && i + 1 < text.size() &&
            IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
            // Two-byte sequences (all of Cyrillic) are the common case.
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            i += 2;
        } else {
            cp = NextCodePoint(text, i);
        }
        char byte = cp != 0 && cp < 0x10000 ? reverse[cp] : 0;
        if (!byte) ++lost;
        *o++ = byte ? byte : '?';
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    const size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || text.size() - at < length) return 0;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!IsContinuation(byte(k))) return 0;
    return length;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace xq
