#include "project/Settings.h"

namespace xq {

ProjectSettings SettingsOf(const TBook& book) {
    return ProjectSettings{book.ProjectName, book.ProjectDir, book.SplashDir, book.BgMusic,
                           book.Author};
}

}  // namespace xq
