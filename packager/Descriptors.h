#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Book.h"

namespace xq {

// Fixed settings of the packager, written into both descriptors.
inline constexpr const char* InfoUrl = "https://xml2quillet.example.org/";
inline constexpr const char* AuthorEmail = "books@xml2quillet.example.org";

// The archive's manifest and the descriptor beside it; every line ends
// with CR LF.  The descriptor names the archive's exact size, which a
// phone checks before installing.
std::string ManifestText(std::string_view projectName);
std::string JadText(std::string_view projectName, std::uint64_t jarSize);

// Writes "META-INF\manifest.mf", creating META-INF when it is missing.
// Throws FileError.
void WriteManifest(const TBook& book);

// Writes ProjectName + ".jad" for the archive at archivePath.  Throws
// FileError.
void WriteJad(const TBook& book, const std::string& archivePath);

}  // namespace xq
