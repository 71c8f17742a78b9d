#include "publish/Epub.h"

#include <stdexcept>

namespace xq {

void WriteEpub(const TBook&, const std::string& path) {
    throw std::runtime_error(path + ": EPUB export is not built yet");
}

}  // namespace xq
