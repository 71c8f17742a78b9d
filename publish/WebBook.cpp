/*
 * Turns a book into one HTML page that carries its text, pictures, style and script inside itself.
 * WriteWebBook checks the output path, then has WebBookPage build the page and writes it in one
 * go. WebBookData supplies the content: it asks PhoneReader for every chapter's screen and for
 * where each choice leads, and stores the answers as JSON. Strings are escaped by JsonString
 * first, and ScriptSafeJson then goes over the finished JSON before it is placed in a script
 * element. The page's script looks the JSON keys up by name, so both must change together.
 */
#include "publish/WebBook.h"

#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "interop/TweeExport.h"
#include "packager/PublishedSources.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "preview/PhoneScreen.h"
#include "publish/MarkupText.h"
#include "publish/PublishedWords.h"
#include "publish/WebBookPlayer.h"

namespace xq {
namespace {

// A picture larger than this is no phone picture; refused rather than
// swelling the page.
constexpr std::uint64_t kMaxPictureBytes = 16u << 20;

// The words of the page around the reader's own (the reader's come from
// PhoneScreen.h and its screens).
constexpr const char* kBackWord = "Назад";
constexpr const char* kChoicesWord = "Выбор";
// The start of the reader's alert for a link to no chapter; the page shows
// it for a link into the book that names none, too.
constexpr const char* kMissingWord = "Нет такой главы: ";

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit digits. One or two
// bytes left over are padded with "=" to a full group: "M" becomes "TQ==".
std::string Base64(std::string_view bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the
        // other bits of the group.
        const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                                (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += two ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The media type a browser needs for the picture, by its first bytes; the
// reader's pictures are PNG.
const char* PictureType(std::string_view bytes) {
    if (bytes.substr(0, 3) == "GIF") return "image/gif";
    if (bytes.substr(0, 2) == "\xFF\xD8") return "image/jpeg";
    if (bytes.substr(0, 2) == "BM") return "image/bmp";
    // RIFF is a container for other formats too, so the name at byte 8 decides. The size test
    // comes first because substr throws when it starts past the end.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    return "image/png";
}

// Reads the whole file into memory, and a failed read passes to the caller as an exception.
std::string PictureUri(const std::string& path) {
    const std::string bytes = ReadRegularFile(path, kMaxPictureBytes);
    return std::string("data:") + PictureType(bytes) + ";base64," + Base64(bytes);
}

// Where a step leads: the chapter's number, "end", or the reader's alert.
void AppendWay(std::string& out, const PhoneScreen& to) {
    if (to.Type == PhoneScreen::Kind::Alert)
        out += "{\"alert\":" + JsonString(to.Alert) + '}';
    else if (to.Type == PhoneScreen::Kind::End)
        out += "\"end\"";
    else
        out += std::to_string(to.Chapter);
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char c : utf8) {
        // Where char is signed, bytes of Cyrillic text would be negative and pass for control
        // characters in the test below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// Works on the whole JSON, not on single strings. The sequences it replaces can occur only inside
// JSON strings, where an escape stands for the same character.
std::string ScriptSafeJson(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 64);
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        // At the last character i + 1 equals the size, which compare accepts as an empty rest, so
        // no separate bounds check is needed.
        if (c == '<' && json.compare(i + 1, 1, "/") == 0) {
            out += "<\\/";
            ++i;
        } else if (c == '<' && json.compare(i + 1, 3, "!--") == 0) {
            // Only the "<" is replaced; the "!--" after it is copied by the next rounds.
            out += "\\u003C";
        } else if (c == '\xE2' && json.compare(i + 1, 1, "\x80") == 0 && i + 2 < json.size() &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // The three bytes E2 80 A8 are U+2028 in UTF-8 and E2 80 A9 are U+2029. The index
            // skips the two bytes already consumed.
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Removes one leading slash at most, so "/road/fork" becomes "road/fork" and an id without a slash
// is only converted.
std::string WebChapterId(const TMyTag& tag) {
    return Cp1251ToUtf8(!tag.Id.empty() && tag.Id.front() == '/' ? tag.Id.substr(1) : tag.Id);
}

std::string WebBookData(const TBook& book) {
    PhoneReader reader(book);
    reader.IndexIds();
    // Screen 0 is the end screen. The book's title and the closing text are both taken from it.
    const PhoneScreen endScreen = reader.Show(0);
    std::string out;
    out.reserve(static_cast<std::size_t>(book.TagCount) * 1024 + 4096);
    out += "{\"title\":" + JsonString(endScreen.Title);
    out += ",\"lang\":\"ru\",\"key\":" + JsonString(StoryIfid(book));
    out += ",\"first\":" + std::to_string(reader.First());
    out += ",\"words\":{\"next\":" + JsonString(kCommandNext);
    out += ",\"restart\":" + JsonString(kCommandRestart);
    out += ",\"back\":" + JsonString(kBackWord);
    out += ",\"end\":" + JsonString(endScreen.Text);
    out += ",\"missing\":" + JsonString(kMissingWord);
    out += ",\"picture\":" + JsonString(kPictureWord);
    out += ",\"choices\":" + JsonString(kChoicesWord);
    out += "},\"chapters\":[";

    // Each picture is read and embedded once, however many chapters show
    // it; those every publication leaves out never are (the export lists them).
    const std::unordered_set<std::string> leftOut = LeftOutPaths(book);
    // Maps a picture's path to its place in pictures, the number the chapters store.
    std::map<std::string, int> pictureIndex;
    // Points at the map's own keys. Later insertions into a std::map do not move them, so the
    // pointers stay valid until the pictures are written.
    std::vector<const std::string*> pictures;
    for (int i = 1; i <= book.TagCount; ++i) {
        const PhoneScreen screen = reader.Show(i);
        if (i > 1) out += ',';
        out += "{\"id\":" + JsonString(WebChapterId(book.Tags[i]));
        out += ",\"text\":" + JsonString(screen.Text);
        // The script draws no picture for -1, which stands both for a chapter without one and for
        // a picture that was left out.
        int picture = -1;
        if (!screen.Picture.empty() && !leftOut.count(screen.Picture)) {
            // For a path met before, emplace adds nothing and returns the existing entry, so its
            // old index is used again. If chapters show a, b, a, they get 0, 1, 0.
            auto [at, added] =
                pictureIndex.emplace(screen.Picture, static_cast<int>(pictures.size()));
            if (added) pictures.push_back(&at->first);
            picture = at->second;
        }
        out += ",\"picture\":" + std::to_string(picture);
        out += ",\"choices\":[";
        for (std::size_t c = 0; c < screen.Choices.size(); ++c) {
            if (c > 0) out += ',';
            out += '[' + JsonString(CaptionOnOneLine(screen.Choices[c])) + ',';
            AppendWay(out, reader.Step(screen, static_cast<int>(c)));
            out += ']';
        }
        out += ']';
        // A chapter has a "next" way only when it has no choices; the script makes the same
        // distinction by the length of "choices". Step takes -1 for this onward way.
        if (screen.Choices.empty()) {
            out += ",\"next\":";
            AppendWay(out, reader.Step(screen, -1));
        }
        out += '}';
    }
    // Pictures come after the chapters because the loop above is what collects them. Their order
    // must match the indices already written.
    out += "],\"pictures\":[";
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        if (p > 0) out += ',';
        // The URI consists of a fixed type name and Base64 digits, so it needs no escaping between
        // the quotes.
        out += '"' + PictureUri(*pictures[p]) + '"';
    }
    out += "]}";
    return out;
}

std::string WebBookPage(const TBook& book) {
    // Built before any of the page, so a picture that cannot be read ends the export here.
    const std::string data = ScriptSafeJson(WebBookData(book));
    std::string page;
    page.reserve(data.size() + 16384);
    page += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<meta name=\"color-scheme\" content=\"light dark\">\n";
    // Nothing is fetched: pictures are data: URIs, style and script inline.
    page +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    page += "<title>" + MarkupText(Cp1251ToUtf8(book.ProjectName)) + "</title>\n";
    if (!book.Author.empty())
        page += "<meta name=\"author\" content=\"" + MarkupText(Cp1251ToUtf8(book.Author)) + "\">\n";
    page += "<style>\n";
    page += kWebBookStyle;
    page += "</style>\n</head>\n<body>\n";
    // The heading and the notice below serve a browser without script; otherwise the script
    // empties "screen" and draws the current chapter there.
    page += "<main id=\"screen\" class=\"screen\"><h1 tabindex=\"-1\">" +
            MarkupText(Cp1251ToUtf8(book.ProjectName)) + "</h1>\n";
    page += "<noscript><p>Эта книга читается в браузере с включённым JavaScript.</p></noscript>"
            "</main>\n";
    // Stands outside "screen", so redrawing a chapter does not remove the live region that
    // announces it.
    page += "<p id=\"status\" class=\"visually-hidden\" aria-live=\"polite\"></p>\n";
    page += "<script type=\"application/json\" id=\"book-data\">";
    // Not passed through MarkupText: a script element's content is raw text in which HTML entities
    // are not decoded, so they would end up in the book's strings.
    page += data;
    page += "</script>\n<script>\n";
    // Must follow the data element, because the script runs as soon as it is parsed and looks up
    // "book-data", "screen" and "status" at once.
    page += kWebBookScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

// Any extension already there is kept, so "book.txt" stays as it is. A dot in a directory name
// does not count: "dir.v2/book" becomes "dir.v2/book.html".
std::string WebBookFileName(const std::string& chosen) {
    const std::string::size_type slash = chosen.rfind('/');
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = chosen.rfind('.');
    // A leading dot (".notes") starts a name, not an extension.
    return dot == std::string::npos || dot <= start ? chosen + ".html" : chosen;
}

bool IsWebBookFileName(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory, so the file itself has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    const std::string extension = AsciiUpper(path.substr(dot));
    return extension == ".HTML" || extension == ".HTM";
}

void WriteWebBook(const TBook& book, const std::string& path) {
    // Comes first so that a refused path costs no work. The page is then complete in memory before
    // WriteFileAtomic is called, and a failure while building it leaves an existing file at the
    // path untouched.
    CheckOutputFile(path, book.ProjectFilePath);
    WriteFileAtomic(path, WebBookPage(book));
}

}  // namespace xq
