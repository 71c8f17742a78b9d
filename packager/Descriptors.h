#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xq {

// Fixed settings of the packager, written into both descriptors.
inline constexpr const char* InfoUrl = "https://xml2quillet.example.org/";
inline constexpr const char* AuthorEmail = "books@xml2quillet.example.org";

// The archive's manifest and the descriptor beside it; every line ends
// with CR LF.  Manifest lines longer than 72 bytes are folded (CR LF and
// one space); the descriptor's lines stay whole.  The descriptor names the archive's exact size,
// which a phone checks before installing.
std::string ManifestText(std::string_view projectName);
std::string JadText(std::string_view projectName, std::uint64_t jarSize);

}  // namespace xq
