#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xq {

// The most attributes one start tag may carry.  libxml2 2.9 compares an
// element's attributes pairwise and appends each to its list by walking
// the list, so 25,000 attributes take seconds; a chapter has five.
inline constexpr int kMaxAttributes = 256;

// The most default values the internal DTD may declare: each one is
// checked against every start tag of its element.
inline constexpr int kMaxAttributeDefaults = 32;

// The first bytes given to InputGuard::Feed must hold the XML declaration:
// this many bytes, or the whole of a shorter document.
inline constexpr std::size_t kGuardHeadBytes = 4096;

// Reads a document's bytes before the parser does and refuses what would
// cost the parser time out of proportion to the file: a start tag with
// more than kMaxAttributes attributes (in the document or in an entity's
// text), parameter entities, more than kMaxAttributeDefaults attribute
// defaults, and encodings whose bytes the scan cannot read as ASCII or as
// UTF-16 code units (where markup could hide from it).  It follows XML's
// structure as far as a well-formed document goes; the parser must be
// given no more bytes after its first error, so that it never recovers
// into markup the scan read differently.
class InputGuard {
public:
    // Looks at the next bytes of the document; false once it is refused.
    bool Feed(std::string_view bytes);
    // Why the document was refused, "line N: ..." (UTF-8); empty while it
    // is not.
    const std::string& Refusal() const { return refusal_; }

private:
    enum class Unit { Byte, Utf16Le, Utf16Be };
    enum class State {
        Text,  // character data, or the prolog between its parts
        Lt,    // after "<"
        Bang,  // after "<!": comment, CDATA section or DOCTYPE
        StartTag,
        AttributeValue,
        EndTag,
        Comment,
        Cdata,
        Pi,
        Doctype,  // "<!DOCTYPE" up to "[" or ">"
        DoctypeLiteral,
        Subset,  // the internal DTD, between declarations
        SubsetLt,
        SubsetBang,
        Declaration,
        DeclarationLiteral,
        SubsetComment,
        SubsetPi,
    };

    bool CheckEncoding(std::string_view head);
    void ScanBytes(std::string_view bytes);
    void ScanUtf16(std::string_view bytes);
    void Step(char32_t c);
    void StartTagChar(char32_t c);
    void DeclarationChar(char32_t c);
    void Enter(State state);
    bool Refuse(const std::string& reason);

    bool started_ = false;
    Unit unit_ = Unit::Byte;
    int pendingByte_ = -1;  // first byte of a UTF-16 unit split between feeds
    State state_ = State::Text;
    char32_t quote_ = 0;
    char32_t prev1_ = 0, prev2_ = 0;  // the two units before, for "-->" and the like
    std::string word_;                // keyword after "<!"
    bool inAttlist_ = false;
    int marks_ = 0;  // attributes of this start tag, or "=" and "&" of this literal
    int defaults_ = 0;
    long line_ = 1;
    std::string refusal_;
};

}  // namespace xq
