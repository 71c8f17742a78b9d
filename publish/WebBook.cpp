#include "publish/WebBook.h"

#include <stdexcept>

namespace xq {

void WriteWebBook(const TBook&, const std::string& path) {
    throw std::runtime_error(path + ": web book export is not built yet");
}

}  // namespace xq
