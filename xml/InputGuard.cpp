#include "xml/InputGuard.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace xq {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string AsciiUpperCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool AllOf(std::string_view s, bool (*test)(char)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), test);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Encodings in which a byte below 0x80 is always that ASCII character: the
// scan reads their markup byte for byte.  Multi-byte encodings whose second
// bytes fall below 0x80, UTF-7, ISO-2022 and EBCDIC are not among them.
bool IsAsciiTransparent(const std::string& name) {
    for (const char* exact : {"UTF-8", "UTF8", "US-ASCII", "ASCII", "CP866", "IBM866"})
        if (name == exact) return true;
    for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN"})
        if (StartsWith(name, prefix) && AllOf(name.substr(prefix.size()), IsDigit)) return true;
    for (std::string_view prefix : {"WINDOWS-125", "CP125"})
        if (StartsWith(name, prefix) && name.size() == prefix.size() + 1 && IsDigit(name.back()))
            return true;
    return StartsWith(name, "KOI8-") && AllOf(name.substr(5), IsUpperLetter);
}

// The encoding named by the XML declaration at the start of text, "" when
// there is none; unterminated when the declaration runs past the text.
std::string DeclaredEncoding(std::string_view text, bool& unterminated) {
    unterminated = false;
    if (!StartsWith(text, "<?xml") || text.size() < 6 || !IsBlank(text[5])) return {};
    size_t end = text.find("?>");
    if (end == std::string_view::npos) {
        unterminated = true;
        end = text.size();
    }
    std::string_view declaration = text.substr(0, end);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t i = at + 8;
    auto skipBlanks = [&] {
        while (i < declaration.size() && IsBlank(declaration[i])) ++i;
    };
    skipBlanks();
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    skipBlanks();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const char quote = declaration[i++];
    size_t close = declaration.find(quote, i);
    if (close == std::string_view::npos) close = declaration.size();
    return std::string(declaration.substr(i, std::min<size_t>(close - i, 64)));
}

}  // namespace

bool InputGuard::Feed(std::string_view bytes) {
    if (!refusal_.empty()) return false;
    if (!started_) {
        started_ = true;
        if (!CheckEncoding(bytes)) return false;
    }
    if (unit_ == Unit::Byte)
        ScanBytes(bytes);
    else
        ScanUtf16(bytes);
    return refusal_.empty();
}

// Tells the encoding as libxml2 does (the first four bytes, then the XML
// declaration of an 8-bit document) and refuses the ones the scan cannot
// read.
bool InputGuard::CheckEncoding(std::string_view head) {
    using namespace std::string_view_literals;
    for (std::string_view ucs4 : {"\0\0\0<"sv, "<\0\0\0"sv, "\0\0<\0"sv, "\0<\0\0"sv})
        if (StartsWith(head, ucs4)) return Refuse("The encoding UCS-4 is not supported");
    if (StartsWith(head, "\x4C\x6F\xA7\x94"sv))
        return Refuse("The encoding EBCDIC is not supported");
    if (StartsWith(head, "<\0?\0"sv) || StartsWith(head, "\xFF\xFE"sv))
        unit_ = Unit::Utf16Le;
    else if (StartsWith(head, "\0<\0?"sv) || StartsWith(head, "\xFE\xFF"sv))
        unit_ = Unit::Utf16Be;

    // The declaration in ASCII, any other character as '?'.
    const bool whole = head.size() < kGuardHeadBytes;
    head = head.substr(0, kGuardHeadBytes);
    std::string text;
    if (unit_ == Unit::Byte) {
        if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
        for (char c : head) text += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    } else {
        for (size_t i = 0; i + 1 < head.size(); i += 2) {
            unsigned lo = static_cast<unsigned char>(head[unit_ == Unit::Utf16Le ? i : i + 1]);
            unsigned hi = static_cast<unsigned char>(head[unit_ == Unit::Utf16Le ? i + 1 : i]);
            unsigned u = lo | hi << 8;
            if (i == 0 && u == 0xFEFF) continue;
            text += u < 0x80 ? static_cast<char>(u) : '?';
        }
    }
    bool unterminated = false;
    const std::string declared = DeclaredEncoding(text, unterminated);
    if (unterminated && !whole)
        return Refuse("The XML declaration is longer than " + std::to_string(kGuardHeadBytes) +
                      " bytes");
    if (declared.empty()) return true;

    const std::string name = AsciiUpperCopy(declared);
    if (unit_ != Unit::Byte) {
        const char* sameOrder = unit_ == Unit::Utf16Le ? "UTF-16LE" : "UTF-16BE";
        for (const char* fits : {"UTF-16", "UTF16", "UTF-8", "UTF8", sameOrder})
            if (name == fits) return true;
        return Refuse("The file is in UTF-16 but declares the encoding '" + declared + "'");
    }
    // libxml2 refuses a UTF-16 label on 8-bit bytes itself, with its reason.
    if (IsAsciiTransparent(name) || name == "UTF-16" || name == "UTF16") return true;
    return Refuse("The encoding '" + declared +
                  "' is not supported (UTF-8, UTF-16 and 8-bit encodings such as "
                  "windows-1251 are)");
}

void InputGuard::ScanBytes(std::string_view bytes) {
    const char* p = bytes.data();
    const size_t n = bytes.size();
    for (size_t i = 0; i < n && refusal_.empty();) {
        if (state_ == State::Text) {
            // Most of a book is text: skip to the next markup at memchr speed.
            const void* lt = std::memchr(p + i, '<', n - i);
            const size_t end = lt ? static_cast<size_t>(static_cast<const char*>(lt) - p) : n;
            // Lines are long: finding each end with memchr beats looking
            // at every byte.
            for (const char* q = p + i; (q = static_cast<const char*>(std::memchr(q, '\n', end - (q - p))));
                 ++q)
                ++line_;
            i = end;
            if (!lt) break;
        }
        Step(static_cast<unsigned char>(p[i++]));
    }
}

void InputGuard::ScanUtf16(std::string_view bytes) {
    const bool little = unit_ == Unit::Utf16Le;
    for (char c : bytes) {
        if (!refusal_.empty()) return;
        const unsigned b = static_cast<unsigned char>(c);
        if (pendingByte_ < 0) {
            pendingByte_ = static_cast<int>(b);
            continue;
        }
        const unsigned first = static_cast<unsigned>(pendingByte_);
        pendingByte_ = -1;
        Step(little ? (first | b << 8) : (first << 8 | b));
    }
}

void InputGuard::Enter(State state) {
    state_ = state;
    prev1_ = prev2_ = 0;  // the opening markup does not count towards its end
}

bool InputGuard::Refuse(const std::string& reason) {
    if (refusal_.empty()) refusal_ = "line " + std::to_string(line_) + ": " + reason;
    return false;
}

void InputGuard::Step(char32_t c) {
    if (c == '\n') ++line_;
    const char32_t p1 = prev1_, p2 = prev2_;
    prev2_ = prev1_;
    prev1_ = c;
    const bool quote = c == '"' || c == '\'';
    switch (state_) {
        case State::Text:
            if (c == '<') state_ = State::Lt;
            break;
        case State::Lt:
            if (c == '!') {
                word_.clear();
                state_ = State::Bang;
            } else if (c == '?') {
                Enter(State::Pi);
            } else if (c == '/') {
                state_ = State::EndTag;
            } else if (c != '<') {
                state_ = State::StartTag;
                marks_ = 0;
                StartTagChar(c);
            }
            break;
        case State::Bang:
            word_ += c < 0x80 ? static_cast<char>(c) : '?';
            if (word_ == "--")
                Enter(State::Comment);
            else if (word_ == "[CDATA[")
                Enter(State::Cdata);
            else if (word_ == "DOCTYPE")
                state_ = State::Doctype;
            else if (!StartsWith("--", word_) && !StartsWith("[CDATA[", word_) &&
                     !StartsWith("DOCTYPE", word_))
                state_ = c == '<' ? State::Lt : State::Text;  // not XML: the parser stops here
            break;
        case State::StartTag:
            StartTagChar(c);
            break;
        case State::AttributeValue:
            // libxml2 ends the tag at a "<" even inside a value.
            if (c == quote_)
                state_ = State::StartTag;
            else if (c == '<')
                state_ = State::Lt;
            break;
        case State::EndTag:
            if (c == '>')
                state_ = State::Text;
            else if (c == '<')
                state_ = State::Lt;
            break;
        case State::Comment:
            if (c == '>' && p1 == '-' && p2 == '-') state_ = State::Text;
            break;
        case State::Cdata:
            if (c == '>' && p1 == ']' && p2 == ']') state_ = State::Text;
            break;
        case State::Pi:
            if (c == '>' && p1 == '?') state_ = State::Text;
            break;
        case State::Doctype:
            if (quote) {
                quote_ = c;
                state_ = State::DoctypeLiteral;
            } else if (c == '[') {
                state_ = State::Subset;
            } else if (c == '>') {
                state_ = State::Text;
            }
            break;
        case State::DoctypeLiteral:
            if (c == quote_) state_ = State::Doctype;
            break;
        case State::Subset:
            if (c == '<')
                state_ = State::SubsetLt;
            else if (c == ']')
                state_ = State::Doctype;
            else if (c == '%')
                Refuse("The internal DTD uses a parameter entity");
            break;
        case State::SubsetLt:
            if (c == '!') {
                word_.clear();
                state_ = State::SubsetBang;
            } else if (c == '?') {
                Enter(State::SubsetPi);
            } else {
                state_ = State::Subset;
            }
            break;
        case State::SubsetBang:
            word_ += c < 0x80 ? static_cast<char>(c) : '?';
            if (word_ == "--") {
                Enter(State::SubsetComment);
            } else if (word_ != "-" && !(IsUpperLetter(word_.back()) && word_.size() <= 8)) {
                word_.pop_back();
                inAttlist_ = word_ == "ATTLIST";
                state_ = State::Declaration;
                DeclarationChar(c);
            }
            break;
        case State::Declaration:
            DeclarationChar(c);
            break;
        case State::DeclarationLiteral:
            // An entity's text is parsed as content where it is used, with its
            // character references ("&#61;" is "=") already replaced.
            if (c == quote_) {
                state_ = State::Declaration;
            } else if ((c == '=' || c == '&') && ++marks_ > kMaxAttributes) {
                Refuse("A literal of the internal DTD holds more than " +
                       std::to_string(kMaxAttributes) + " '=' or '&'");
            }
            break;
        case State::SubsetComment:
            if (c == '>' && p1 == '-' && p2 == '-') state_ = State::Subset;
            break;
        case State::SubsetPi:
            if (c == '>' && p1 == '?') state_ = State::Subset;
            break;
    }
}

// Each attribute has its "=" outside the quotes.
void InputGuard::StartTagChar(char32_t c) {
    if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::AttributeValue;
    } else if (c == '=') {
        if (++marks_ > kMaxAttributes)
            Refuse("An element has more than " + std::to_string(kMaxAttributes) + " attributes");
    } else if (c == '>') {
        state_ = State::Text;
    } else if (c == '<') {
        state_ = State::Lt;
    }
}

void InputGuard::DeclarationChar(char32_t c) {
    if (c == '"' || c == '\'') {
        quote_ = c;
        marks_ = 0;
        state_ = State::DeclarationLiteral;
        if (inAttlist_ && ++defaults_ > kMaxAttributeDefaults)
            Refuse("The internal DTD declares more than " + std::to_string(kMaxAttributeDefaults) +
                   " attribute defaults");
    } else if (c == '%') {
        Refuse("The internal DTD uses a parameter entity");
    } else if (c == '>') {
        state_ = State::Subset;
    }
}

}  // namespace xq
