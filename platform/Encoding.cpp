#include "platform/Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace xq {
namespace {

// Code point -> byte, in pages of 256 code points: every character of the
// code page lies in page 0x00, 0x04, 0x20 or 0x21.  0 means none.
struct ReverseTable {
    std::array<std::array<char, 256>, 4> pages{};
};

constexpr int PageSlot(char32_t cp) {
    switch (cp >> 8) {
        case 0x00: return 0;
        case 0x04: return 1;
        case 0x20: return 2;
        case 0x21: return 3;
        default: return -1;
    }
}

constexpr ReverseTable MakeReverse() {
    ReverseTable table{};
    for (int i = 0; i < 128; ++i)
        if (char32_t cp = kCp1251UpperHalf[i])
            table.pages[PageSlot(cp)][cp & 0xFF] = static_cast<char>(0x80 + i);
    return table;
}

constexpr ReverseTable kReverse = MakeReverse();

char* PutUtf8(char* o, char32_t cp) {
    if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
    } else {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    return o;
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

// The length of the run of ASCII bytes at the start of text, eight bytes
// at a time: most of a book's bytes are markup, spaces and Latin letters.
size_t AsciiRun(const char* text, size_t size) {
    size_t n = 0;
    for (; n + 8 <= size; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + n, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (n < size && static_cast<unsigned char>(text[n]) < 0x80) ++n;
    return n;
}

}  // namespace

char Cp1251Byte(char32_t cp) {
    const int slot = PageSlot(cp);
    return slot < 0 ? 0 : kReverse.pages[slot][cp & 0xFF];
}

std::string Cp1251ToUtf8(std::string_view text) {
    size_t ascii = AsciiRun(text.data(), text.size());
    if (ascii == text.size()) return std::string(text);
    // No character of the code page takes more than three bytes in UTF-8.
    std::string out(ascii + (text.size() - ascii) * 3, '\0');
    char* o = out.data() + ascii;
    std::memcpy(out.data(), text.data(), ascii);
    for (size_t i = ascii; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
            *o++ = static_cast<char>(b);
        else if (char32_t cp = kCp1251UpperHalf[b - 0x80])
            o = PutUtf8(o, cp);
        else
            *o++ = '?';
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::size_t ignored = 0;
    return Utf8ToCp1251(text, ignored);
}

std::string Utf8ToCp1251(std::string_view text, std::size_t& lost) {
    // Every UTF-8 sequence gives one byte, so the result is never longer.
    std::string out(text.size(), '\0');
    char* o = out.data();
    for (size_t i = 0; i < text.size();) {
        if (size_t run = AsciiRun(text.data() + i, text.size() - i)) {
            std::memcpy(o, text.data() + i, run);
            o += run;
            i += run;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        if (c >= 0xC2 && c < 0xE0 && i + 1 < text.size() &&
            IsContinuation(static_cast<unsigned char>(text[i + 1]))) {
            // Two-byte sequences (all of Cyrillic) are the common case.
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            i += 2;
        } else {
            cp = NextCodePoint(text, i);
        }
        const char byte = Cp1251Byte(cp);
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
