#include "model/View.h"

namespace xq {

const char* MessageTitle(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information: return "Information";
        case MessageKind::Warning: return "Warning";
        case MessageKind::Error: return "Error";
    }
    return "";
}

}  // namespace xq
