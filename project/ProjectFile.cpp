/*
 * Builds the text of a new project file from its settings and writes it in one atomic step.
 * FirstFormText puts the lines together, sending values through the escaping functions, and
 * WriteFirstForm hands the finished bytes to the file layer. Only the title is converted from
 * UTF-8; the bytes of the other settings are copied without conversion.
 */
#include "project/ProjectFile.h"

#include <algorithm>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {

std::string EscapeAttributeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // Each source byte is looked at once, so the ampersand of an inserted reference is not escaped
    // again.
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string EscapeTitleForCp1251(std::string_view title) {
    std::string out;
    for (std::size_t at = 0; at < title.size();) {
        // At least 1, so that a length of zero still moves the loop on.
        const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(title, at), 1);
        const std::string_view character = title.substr(at, length);
        at += length;
        std::size_t lost = 0;
        const std::string byte = Utf8ToCp1251(character, lost);
        if (lost == 0) {
            out += EscapeAttributeValue(byte);
            continue;
        }
        // The mask keeps the lead byte's payload and each later byte adds six bits: E4 B8 AD has
        // length 3 and mask 0x0F, giving 4, then 0x138, then 0x4E2D, written as the decimal 20013.
        char32_t code = static_cast<unsigned char>(character[0]) & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < character.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
        out += "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
    }
    return out;
}

std::string FirstFormText(const ProjectSettings& settings) {
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
    text += "<book>\r\n";
    text += "<project name=\"" + settings.Name + "\" dir=\"" + EscapeAttributeValue(settings.Dir) +
            "\" splashdir=\"" + EscapeAttributeValue(settings.SplashDir) + "\" bgmusic=\"" +
            EscapeAttributeValue(settings.BgMusic) + "\"";
    if (!settings.Title.empty()) text += " title=\"" + EscapeTitleForCp1251(settings.Title) + "\"";
    if (!settings.Language.empty())
        text += " language=\"" + EscapeAttributeValue(settings.Language) + "\"";
    text += "/>\r\n";
    text += "</book>\r\n";
    return text;
}

void WriteFirstForm(std::string_view path, const ProjectSettings& settings) {
    WriteFileAtomic(path, FirstFormText(settings));
}

}  // namespace xq
