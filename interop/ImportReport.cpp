#include "interop/ImportReport.h"

#include <cstdio>

#include "platform/Encoding.h"

namespace xq {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

}  // namespace

std::string PrintableText(std::string_view utf8, std::size_t maxChars) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++chars) {
        if (maxChars > 0 && chars == maxChars) {
            out += "…";
            break;
        }
        const std::size_t n = Utf8SequenceLength(utf8, i);
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (n == 1 && c == '\n') {
            out += "\\n";
        } else if (n == 1 && c == '\t') {
            out += "\\t";
        } else if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            AppendHex(out, c);
        } else if (c1) {
            AppendHex(out, static_cast<unsigned char>(utf8[i + 1]));
        } else {
            out.append(utf8, i, n);
        }
        i += n == 0 ? 1 : n;
    }
    return out;
}

std::vector<std::string> ImportReportLines(const ImportedStory& story) {
    std::vector<std::string> lines;
    lines.reserve(story.Losses.size());
    for (const ImportedStory::Loss& loss : story.Losses)
        lines.push_back((loss.Passage.empty() ? std::string("(unnamed passage)")
                                              : PrintableText(loss.Passage, kReportNameChars)) +
                        ": " + PrintableText(loss.What, kReportWhatChars));
    return lines;
}

}  // namespace xq
