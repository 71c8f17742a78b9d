/*
 * Turns one JSON object into a map of its string members, and turns text into a JSON string
 * literal. Reading is a single forward pass: a cursor moves over a view of the text, Object drives
 * it, and each helper either consumes what it recognises or reports failure, which ends the whole
 * read. No tree is built, so a value of another kind is stepped over by counting brackets. Writing
 * is independent of the reader and shares only the notion of escapes with it.
 */
#include "interop/Json.h"

#include <cstdint>

#include "platform/Encoding.h"

namespace xq {
namespace {

// Holds a view, not a copy, so the text must outlive the reader. An instance reads one object, as
// pos_ is never set back.
class JsonReader {
public:
    explicit JsonReader(std::string_view s) : s_(s) {}

    // Fills out as it goes, so after a false result it may hold the members read before the error.
    // After a comma a key must follow, so a trailing comma fails.
    bool Object(std::map<std::string, std::string>& out) {
        SkipSpace();
        if (!Eat('{')) return false;
        SkipSpace();
        if (Eat('}')) return AtEnd();
        for (;;) {
            // Fresh strings each round, because String appends to what it is given.
            std::string key, value;
            SkipSpace();
            if (!String(key)) return false;
            SkipSpace();
            if (!Eat(':')) return false;
            SkipSpace();
            if (Peek() == '"') {
                if (!String(value)) return false;
                // For a key that occurs twice the later string replaces the earlier one.
                out[key] = value;
            } else if (!SkipValue()) {
                return false;
            }
            SkipSpace();
            if (Eat('}')) return AtEnd();
            if (!Eat(',')) return false;
        }
    }

private:
    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool Eat(char c) {
        // Peek gives '\0' at the end of the text, so the position is tested too, or a '\0' asked
        // for there would seem to match.
        if (Peek() != c || pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    bool AtEnd() {
        SkipSpace();
        return pos_ == s_.size();
    }
    void SkipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Writes a code point in one to four bytes by its size. For example 0xE9 is below 0x800 and
    // becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    static void AppendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four hex digits of either case, four bits each: "00e9" gives 0xE9. With fewer
    // than four characters left it fails before moving.
    bool Hex4(std::uint32_t& v) {
        if (pos_ + 4 > s_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }
    // Appends the decoded string to out and leaves the cursor after the closing quote; text that
    // ends before that quote gives false.
    bool String(std::string& out) {
        if (!Eat('"')) return false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    std::uint32_t cp;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        std::uint32_t low;
                        if (!Hex4(low)) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    // The quote, the backslash and the slash stand for themselves after a
                    // backslash.
                    out += e;
            }
        }
        return false;
    }
    // A number, literal, array or object, strings inside taken whole.
    bool SkipValue() {
        int depth = 0;
        while (pos_ < s_.size()) {
            const char c = Peek();
            // Strings go through String so that a bracket or comma inside them is not counted.
            if (c == '"') {
                std::string ignored;
                if (!String(ignored)) return false;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                // Stops in front of the closing bracket or comma, which Object then consumes. In
                // [1,{"a":2}],"k" the depth goes 1, 2, 1, 0, so only the comma before "k" ends the
                // value.
                if (depth == 0) return true;
                --depth;
            } else if (c == ',' && depth == 0) {
                return true;
            }
            ++pos_;
        }
        return depth == 0;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

bool ReadJsonStrings(std::string_view json, std::map<std::string, std::string>& out) {
    return JsonReader(json).Object(out);
}

std::string JsonQuoted(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A byte of no well-formed UTF-8 sequence (a file name in another
        // encoding) becomes U+FFFD, so the text stays valid JSON.
        if (const size_t length = Utf8SequenceLength(s, i); length != 1) {
            if (length == 0)
                out += "\\ufffd";
            else
                out.append(s, i, length);
            // The loop's own ++i takes the last byte: a sequence of three adds 2 here, a bad byte
            // adds 0 and the next byte is judged afresh.
            i += length == 0 ? 0 : length - 1;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace xq
