// Loads a project file from arbitrary bytes: the load must end either
// cleanly or as a failed load that says why, never crash, hang or leave a
// half table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/Book.h"
#include "model/View.h"
#include "project/Loader.h"

namespace {

class NullView : public xq::IMainView {
public:
    void ShowMessage(xq::MessageKind, const std::string& text,
                     const std::string& details = {}) override {
        // Every box that ends a load carries its reason.
        if ((text == xq::kWrongTags || text == xq::kTooManyChapters) && details.empty())
            std::abort();
    }
    void ClearList() override { lines = 0; }
    void AppendListLine(const std::string&) override { ++lines; }
    int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static xq::TBook* book = new xq::TBook;  // reused: loads must not leak state
    NullView view;
    xq::LoadProjectFromBytes(
        *book, view, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    if (book->ErrorFlag ? (book->TagCount != 0 || view.lines != 0) : view.lines != book->TagCount)
        std::abort();
    if (book->TagCount < 0 || book->TagCount > xq::MaxTags) std::abort();
    return 0;
}
