#include "project/Settings.h"

namespace xq {

bool IsValidProjectName(std::string_view name) {
    constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyz0123456789~!#_-";
    for (char c : name) {
        char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (kAllowed.find(lower) == std::string_view::npos) return false;
    }
    return true;
}

ProjectSettings SettingsOf(const TBook& book) {
    return ProjectSettings{book.ProjectName, book.ProjectDir, book.SplashDir, book.BgMusic};
}

void ApplySettings(TBook& book, const ProjectSettings& settings) {
    book.ProjectName = settings.Name;
    book.ProjectDir = settings.Dir;
    book.SplashDir = settings.SplashDir;
    book.BgMusic = settings.BgMusic;
}

}  // namespace xq
