// Loads a project file from arbitrary bytes: the load must end either
// cleanly or as a failed load, never crash, hang or leave a half table.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Book.h"
#include "model/View.h"
#include "platform/Files.h"
#include "project/Loader.h"

namespace {

class NullView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind, const std::string&, const std::string& = {}) override {}
    void ClearList() override { lines = 0; }
    void AppendListLine(const std::string&) override { ++lines; }
    int lines = 0;
};

std::string ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/xq-fuzz-" + std::to_string(::getpid()) + ".xml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile();
    static xq::TBook* book = new xq::TBook;  // reused: loads must not leak state
    xq::WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
    NullView view;
    xq::LoadProject(*book, view, path);
    if (book->ErrorFlag ? (book->TagCount != 0 || view.lines != 0) : view.lines != book->TagCount)
        std::abort();
    if (book->TagCount < 0 || book->TagCount > xq::MaxTags) std::abort();
    return 0;
}
