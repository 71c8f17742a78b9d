#include "platform/Encoding.h"

#include <gtest/gtest.h>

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

TEST(Encoding, AsciiUpperLeavesCyrillicAlone) {
    std::string cyr = Utf8ToCp1251("вопрос");
    EXPECT_EQ(AsciiUpper("question" + cyr), "QUESTION" + cyr);
    EXPECT_EQ(AsciiUpper("$$$end$$$"), "$$$END$$$");
}

}  // namespace
}  // namespace xq
