#include "check/Spelling.h"

#include <iconv.h>

#include <algorithm>
#include <hunspell/hunspell.hxx>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "check/ChoiceLinks.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

// ---- Characters -------------------------------------------------------------

enum class CharClass { Other, Latin, Cyrillic, OtherLetter, Mark, Digit, Joiner };

// The code point at text[at] and its length; an ill-formed byte reads as
// U+FFFD of length 1, so that any text can be walked.
char32_t DecodeAt(std::string_view text, size_t at, size_t& length) {
    length = Utf8SequenceLength(text, at);
    if (length == 0) {
        length = 1;
        return 0xFFFD;
    }
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
                   (byte(2) & 0x3F);
        default:
            return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
                   (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

CharClass ClassOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return CharClass::Latin;
    if (c >= '0' && c <= '9') return CharClass::Digit;
    if (c == '-' || c == '\'' || c == 0x2010 || c == 0x2019 || c == 0x02BC)
        return CharClass::Joiner;
    if (c < 0xC0)
        return c == 0xAA || c == 0xB5 || c == 0xBA ? CharClass::OtherLetter : CharClass::Other;
    if (c <= 0x24F) return c == 0xD7 || c == 0xF7 ? CharClass::Other : CharClass::Latin;
    if (c >= 0x300 && c <= 0x36F) return CharClass::Mark;  // stress marks and the like
    if ((c >= 0x400 && c <= 0x481) || (c >= 0x48A && c <= 0x52F)) return CharClass::Cyrillic;
    if (c >= 0x483 && c <= 0x489) return CharClass::Mark;
    if (c >= 0x1E00 && c <= 0x1EFF) return CharClass::Latin;
    // Letters of other scripts: Greek, Armenian, Hebrew, Arabic... up to the
    // punctuation block; CJK and the rest are left alone as "other" too.
    if (c >= 0x370 && c < 0x2000) return CharClass::OtherLetter;
    return CharClass::Other;
}

bool IsWordChar(CharClass k) {
    return k == CharClass::Latin || k == CharClass::Cyrillic || k == CharClass::OtherLetter ||
           k == CharClass::Mark || k == CharClass::Digit;
}

// ---- Where the words are ----------------------------------------------------

// The words of text[from, to) that are checked, added with their offsets
// in the whole text.  A word is a run of letters, marks and digits; a
// hyphen or an apostrophe between two of them joins them.  Runs with a
// digit or a letter of another script are left out.
void AddWords(std::string_view text, size_t from, size_t to, std::vector<WordSpan>& words) {
    size_t at = from;
    while (at < to) {
        size_t length = 0;
        CharClass k = ClassOf(DecodeAt(text, at, length));
        if (!IsWordChar(k) || k == CharClass::Mark) {
            at += length;
            continue;
        }
        const size_t start = at;
        bool skip = false;
        size_t end = at;
        while (at < to) {
            k = ClassOf(DecodeAt(text, at, length));
            if (IsWordChar(k)) {
                skip = skip || k == CharClass::Digit || k == CharClass::OtherLetter;
                at += length;
                end = at;
                continue;
            }
            if (k != CharClass::Joiner || at + length >= to) break;
            size_t nextLength = 0;
            const CharClass next = ClassOf(DecodeAt(text, at + length, nextLength));
            if (!IsWordChar(next) || next == CharClass::Mark) break;
            at += length;
        }
        if (!skip) words.push_back({start, end - start});
        at = std::max(end, at);
    }
}

// ---- Letter case ------------------------------------------------------------

char32_t LowerOf(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// The word with its first letter changed by `change`.
template <typename Change>
std::string WithFirst(std::string_view word, Change change) {
    if (word.empty()) return {};
    size_t length = 0;
    const char32_t first = DecodeAt(word, 0, length);
    std::string out;
    AppendUtf8(out, change(first));
    out.append(word.substr(length));
    return out;
}

// ---- Dictionaries -----------------------------------------------------------

// What the dictionaries are given: stress marks dropped, typographic
// hyphens and apostrophes as the plain ones.
std::string ForDictionary(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (size_t at = 0; at < word.size();) {
        size_t length = 0;
        const char32_t c = DecodeAt(word, at, length);
        if (c == 0x2010)
            out += '-';
        else if (c == 0x2019 || c == 0x02BC)
            out += '\'';
        else if (c == 0x301 || c == 0x300)
            ;  // a stress mark
        else
            out.append(word.substr(at, length));
        at += length;
    }
    return out;
}

// Text in one encoding to another by iconv; nullopt when a character has
// no form there.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("No conversion from " + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.assign(in.size() * 4 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        out.resize(out.size() - dstLeft);
        return true;
    }

private:
    iconv_t cd_;
};

// One Hunspell dictionary, spoken to in UTF-8 whatever its own encoding.
class Dictionary {
public:
    Dictionary(const std::string& folder, const std::string& name) {
        const std::string aff = folder + "/" + name + ".aff";
        const std::string dic = folder + "/" + name + ".dic";
        for (const std::string& file : {aff, dic})
            if (!FileExists(file))
                throw std::runtime_error("Spelling dictionary not found: " + file);
        hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        std::string encoding = hunspell_->get_dict_encoding();
        std::transform(encoding.begin(), encoding.end(), encoding.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (encoding != "UTF-8" && encoding != "UTF8") {
            toDictionary_ = std::make_unique<Converter>(encoding, "UTF-8");
            fromDictionary_ = std::make_unique<Converter>("UTF-8", encoding);
        }
    }

    bool Spell(std::string_view utf8Word) {
        std::string word;
        if (!ToDictionary(utf8Word, word)) return false;
        return hunspell_->spell(word);
    }

    std::vector<std::string> Suggest(std::string_view utf8Word) {
        std::string word;
        if (!ToDictionary(utf8Word, word)) return {};
        std::vector<std::string> found;
        for (const std::string& s : hunspell_->suggest(word)) {
            std::string utf8;
            if (!fromDictionary_)
                found.push_back(s);
            else if (fromDictionary_->Convert(s, utf8))
                found.push_back(utf8);
        }
        return found;
    }

private:
    bool ToDictionary(std::string_view utf8, std::string& out) {
        if (!toDictionary_) {
            out.assign(utf8);
            return true;
        }
        return toDictionary_->Convert(utf8, out);
    }

    std::unique_ptr<Hunspell> hunspell_;
    std::unique_ptr<Converter> toDictionary_;
    std::unique_ptr<Converter> fromDictionary_;
};

enum class Script { None, Latin, Cyrillic, Mixed, Other };

Script ScriptOf(std::string_view word) {
    Script script = Script::None;
    for (size_t at = 0; at < word.size();) {
        size_t length = 0;
        const CharClass k = ClassOf(DecodeAt(word, at, length));
        at += length;
        Script s = Script::None;
        if (k == CharClass::Latin)
            s = Script::Latin;
        else if (k == CharClass::Cyrillic)
            s = Script::Cyrillic;
        else if (k == CharClass::OtherLetter || k == CharClass::Digit)
            return Script::Other;
        if (s == Script::None) continue;
        if (script == Script::None)
            script = s;
        else if (script != s)
            script = Script::Mixed;
    }
    return script;
}

std::string_view Trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The words of a word list file (UTF-8, one a line, blank lines and a
// byte order mark ignored); a missing file holds none.
std::set<std::string> ReadWordList(const std::string& path) {
    std::set<std::string> words;
    // Nothing at all there: no list yet.  Anything else is read as the book
    // file is, or refused with the reason (a FIFO, a device, a link loop).
    if (path.empty() || !IdentityOfEntry(path)) return words;
    std::string_view text;
    const std::string bytes = ReadRegularFile(path, kMaxWordListBytes);
    text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = Trimmed(text.substr(start, end - start));
        if (!word.empty()) words.emplace(word);
        start = end + 1;
    }
    return words;
}

// The word with each letter that looks the same in the other script
// written in `to` ("кoрова" with a Latin "o" -> "корова"); a letter
// without a twin stays as it is.
std::string WithTwinLetters(std::string_view word, Script to) {
    // Latin and Cyrillic letters that look alike, in pairs.
    static const char32_t kTwins[][2] = {
        {'a', 0x430}, {'c', 0x441}, {'e', 0x435}, {'o', 0x43E}, {'p', 0x440}, {'x', 0x445},
        {'y', 0x443}, {'A', 0x410}, {'B', 0x412}, {'C', 0x421}, {'E', 0x415}, {'H', 0x41D},
        {'K', 0x41A}, {'M', 0x41C}, {'O', 0x41E}, {'P', 0x420}, {'T', 0x422}, {'X', 0x425},
    };
    std::string out;
    for (size_t at = 0; at < word.size();) {
        size_t length = 0;
        char32_t c = DecodeAt(word, at, length);
        for (const auto& twin : kTwins) {
            if (to == Script::Cyrillic && c == twin[0])
                c = twin[1];
            else if (to == Script::Latin && c == twin[1])
                c = twin[0];
        }
        AppendUtf8(out, c);
        at += length;
    }
    return out;
}

// The script most letters of a word are written in.
Script MainScriptOf(std::string_view word) {
    int latin = 0, cyrillic = 0;
    for (size_t at = 0; at < word.size();) {
        size_t length = 0;
        const CharClass k = ClassOf(DecodeAt(word, at, length));
        latin += k == CharClass::Latin;
        cyrillic += k == CharClass::Cyrillic;
        at += length;
    }
    return cyrillic >= latin ? Script::Cyrillic : Script::Latin;
}

}  // namespace

std::vector<WordSpan> CheckableWords(std::string_view utf8Text) {
    // The link grammar's own scan says where markup stands, so that what
    // spelling skips is exactly what the reader takes as a link.
    std::vector<WordSpan> words;
    size_t from = 0;
    for (const LinkSpan& link : ScanLinkSpans(utf8Text)) {
        AddWords(utf8Text, from, link.Start, words);
        // "[[" without "]]" on its line is plain text, every word of it;
        // otherwise only a caption is shown as words ([[target]] names a
        // chapter, and "[[caption->]]" still shows its caption).
        const bool unclosed = link.Plain && link.TargetStart == link.End;
        if (unclosed)
            AddWords(utf8Text, link.Start, link.End, words);
        else
            AddWords(utf8Text, link.CaptionStart, link.CaptionEnd, words);
        from = link.End;
    }
    AddWords(utf8Text, from, utf8Text.size(), words);
    return words;
}

struct SpellChecker::Impl {
    Dictionary Russian;
    Dictionary English;
    std::string BookWordsPath;
    std::set<std::string> BookWords;
    std::unordered_set<std::string> Ignored;
    // The answer for each word met; forgotten when the accepted words change.
    std::unordered_map<std::string, bool> Verdicts;
    std::string Key;

    explicit Impl(const std::string& folder) : Russian(folder, "ru_RU"), English(folder, "en_US") {}

    bool Accepted(const std::string& word) const {
        if (Ignored.count(word) || BookWords.count(word)) return true;
        // "Квазар" at the start of a sentence is the listed "квазар".
        const std::string lowered = WithFirst(word, LowerOf);
        return lowered != word && (Ignored.count(lowered) || BookWords.count(lowered));
    }

    bool SpellPart(std::string_view word) {
        switch (ScriptOf(word)) {
            case Script::Latin:
                return English.Spell(ForDictionary(word));
            case Script::Cyrillic:
                return Russian.Spell(ForDictionary(word));
            case Script::None:
            case Script::Other:
                return true;  // no dictionary to judge by
            case Script::Mixed:
                break;
        }
        return false;
    }

    bool Spell(std::string_view word) {
        if (ScriptOf(word) != Script::Mixed) return SpellPart(word);
        // "IT-отдел": each part by its own script; a part that mixes
        // scripts itself is a typing slip.
        for (size_t start = 0; start <= word.size();) {
            size_t end = word.find('-', start);
            if (end == std::string_view::npos) end = word.size();
            const std::string_view part = word.substr(start, end - start);
            if (!part.empty() && (ScriptOf(part) == Script::Mixed || !SpellPart(part)))
                return false;
            start = end + 1;
        }
        return true;
    }
};

SpellChecker::SpellChecker(const std::string& dictionaryFolder)
    : impl_(std::make_unique<Impl>(dictionaryFolder)) {}

SpellChecker::~SpellChecker() = default;

void SpellChecker::UseBookWords(const std::string& bookWordsPath) {
    // The list stays the book's even when it cannot be read now: adding a
    // word then tells why, and never replaces it.
    impl_->BookWordsPath = bookWordsPath;
    std::set<std::string> words;
    try {
        words = ReadWordList(bookWordsPath);
    } catch (...) {
        if (!impl_->BookWords.empty()) impl_->Verdicts.clear();
        impl_->BookWords.clear();
        throw;
    }
    if (words != impl_->BookWords) impl_->Verdicts.clear();
    impl_->BookWords = std::move(words);
}

bool SpellChecker::IsCorrect(std::string_view utf8Word) {
    if (utf8Word.empty()) return true;
    // The key is built in one buffer kept between calls: most words are
    // met before, and a look-up then allocates nothing.
    std::string& key = impl_->Key;
    key.assign(utf8Word);
    const auto known = impl_->Verdicts.find(key);
    if (known != impl_->Verdicts.end()) return known->second;
    const bool correct = impl_->Accepted(key) || impl_->Spell(key);
    impl_->Verdicts.emplace(key, correct);
    return correct;
}

std::vector<std::string> SpellChecker::Suggest(std::string_view utf8Word) {
    constexpr size_t kMost = 8;
    const std::string word = ForDictionary(utf8Word);
    const Script script = ScriptOf(word);
    std::vector<std::string> found;
    if (script == Script::Latin) {
        found = impl_->English.Suggest(word);
    } else if (script == Script::Cyrillic) {
        found = impl_->Russian.Suggest(word);
    } else if (script == Script::Mixed) {
        // Most likely a word with a look-alike letter of the other script
        // in it: the word in its main script alone, and what that
        // script's dictionary offers for it.
        const Script main = MainScriptOf(word);
        const std::string twin = WithTwinLetters(word, main);
        Dictionary& dictionary = main == Script::Cyrillic ? impl_->Russian : impl_->English;
        if (ScriptOf(twin) == main) {
            if (dictionary.Spell(twin)) found.push_back(twin);
            for (std::string& s : dictionary.Suggest(twin))
                if (s != twin) found.push_back(std::move(s));
        }
    }
    if (found.size() > kMost) found.resize(kMost);
    return found;
}

void SpellChecker::AddToBookWords(std::string_view utf8Word) {
    const std::string word(Trimmed(utf8Word));
    if (impl_->BookWordsPath.empty())
        throw std::runtime_error("The book has no word list: save the book first");
    if (word.empty() || word.find('\n') != std::string::npos) return;
    // Words another window added since the list was read are kept.
    std::set<std::string> words = ReadWordList(impl_->BookWordsPath);
    words.insert(impl_->BookWords.begin(), impl_->BookWords.end());
    words.insert(word);
    std::string bytes;
    for (const std::string& w : words) bytes += w + '\n';
    // As the book itself is saved: at a link's target, never over what is
    // read-only or not a regular file.
    WriteFileAtomic(AuthorFileTarget(impl_->BookWordsPath), bytes);
    impl_->BookWords = std::move(words);
    impl_->Verdicts.clear();
}

void SpellChecker::Ignore(std::string_view utf8Word) {
    impl_->Ignored.emplace(utf8Word);
    impl_->Verdicts.clear();
}

const std::string& SpellChecker::BookWordsPath() const { return impl_->BookWordsPath; }

std::vector<std::string> SpellChecker::BookWords() const {
    return {impl_->BookWords.begin(), impl_->BookWords.end()};
}

size_t SpellChecker::DistinctWordsChecked() const { return impl_->Verdicts.size(); }

std::string BookWordsPathFor(const std::string& projectFilePath) {
    const size_t slash = projectFilePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = projectFilePath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? projectFilePath.substr(0, dot) : projectFilePath) + ".words.txt";
}

std::vector<Problem> SpellingProblems(const TBook& book, SpellChecker& checker, size_t* wordCount) {
    std::vector<Problem> problems;
    size_t count = 0;
    for (int k = 1; k <= book.TagCount; ++k) {
        const TMyTag& tag = book.Tags[k];
        const std::string text = Cp1251ToUtf8(tag.Text);
        const std::vector<WordSpan> words = CheckableWords(text);
        count += words.size();
        // Known words are most of a text and the checker answers them from
        // its cache; only unknown ones need remembering for once per chapter.
        std::unordered_set<std::string_view> reported;
        for (const WordSpan& span : words) {
            const std::string_view word(text.data() + span.Offset, span.Length);
            if (checker.IsCorrect(word) || !reported.insert(word).second) continue;
            const std::string target = Utf8ToCp1251(word);
            problems.push_back({Severity::Warning, tag.Id, "Unknown word: " + target, target, false,
                                ProblemKind::Spelling});
        }
    }
    if (wordCount) *wordCount = count;
    return problems;
}

}  // namespace xq
