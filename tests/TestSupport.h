#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/View.h"
#include "platform/Encoding.h"

namespace xq::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xq-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const {
        return (std::filesystem::path(path_) / name).string();
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG file of the given size as far as its structure goes: the
// signature, the IHDR chunk and the IEND chunk; no image data.
inline std::string PngBytes(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    png += std::string("\x08\x06\0\0\0", 5);  // depth, colour type, methods
    png += std::string(4, '\0');              // CRC, unchecked
    return png + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// A Unix socket bound at a path (left there): a file of its own kind.
class UnixSocket {
public:
    explicit UnixSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~UnixSocket() { ::close(fd_); }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

private:
    int fd_;
};

// A project file in Windows-1251 from UTF-8 source text.
inline std::string Cp1251Xml(const std::string& bodyUtf8) {
    return Utf8ToCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + bodyUtf8);
}

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status;       // exit status, -1 when the command did not exit
};

// Runs a shell command line as a real process.
inline RunResult RunCommand(const std::string& commandLine) {
    RunResult r{"", "", -1};
    TempDir scratch;
    const std::string errFile = scratch.File("stderr");
    FILE* pipe = ::popen((commandLine + " 2>'" + errFile + "'").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadBytes(errFile);
    return r;
}

// Remembers what the core showed, as UTF-8 lines "Title: text".
class RecordingView : public IMainView {
public:
    void ShowMessage(MessageKind kind, const std::string& text,
                     const std::string& details = {}) override {
        messages.push_back(std::string(MessageTitle(kind)) + ": " + Cp1251ToUtf8(text));
        this->details.push_back(details);
    }
    void ShowWarnings(const std::vector<std::string>& lines) override {
        warnings.insert(warnings.end(), lines.begin(), lines.end());
    }
    void ClearList() override { list.clear(); }
    void AppendListLine(const std::string& line) override { list.push_back(Cp1251ToUtf8(line)); }
    void SetStatusText(const std::string& text) override { status.push_back(text); }

    std::vector<std::string> messages;
    std::vector<std::string> details;  // one per message, "" when it had none
    std::vector<std::string> warnings;
    std::vector<std::string> list;
    std::vector<std::string> status;
};

}  // namespace xq::test
