#include "project/ProjectFile.h"

#include "platform/Files.h"

namespace xq {

std::string EscapeAttributeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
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

std::string FirstFormText(const ProjectSettings& settings) {
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
    text += "<book>\r\n";
    text += "<project name=\"" + settings.Name + "\" dir=\"" + EscapeAttributeValue(settings.Dir) +
            "\" splashdir=\"" + EscapeAttributeValue(settings.SplashDir) + "\" bgmusic=\"" +
            EscapeAttributeValue(settings.BgMusic) + "\"/>\r\n";
    text += "</book>\r\n";
    return text;
}

void WriteFirstForm(std::string_view path, const ProjectSettings& settings) {
    WriteFileAtomic(path, FirstFormText(settings));
}

}  // namespace xq
