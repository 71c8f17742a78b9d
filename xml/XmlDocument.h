#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

struct _xmlNode;
struct _xmlDoc;

namespace xq {

// An element (or other node) of the held document.  It stays valid until
// the next load replaces the document.
using XmlNode = _xmlNode*;

// A failed document operation.  what() is 8-bit Windows-1251; Details()
// is the reason behind it as "<file>: <reason>" in UTF-8 (the file named
// as the system does), empty when there is nothing to add.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const std::string& message, std::string details = {})
        : std::runtime_error(message), details_(std::move(details)) {}
    const std::string& Details() const noexcept { return details_; }

private:
    std::string details_;
};

// Called for each element directly under the root as the parser meets it,
// with its local name (UTF-8) and line; returning false stops the parse,
// and the load then fails.
using TopElementCheck = std::function<bool(std::string_view localName, long line)>;

// The project's XML document: the few operations that loading, the chapter
// editor and saving need.  Values cross this class as Windows-1251 text;
// the document itself holds Unicode.
class TXMLDocument {
public:
    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // Replaces the held document with the file's.  A missing, unreadable
    // or malformed file throws, and then no document is held; the error's
    // details name the file, the line and column, and the parser's reason.
    // Text that is only white space is dropped; no external entity or DTD
    // is read, and a file the parser would spend unbounded time on is
    // refused (see InputGuard).
    void Load(std::string_view path, const TopElementCheck& check = {});
    // The same on the bytes of a file; name stands for the file in the
    // details.
    void LoadFromMemory(std::string_view bytes, std::string_view name = {},
                        const TopElementCheck& check = {});

    bool HasDocument() const { return doc_ != nullptr; }

    // The root element, whatever its name; throws when there is none.
    XmlNode DocumentElement() const;

    // Child nodes of every kind, in document order; nullptr after the last.
    static XmlNode FirstChild(XmlNode node);
    static XmlNode NextSibling(XmlNode node);
    static bool IsElement(XmlNode node);
    // An element's name without its prefix.
    static std::string LocalName(XmlNode node);

    // The attribute's value, or nullopt when the element has no attribute
    // of that name (an empty attribute gives "").
    static std::optional<std::string> GetAttribute(XmlNode element, std::string_view name);
    // The text of an element that has no child or exactly one text or
    // CDATA child; throws otherwise.
    std::string GetText(XmlNode element);

    // Replaces an existing attribute in place or adds it after the others.
    void SetAttribute(XmlNode element, std::string_view name, std::string_view value);
    // Sets the single text or CDATA child's text, keeping its kind.
    void SetText(XmlNode element, std::string_view value);

    // The same in the document's own UTF-8, for edits that must keep
    // characters Windows-1251 has no form for.
    static std::optional<std::string> GetAttributeUtf8(XmlNode element, std::string_view name);
    void SetAttributeUtf8(XmlNode element, std::string_view name, std::string_view value);
    // Takes the attribute off the element; none there is no error.
    static void RemoveAttribute(XmlNode element, std::string_view name);
    std::string GetTextUtf8(XmlNode element);
    void SetTextUtf8(XmlNode element, std::string_view value);

    // Chapter commands move whole elements.  A node made here belongs to
    // this document and is not yet in the tree until it is inserted.
    XmlNode CreateElement(std::string_view localName);
    XmlNode CopyNode(XmlNode node);
    // The node as markup (UTF-8), and a node parsed back from such markup:
    // a removed chapter comes back exactly as it was written.
    std::string NodeMarkup(XmlNode node) const;
    XmlNode ParseNode(std::string_view markup);
    // Puts an unlinked node in the tree as parent's child at position
    // (counting every kind of child; past the end appends).
    static void InsertChild(XmlNode parent, int position, XmlNode node);
    static void InsertAfter(XmlNode reference, XmlNode node);
    static void InsertBefore(XmlNode reference, XmlNode node);
    // The node's position among its parent's children.
    static int ChildPosition(XmlNode node);
    // Exchanges the places of two nodes of the tree.
    static void SwapNodes(XmlNode a, XmlNode b);
    // Takes the node out of the tree and frees it.
    static void RemoveNode(XmlNode node);

    // The line the node starts on in the loaded file; -1 when unknown.
    static long LineOf(XmlNode node);

    // How many characters without a Windows-1251 form the values read on
    // this thread have held (each became "?"): a running count, so a
    // reader compares it before and after.
    static std::size_t LostCharacters();

    // The encoding name goes with the document to the next save: "UTF-8"
    // saves UTF-8, any other name UTF-16 little-endian with a byte-order mark.
    void SetEncoding(std::string_view name) { encoding_ = std::string(name); }

    // Writes the whole document; the old file survives any failure.
    void Save(std::string_view path) const;
    std::string SaveToMemory() const;

private:
    void Reset();
    // Takes a freshly parsed document as the held one.
    void Adopt(_xmlDoc* doc);

    _xmlDoc* doc_ = nullptr;
    std::string encoding_;
};

}  // namespace xq
