#pragma once

#include <string>
#include <string_view>

namespace xq {

struct ProjectSettings {
    std::string Name;
    std::string Dir;
    std::string SplashDir;
    std::string BgMusic;
    // Not part of the first form: only the properties dialog sets it (so
    // the four-value form of the other settings stays whole).
    std::string Author = {};
};

// The first form of a project file: four lines ended by CR LF, 8-bit
// Windows-1251, no chapters.  The name goes in as it is (the dialogs allow
// no markup characters in it); the three paths are escaped.
std::string FirstFormText(const ProjectSettings& settings);

// Writes the first form to path (native: the bytes the system names the file
// with, as a dialog gives them), created or replaced; throws FileError.
void WriteFirstForm(std::string_view path, const ProjectSettings& settings);

// "&", "<" and the double quote as character references, so that any path
// reads back unchanged from a double-quoted attribute.
std::string EscapeAttributeValue(std::string_view value);

}  // namespace xq
