/*
 * Decides where a book's recovery copy lives, and writes, finds, dates and removes it. The place
 * is worked out afresh from the project path and the environment on each call; nothing is
 * remembered between calls. Writing picks one place by whether the book's folder is writable now,
 * while finding and removing look at both, since that answer may have changed since the copy was
 * made. An empty project path stands for a book without a file, which has a place only in the
 * recovery folder.
 */
#include "project/Recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Files.h"
#include "project/Saving.h"

namespace xq {
namespace {

constexpr const char* kSuffix = ".recovery";
// A name stays well inside the 255 bytes a file name may have.
constexpr std::size_t kMaxNameBytes = 100;

// "/a/b.xml" gives "/a", "/b.xml" gives "/", and a bare "b.xml" gives ".", the current folder.
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// FNV-1a, 64 bits, as 16 hexadecimal digits.
std::string HashOf(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the closing null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// Making a file in a folder needs both the write and the search right; a missing folder gives
// false too.
bool CanWriteInto(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// Creates the folder and the missing folders above it, private to the user.
void MakeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the root's slash: "/a/b" makes "/a", then "/a/b", where
    // no slash is left and the loop ends. A folder that exists already is no failure.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowFileError("Can't create folder", part, errno);
        if (slash == std::string::npos) break;
    }
}

}  // namespace

std::string RecoveryCopyBeside(std::string_view projectPath) {
    return std::string(projectPath) + kSuffix;
}

std::string RecoveryFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative path counts as unset, here and for HOME below, so the copies never depend on the
    // current folder.
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/xml2quillet/recovery";
}

std::string RecoveryCopyInFolder(std::string_view projectPath) {
    const std::string folder = RecoveryFolder();
    if (folder.empty()) return {};
    if (projectPath.empty()) return folder + "/untitled-" + std::to_string(::getpid()) + kSuffix;
    // The cut name is for people to read; the hash of the whole path tells apart books of the same
    // name. At most 100 + 1 + 16 + 9 = 126 bytes.
    return folder + "/" + BookFileName(projectPath).substr(0, kMaxNameBytes) + "-" +
           HashOf(AbsolutePath(projectPath)) + kSuffix;
}

std::string RecoveryCopyPath(std::string_view projectPath) {
    if (!projectPath.empty() && CanWriteInto(FolderOf(projectPath)))
        return RecoveryCopyBeside(projectPath);
    return RecoveryCopyInFolder(projectPath);
}

std::string WriteRecoveryCopy(std::string_view projectPath, std::string_view bytes) {
    const std::string copy = RecoveryCopyPath(projectPath);
    if (copy.empty())
        throw FileError("Can't write file", RecoveryCopyInFolder(projectPath),
                        "Neither XDG_DATA_HOME nor HOME names a folder");
    // The recovery folder is made only when the copy goes there.
    if (copy != RecoveryCopyBeside(projectPath)) MakeFolders(RecoveryFolder());
    WriteFileAtomic(copy, bytes, std::string(projectPath));
    return copy;
}

std::optional<std::string> FindRecoveryCopy(std::string_view projectPath) {
    // Without a project path the place beside would be a bare ".recovery" in the current folder,
    // so it is left empty and skipped.
    for (const std::string& copy :
         {projectPath.empty() ? std::string() : RecoveryCopyBeside(projectPath),
          RecoveryCopyInFolder(projectPath)})
        if (!copy.empty() && FileExists(copy)) return copy;
    return std::nullopt;
}

void RemoveRecoveryCopies(std::string_view projectPath) {
    if (!projectPath.empty()) RemoveFile(RecoveryCopyBeside(projectPath));
    const std::string inFolder = RecoveryCopyInFolder(projectPath);
    if (!inFolder.empty()) RemoveFile(inFolder);
}

std::string RecoveryCopyTime(std::string_view copyPath) {
    struct stat st;
    if (::stat(std::string(copyPath).c_str(), &st) != 0) return {};
    std::tm local{};
    if (!::localtime_r(&st.st_mtime, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace xq
