#include "interop/TweeExport.h"

#include <cstdio>
#include <random>

#include "interop/Json.h"
#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "xml/XmlDocument.h"

namespace xq {
namespace {

// The caption of the link that stands for a text chapter's next.
constexpr const char* kNextCaption = "Далее";

// The table form without its leading "/": the passage's name.
std::string PassageName(const std::string& tableForm) {
    return Cp1251ToUtf8(tableForm.size() > 0 && tableForm[0] == '/' ? tableForm.substr(1)
                                                                    : tableForm);
}

std::string EscapedName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '[' || c == ']' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

// The text without trailing line breaks, each line that would read as a
// header escaped.
void AppendBody(std::string& out, const std::string& cp1251) {
    std::string text = Cp1251ToUtf8(cp1251);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, 2, "::") == 0) out += '\\';
        out.append(text, start, end - start);
        out += '\n';
        start = end + 1;
    }
}

bool EndsWithLink(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end != std::string::npos && end >= 1 && text.compare(end - 1, 2, "]]") == 0;
}

}  // namespace

std::string ExportTwee(const TBook& book, const std::string& ifid) {
    std::string out;
    out.reserve(static_cast<std::size_t>(book.TagCount) * 900 + 256);
    out += ":: StoryTitle\n" + Cp1251ToUtf8(book.ProjectName) + "\n\n";
    out += ":: StoryData\n{\n  \"ifid\": " + JsonQuoted(ifid);
    if (book.TagCount > 0) out += ",\n  \"start\": " + JsonQuoted(PassageName(book.Tags[1].Id));
    if (!book.SplashDir.empty())
        out += ",\n  \"splashdir\": " + JsonQuoted(Cp1251ToUtf8(book.SplashDir));
    if (!book.BgMusic.empty()) out += ",\n  \"bgmusic\": " + JsonQuoted(Cp1251ToUtf8(book.BgMusic));
    out += "\n}\n\n";
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const bool ends = tag.Next == std::string("/") + EndMarker || tag.Next == EndMarker;
        out += ":: " + EscapedName(PassageName(tag.Id)) +
               " {\"type\":" + (tag.IsQuestion ? "\"Question\"" : "\"Text\"");
        if (tag.Splash.size() > 1) out += ",\"splash\":" + JsonQuoted(PassageName(tag.Splash));
        // Where the final link cannot carry next, the metadata does.
        if (tag.IsQuestion && !ends)
            out += ",\"next\":" + JsonQuoted(PassageName(tag.Next));
        else if (!tag.IsQuestion && ends && EndsWithLink(tag.Text))
            out += ",\"next\":" + JsonQuoted(EndMarker);
        out += "}\n";
        AppendBody(out, tag.Text);
        if (!tag.IsQuestion && !ends)
            out += std::string("[[") + kNextCaption + "->" + PassageName(tag.Next) + "]]\n";
        out += '\n';
    }
    return out;
}

std::string EnsureIfid(TBook& book) {
    XmlNode project = SettingsElement(book.XMLDocument1);
    if (!project) throw XmlError("The project file has no project element");
    if (std::optional<std::string> ifid = KeptIfid(book)) return *ifid;
    std::random_device random;
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() & 0xFF);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    book.XMLDocument1.SetAttribute(project, "ifid", text);
    return text;
}

std::optional<std::string> KeptIfid(const TBook& book) {
    XmlNode project = SettingsElement(book.XMLDocument1);
    std::optional<std::string> ifid =
        project ? TXMLDocument::GetAttribute(project, "ifid") : std::nullopt;
    if (ifid && ifid->empty()) return std::nullopt;
    return ifid;
}

std::optional<std::string> WithIfidAttribute(std::string_view file, const std::string& ifid) {
    for (std::size_t at = file.find("<project"); at != std::string_view::npos;
         at = file.find("<project", at + 1)) {
        std::size_t pos = at + 8;
        if (pos >= file.size() || !(file[pos] == ' ' || file[pos] == '\t' || file[pos] == '\r' ||
                                    file[pos] == '\n' || file[pos] == '/' || file[pos] == '>'))
            continue;
        char quote = 0;
        for (; pos < file.size(); ++pos) {
            const char c = file[pos];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                const std::size_t end = pos > 0 && file[pos - 1] == '/' ? pos - 1 : pos;
                std::string out(file.substr(0, end));
                out += " ifid=\"" + ifid + "\"";
                out += file.substr(end);
                return out;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace xq
