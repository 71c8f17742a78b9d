/*
 * Escapes text one byte at a time, which suits UTF-8 because the bytes of its multi-byte
 * characters are all 0x80 or above.
 */
#include "publish/MarkupText.h"

namespace xq {

void AppendMarkupText(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Without the cast, a signed char would make those bytes negative and drop them. A
                // carriage return is dropped.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
}

std::string MarkupText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    AppendMarkupText(out, utf8);
    return out;
}

}  // namespace xq
