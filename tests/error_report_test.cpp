/*
 * Checks when an error message gains a closing full stop: if its last byte sorts after one.
 */
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "project/ErrorReport.h"

namespace xq {
namespace {

TEST(DefaultErrorText, FullStopAfterCharactersThatSortAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Permission denied", "Permission denied."},
        {"error 5", "error 5."},
        {"done.", "done."},
        {"Wrong tags!", "Wrong tags!"},
        {"(see above)", "(see above)"},
        {"a,", "a,"},
        {"a/", "a/."},  // "/" sorts after "."
        {"", ""},
        {"нет доступа", "нет доступа."},  // Cyrillic bytes sort after "."
    };
    // Bytes must compare as unsigned: the final "а" is 0xE0 in Windows-1251, above the full stop's
    // 0x2E, but negative as a signed char.
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(Cp1251ToUtf8(DefaultErrorText(Utf8ToCp1251(message))), shown) << message;
}

}  // namespace
}  // namespace xq
