#include "project/Editing.h"

#include <stdexcept>

#include "model/ChapterIds.h"
#include "platform/Encoding.h"
#include "project/Loader.h"

namespace xq {
namespace {

// Lower-case letters of Windows-1251 outside a-z and а-я, with their
// upper-case partners (ђ ѓ љ њ ќ ћ џ ў ј ґ ё є ї і ѕ).
constexpr unsigned char kOtherLower[] = {0x90, 0x83, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA2,
                                         0xBC, 0xB4, 0xB8, 0xBA, 0xBF, 0xB3, 0xBE};
constexpr unsigned char kOtherUpper[] = {0x80, 0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0xA1,
                                         0xA3, 0xA5, 0xA8, 0xAA, 0xAF, 0xB2, 0xBD};

unsigned char UpperLetter(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);  // а-я
    for (size_t i = 0; i < sizeof kOtherLower; ++i)
        if (c == kOtherLower[i]) return kOtherUpper[i];
    return c;
}

}  // namespace

const std::string& QuestionCaption() {
    static const std::string caption = Utf8ToCp1251("Вопрос");
    return caption;
}

const std::string& TextCaption() {
    static const std::string caption = Utf8ToCp1251("Текст");
    return caption;
}

std::vector<std::string> FillMemoLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string StripCR(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

std::string MemoPlainText(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    if (!lines.empty() && lines.back().empty()) text += '\n';
    return text;
}

std::vector<std::string> MemoLines(std::string_view plainText) {
    // The same rule as FillMemo: what follows a final line break is where a
    // new line would start, not a line of its own.
    return FillMemoLines(plainText);
}

std::string MemoWholeText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string Cp1251Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(UpperLetter(static_cast<unsigned char>(c)));
    return out;
}

const std::array<unsigned char, 256>& Cp1251UpperTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> upper{};
        for (int c = 0; c < 256; ++c) upper[size_t(c)] = UpperLetter(static_cast<unsigned char>(c));
        return upper;
    }();
    return table;
}

bool IsQuestionCaption(std::string_view comboText) {
    return Cp1251Upper(comboText) == Cp1251Upper(QuestionCaption());
}

const std::string& TypeCaption(bool isQuestion) {
    return isQuestion ? QuestionCaption() : TextCaption();
}

void ApplyChapter(TBook& book, int tagIndex, const ChapterFields& fields) {
    if (tagIndex < 1 || tagIndex > book.TagCount)
        throw std::out_of_range("The chapter being edited is no longer in the loaded project");
    TMyTag& tag = book.Tags[tagIndex];
    TXMLDocument& document = book.XMLDocument1;

    // The table holds what a load of the saved file would give, so that
    // the check, the map and the preview agree with the file at once.
    const bool question = IsQuestionCaption(fields.TypeText);
    const std::string id = TypedId(fields.Id);
    const std::string splash = TypedId(fields.Splash);
    const std::string next = StoredNext(TypedId(fields.Next), question);

    document.SetAttribute(tag.Node, "id", WrittenId(id));
    tag.Id = id;

    tag.Splash = splash;
    document.SetAttribute(tag.Node, "splash", WrittenId(splash));

    tag.Next = next;
    document.SetAttribute(tag.Node, "next", WrittenId(next));

    document.SetAttribute(tag.Node, "type", question ? "Question" : "None");
    tag.IsQuestion = question;

    std::string text = StripCR(fields.MemoText);
    // Loading drops one leading line break; give it one to drop, so that a
    // text starting with an empty line still does after save and reopen.
    document.SetText(tag.Node, !text.empty() && text.front() == '\n' ? "\n" + text : text);
    tag.Text = text;
}

std::string PictureOutsideSplashDirMessage(std::string_view splashDir) {
    return Utf8ToCp1251("Файл должен лежать в директории: ") + std::string(splashDir) +
           Utf8ToCp1251(
               ",если вас это не устраивает попробуйте изменить директорию в настройках проекта");
}

}  // namespace xq
