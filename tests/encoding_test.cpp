#include "platform/Encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

namespace xq {
namespace {

TEST(Encoding, RoundTripsCyrillicAndAscii) {
    const std::string utf8 = "Глава 1: Ёж и ёлка, plain ASCII";
    std::string cp = Utf8ToCp1251(utf8);
    EXPECT_EQ(cp.size(), utf8.size() - 12);  // twelve Cyrillic letters, one byte each
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC3);  // Г
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(Encoding, UnmappableCharactersBecomeQuestionMarks) {
    // A CJK character and an emoji have no Windows-1251 form: one '?' each,
    // and the conversion goes on after them.
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xADz"), "a?z");
    EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80!"), "?!");
    // A broken UTF-8 sequence costs one '?' and does not eat the next letter.
    EXPECT_EQ(Utf8ToCp1251("x\xD0y"), "x?y");
    // 0x98 is unassigned in Windows-1251.
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a?z");
}

// Broken and unmappable UTF-8: each sequence gives one '?' and counts as
// one lost character; the bytes after it are read afresh.
TEST(Encoding, BrokenUtf8GivesOneQuestionMarkPerSequence) {
    struct Case {
        const char* why;
        std::string utf8, cp1251;
        std::size_t lost;
    };
    const Case cases[] = {
        {"lead byte cut off by the end", "a\xD0", "a?", 1},
        {"lone continuation byte", "\x80z", "?z", 1},
        {"three-byte sequence missing its last byte", "\xE2\x80z", "?z", 1},
        {"overlong form of '/'", "\xC0\xAF", "??", 2},
        {"overlong three-byte form of 'A'", "\xE0\x81\x81", "?", 1},
        {"surrogate half", "\xED\xA0\x80", "?", 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "?", 1},
        {"lead byte 0xFF", "\xFFz", "?z", 1},
        {"euro sign and numero sign map", "\xE2\x82\xAC\xE2\x84\x96", "\x88\xB9", 0},
        {"NUL and ASCII pass through", std::string("a\0b", 3), std::string("a\0b", 3), 0},
        {"long ASCII run, then Cyrillic", "0123456789abcdef\xD0\x81", "0123456789abcdef\xA8", 0},
    };
    for (const Case& c : cases) {
        std::size_t lost = 0;
        EXPECT_EQ(Utf8ToCp1251(c.utf8, lost), c.cp1251) << c.why;
        EXPECT_EQ(lost, c.lost) << c.why;
    }
}

// What glibc's iconv makes of one input, or nothing when it refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

std::string Utf8Of(char32_t cp) {
    std::string out;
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
    return out;
}

// The code page is our own table: every byte and every character of the
// Basic Multilingual Plane converts as iconv converts it, and where iconv
// refuses, ours gives '?'.
TEST(Encoding, AgreesWithIconvOnEveryByteAndEveryBmpCharacter) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1251ToUtf8(byte), Iconv("UTF-8", "WINDOWS-1251", byte).value_or("?")) << b;
    }
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;  // no UTF-8 form
        const std::string utf8 = Utf8Of(cp);
        const std::optional<std::string> theirs = Iconv("WINDOWS-1251", "UTF-8", utf8);
        std::size_t lost = 0;
        ASSERT_EQ(Utf8ToCp1251(utf8, lost), theirs.value_or("?")) << std::hex << cp;
        ASSERT_EQ(lost, theirs ? 0u : 1u) << std::hex << cp;
    }
}

TEST(Encoding, AsciiUpperLeavesCyrillicAlone) {
    std::string cyr = Utf8ToCp1251("вопрос");
    EXPECT_EQ(AsciiUpper("question" + cyr), "QUESTION" + cyr);
    EXPECT_EQ(AsciiUpper("$$$end$$$"), "$$$END$$$");
}

}  // namespace
}  // namespace xq
