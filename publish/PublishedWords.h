#pragma once

namespace xq {

// The words publications add around the reader's own (those come from
// PhoneScreen.h): what a picture is called for a reader who cannot see it.
inline constexpr const char* kPictureWord = "Иллюстрация";

}  // namespace xq
