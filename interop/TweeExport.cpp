#include "interop/TweeExport.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "interop/Json.h"
#include "map/StoryLayout.h"
#include "model/BookLanguage.h"
#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "xml/XmlDocument.h"

namespace xq {
namespace {

// The caption of the link that stands for a text chapter's next.
constexpr const char* kNextCaption = "Далее";

// Passage names Twee itself or a story format gives a meaning of its own:
// a chapter of such a name would become the title, the story data or code.
const char* const kReservedNames[] = {
    "StoryTitle",  "StoryData",     "StoryInit",   "StoryCaption",      "StoryMenu",
    "StoryBanner", "StorySubtitle", "StoryAuthor", "StoryDisplayTitle", "StoryInterface",
    "StoryShare",  "PassageReady",  "PassageDone", "PassageHeader",     "PassageFooter",
};

// The table form without its leading "/": the chapter's name in Twee.
std::string PassageName(const std::string& tableForm) {
    return Cp1251ToUtf8(tableForm.size() > 0 && tableForm[0] == '/' ? tableForm.substr(1)
                                                                    : tableForm);
}

// Whether a header naming the passage so would read back as another name
// or as no passage at all.
bool NeedsOtherName(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.front() == '\t' || name.back() == ' ' ||
        name.back() == '\t')
        return true;
    for (const char* reserved : kReservedNames)
        if (name == reserved) return true;
    return false;
}

std::string EscapedName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '[' || c == ']' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

// Each chapter's passage name: its own, or for one that needs another, the
// name trimmed with " (chapter)" appended, made unique among all.
std::vector<std::string> PassageNames(const TBook& book) {
    std::vector<std::string> names(static_cast<std::size_t>(book.TagCount) + 1);
    bool renamed = false;
    for (int i = 1; i <= book.TagCount; ++i) {
        names[i] = PassageName(book.Tags[i].Id);
        renamed = renamed || NeedsOtherName(names[i]);
    }
    if (!renamed) return names;
    std::unordered_set<std::string> taken(names.begin() + 1, names.end());
    for (int i = 1; i <= book.TagCount; ++i) {
        if (!NeedsOtherName(names[i])) continue;
        const std::size_t b = names[i].find_first_not_of(" \t");
        const std::string base =
            b == std::string::npos
                ? "chapter"
                : names[i].substr(b, names[i].find_last_not_of(" \t") + 1 - b) + " (chapter";
        std::string name = b == std::string::npos ? base : base + ")";
        for (int k = 2; taken.count(name); ++k) name = base + " " + std::to_string(k) + ")";
        taken.insert(name);
        names[i] = name;
    }
    return names;
}

// Whether the line reads as a header once its backslashes ahead of "::"
// are taken away: "::x", "\::x", "\\::x".
bool ReadsAsHeader(std::string_view line) {
    const std::size_t start = line.find_first_not_of('\\');
    return start != std::string_view::npos && line.compare(start, 2, "::") == 0;
}

// The text without trailing line breaks, each line that would read as a
// header given one more "\".
void AppendBody(std::string& out, const std::string& cp1251) {
    std::string text = Cp1251ToUtf8(cp1251);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (ReadsAsHeader(std::string_view(text).substr(start, end - start))) out += '\\';
        out.append(text, start, end - start);
        out += '\n';
        start = end + 1;
    }
}

bool EndsWithLink(const std::string& text) {
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end != std::string::npos && end >= 1 && text.compare(end - 1, 2, "]]") == 0;
}

// A box's corner on the map, as Twine places passages: "x,y".
std::string Position(const MapBox& box) {
    return std::to_string(static_cast<long>(box.X)) + "," +
           std::to_string(static_cast<long>(box.Y));
}

// SHA-1 of the bytes (for the name-based UUID only).
std::vector<unsigned char> Sha1(const std::string& bytes) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string data = bytes;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    data += static_cast<char>(0x80);
    while (data.size() % 64 != 56) data += '\0';
    for (int k = 7; k >= 0; --k) data += static_cast<char>((bits >> (k * 8)) & 0xFF);
    const auto rotl = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (std::size_t block = 0; block < data.size(); block += 64) {
        std::uint32_t w[80] = {};
        for (int t = 0; t < 16; ++t)
            for (int k = 0; k < 4; ++k)
                w[t] = w[t] << 8 | static_cast<unsigned char>(data[block + 4 * t + k]);
        for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            const std::uint32_t f = t < 20   ? (b & c) | (~b & d)
                                    : t < 40 ? b ^ c ^ d
                                    : t < 60 ? (b & c) | (b & d) | (c & d)
                                             : b ^ c ^ d;
            const std::uint32_t k = t < 20   ? 0x5A827999
                                    : t < 40 ? 0x6ED9EBA1
                                    : t < 60 ? 0x8F1BBCDC
                                             : 0xCA62C1D6;
            const std::uint32_t next = rotl(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = next;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::vector<unsigned char> digest;
    for (std::uint32_t v : h)
        for (int k = 3; k >= 0; --k) digest.push_back(static_cast<unsigned char>(v >> (k * 8)));
    return digest;
}

// The namespace of this tool's story IFIDs.
constexpr unsigned char kIfidNamespace[16] = {0x3D, 0x8E, 0x52, 0x0B, 0x71, 0xC4, 0x4A, 0x09,
                                              0x9F, 0x26, 0xE1, 0x5B, 0x0C, 0x47, 0xA8, 0x93};

}  // namespace

std::string ExportTwee(const TBook& book, const std::string& ifid) {
    const std::vector<std::string> names = PassageNames(book);
    const StoryLayout layout = LayOutStory(book);
    // A next or link names a chapter by its id; only a renamed chapter's id
    // differs from its passage name, and the importer finds it by the id.
    std::string out;
    out.reserve(static_cast<std::size_t>(book.TagCount) * 950 + 256);
    out += ":: StoryTitle\n" + BookTitle(book) + "\n\n";
    out += ":: StoryData\n{\n  \"ifid\": " + JsonQuoted(ifid);
    if (book.TagCount > 0) out += ",\n  \"start\": " + JsonQuoted(names[1]);
    if (!book.SplashDir.empty())
        out += ",\n  \"splashdir\": " + JsonQuoted(Cp1251ToUtf8(book.SplashDir));
    if (!book.BgMusic.empty()) out += ",\n  \"bgmusic\": " + JsonQuoted(Cp1251ToUtf8(book.BgMusic));
    out += "\n}\n\n";
    for (int i = 1; i <= book.TagCount; ++i) {
        const TMyTag& tag = book.Tags[i];
        const bool ends = tag.Next == std::string("/") + EndMarker || tag.Next == EndMarker;
        out += ":: " + EscapedName(names[i]) + (tag.IsQuestion ? " [question]" : " [text]") +
               " {\"type\":" + (tag.IsQuestion ? "\"Question\"" : "\"Text\"");
        const std::string id = PassageName(tag.Id);
        if (names[i] != id) out += ",\"id\":" + JsonQuoted(id);
        if (tag.Splash.size() > 1) out += ",\"splash\":" + JsonQuoted(PassageName(tag.Splash));
        // Where the final link cannot carry next, the metadata does.
        if (tag.IsQuestion && !ends)
            out += ",\"next\":" + JsonQuoted(PassageName(tag.Next));
        else if (!tag.IsQuestion && ends && EndsWithLink(tag.Text))
            out += ",\"next\":" + JsonQuoted(EndMarker);
        out +=
            ",\"position\":\"" + Position(layout.Boxes[static_cast<std::size_t>(i) - 1]) + "\"}\n";
        AppendBody(out, tag.Text);
        if (!tag.IsQuestion && !ends)
            out += std::string("[[") + kNextCaption + "->" + PassageName(tag.Next) + "]]\n";
        out += '\n';
    }
    return out;
}

std::optional<std::string> KeptIfid(const TBook& book) {
    XmlNode project = SettingsElement(book.XMLDocument1);
    std::optional<std::string> ifid =
        project ? TXMLDocument::GetAttribute(project, "ifid") : std::nullopt;
    if (ifid && ifid->empty()) return std::nullopt;
    return ifid;
}

std::string DerivedIfid(const TBook& book) {
    std::string name(reinterpret_cast<const char*>(kIfidNamespace), sizeof kIfidNamespace);
    name += Cp1251ToUtf8(book.ProjectName) + '\n' + Cp1251ToUtf8(book.ProjectDir);
    std::vector<unsigned char> bytes = Sha1(name);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x50);  // version 5
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

bool IsIfid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string StoryIfid(const TBook& book) {
    const std::optional<std::string> kept = KeptIfid(book);
    return kept && IsIfid(*kept) ? AsciiUpper(*kept) : DerivedIfid(book);
}

}  // namespace xq
