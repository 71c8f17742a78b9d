#include "xml/XmlDocument.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "xml/Cp1251Codec.h"
#include "xml/InputGuard.h"

namespace xq {
namespace {

// Bytes the parser gets a block at a time; the guard scans each block
// whole before the parser sees any of it.
struct ParseInput {
    int fd = -1;               // an open file, or
    std::string_view memory;   // the bytes themselves
    std::string buffer;        // the block read from the file
    std::string_view pending;  // scanned, not yet given to the parser
    bool finished = false;     // at the end, after a read error or a refusal
    int readErrno = 0;
    InputGuard guard;

    // The next block into pending; false when there is none to give.
    bool NextBlock();
};

constexpr size_t kBlockBytes = 64 * 1024;
static_assert(kBlockBytes >= kGuardHeadBytes, "the first block holds the XML declaration");

bool ParseInput::NextBlock() {
    if (finished) return false;
    if (fd < 0) {
        pending = memory.substr(0, kBlockBytes);
        memory.remove_prefix(pending.size());
    } else {
        // A full block unless the file ends: a short read is no end.
        buffer.resize(kBlockBytes);
        size_t got = 0;
        while (got < kBlockBytes) {
            ssize_t n = ::read(fd, buffer.data() + got, kBlockBytes - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readErrno = errno;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        pending = std::string_view(buffer.data(), readErrno ? 0 : got);
    }
    if (pending.empty() || !guard.Feed(pending)) {
        pending = {};
        finished = true;
    }
    return !finished;
}

// What one parse met besides the document.
struct ParseWatch {
    ParseWatch(ParseInput& input, const TopElementCheck& check, xmlParserCtxtPtr ctxt)
        : input(input), check(check), ctxt(ctxt) {}
    ParseInput& input;
    const TopElementCheck& check;
    xmlParserCtxtPtr ctxt;
    long stoppedAt = 0;  // the line where the check stopped the parse
    // The element directly under the root being read: its start line and
    // id, to name it when its text is too long.
    long elementLine = 0;
    std::string elementName, elementId;
    std::string tooLong;         // why the text of an element was refused
    std::string externalEntity;  // "line N: <address>" of one asked for
    std::string firstFatal, firstError;
};

// The parse running on this thread: libxml2's loader and error callbacks
// have no room for a pointer of ours.
thread_local ParseWatch* currentParse = nullptr;

void IgnoreLibxmlMessage(void*, const char*, ...) {}

std::string LinePrefix(long line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; }

// An external entity or DTD refuses the whole file rather than leaving
// holes in it.
xmlParserInputPtr DenyExternalLoads(const char* url, const char* id, xmlParserCtxtPtr) {
    if (ParseWatch* watch = currentParse; watch && watch->externalEntity.empty()) {
        // The context given is the entity's own, still without input.
        const long line = watch->ctxt->input ? watch->ctxt->input->line : 0;
        watch->externalEntity = LinePrefix(line) + "The file refers to the external entity '" +
                                (url  ? url
                                 : id ? id
                                      : "") +
                                "'; such entities are never read";
    }
    return nullptr;
}

// "line L, column C: message" of a libxml2 error, without its line break.
std::string Describe(const xmlError& error) {
    std::string message = error.message ? error.message : "Unknown error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    std::string where;
    if (error.line > 0) {
        where = "line " + std::to_string(error.line);
        if (error.int2 > 0) where += ", column " + std::to_string(error.int2);
        where += ": ";
    }
    return where + message;
}

// libxml2 keeps no text node over XML_MAX_TEXT_LENGTH bytes (the limit
// XML_PARSE_HUGE lifts along with those against entity expansion); it
// reports that as running out of memory and then "Extra content at the
// end of the document", neither of which says what is wrong.
bool IsTextTooLong(const xmlError& error) {
    return error.code == XML_ERR_NO_MEMORY && error.message &&
           std::strstr(error.message, "huge text node");
}

std::string TextTooLongReason(const ParseWatch& watch, long errorLine) {
    const std::string limit = std::to_string(XML_MAX_TEXT_LENGTH);
    if (watch.ctxt->nameNr < 2)
        return LinePrefix(errorLine) + "The text holds more than " + limit +
               " bytes in one piece, the most the XML reader takes";
    std::string element = "<" + watch.elementName;
    if (!watch.elementId.empty()) element += " id='" + watch.elementId + "'";
    return LinePrefix(watch.elementLine) + "The text of " + element + "> holds more than " + limit +
           " bytes, the most the XML reader takes in one element";
}

void RecordError(void*, xmlErrorPtr error) {
    ParseWatch* watch = currentParse;
    if (!watch || !error) return;
    if (IsTextTooLong(*error) && watch->tooLong.empty())
        watch->tooLong = TextTooLongReason(*watch, error->line);
    if (error->level == XML_ERR_FATAL && watch->firstFatal.empty())
        watch->firstFatal = Describe(*error);
    else if (error->level == XML_ERR_ERROR && watch->firstError.empty())
        watch->firstError = Describe(*error);
}

int ReadForParser(void* context, char* out, int len) {
    ParseWatch& watch = *static_cast<ParseWatch*>(context);
    // Past its first error libxml2 2.9 goes on parsing in recovery, maybe
    // through markup the guard read otherwise: it gets no more bytes.
    if (!watch.ctxt->wellFormed || watch.stoppedAt) return 0;
    ParseInput& input = watch.input;
    if (input.pending.empty() && !input.NextBlock()) return input.readErrno ? -1 : 0;
    const size_t n = std::min(input.pending.size(), static_cast<size_t>(std::max(len, 0)));
    std::memcpy(out, input.pending.data(), n);
    input.pending.remove_prefix(n);
    return static_cast<int>(n);
}

// Builds the tree as libxml2 does, then hands each element directly under
// the root to the check.
void StartElementWatched(void* context, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                         int attributeCount, int defaultedCount, const xmlChar** attributes) {
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
    auto ctxt = static_cast<xmlParserCtxtPtr>(context);
    ParseWatch* watch = currentParse;
    // Entity text is parsed in a context of its own: only the file's
    // elements count, and at depth one nameNr holds just the root.
    if (!watch || ctxt != watch->ctxt || ctxt->nameNr != 1) return;
    const long line = ctxt->input ? ctxt->input->line : 0;
    watch->elementLine = line;
    watch->elementName = reinterpret_cast<const char*>(localName);
    watch->elementId.clear();
    // Five pointers an attribute: name, prefix, URI, value start and end.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        if (!attribute[1] && xmlStrEqual(attribute[0], BAD_CAST "id"))
            watch->elementId.assign(reinterpret_cast<const char*>(attribute[3]),
                                    reinterpret_cast<const char*>(attribute[4]));
    }
    if (watch->check && !watch->check(reinterpret_cast<const char*>(localName), line)) {
        watch->stoppedAt = std::max(line, 1L);
        xmlStopParser(ctxt);
    }
}

std::string WithFile(std::string_view name, const std::string& reason) {
    return name.empty() ? reason : std::string(name) + ": " + reason;
}

// Parses the input into a document, or throws XmlError with the reason.
xmlDocPtr ParseDocument(ParseInput& input, std::string_view name, const TopElementCheck& check) {
    // Failures are reported through XmlError, not on the terminal.  The
    // handlers are per thread in libxml2, so they are set here; the
    // structured one also hears the encoding converter, which has no
    // parser context.
    xmlSetGenericErrorFunc(nullptr, IgnoreLibxmlMessage);
    xmlSetStructuredErrorFunc(nullptr, RecordError);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw XmlError("Out of memory", WithFile(name, "Out of memory"));
    struct FreeOnExit {
        xmlParserCtxtPtr ctxt;
        ~FreeOnExit() { xmlFreeParserCtxt(ctxt); }
    } freeOnExit{ctxt};
    ctxt->sax->startElementNs = StartElementWatched;

    ParseWatch watch(input, check, ctxt);
    struct Watching {
        ParseWatch* outer;
        ~Watching() { currentParse = outer; }
    } watching{currentParse};
    currentParse = &watch;

    // NOENT substitutes entities within libxml2's amplification limits;
    // external ones go through DenyExternalLoads.  Never XML_PARSE_HUGE.
    const int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING |
                        XML_PARSE_NOERROR | XML_PARSE_BIG_LINES;
    xmlDocPtr doc = xmlCtxtReadIO(ctxt, ReadForParser, nullptr, &watch, nullptr, nullptr, options);

    // Ours first: what cut the input short explains the parser's errors.
    std::string reason;
    if (!input.guard.Refusal().empty())
        reason = input.guard.Refusal();
    else if (input.readErrno)
        reason = SystemReason(input.readErrno);
    else if (watch.stoppedAt)
        reason = LinePrefix(watch.stoppedAt) + "The load was stopped";
    else if (!watch.externalEntity.empty())
        reason = watch.externalEntity;
    else if (!watch.tooLong.empty())
        reason = watch.tooLong;
    else if (!doc)
        reason = !watch.firstFatal.empty()   ? watch.firstFatal
                 : !watch.firstError.empty() ? watch.firstError
                                             : "The file is not a well-formed XML document";
    if (reason.empty()) return doc;
    if (doc) xmlFreeDoc(doc);
    throw XmlError(Utf8ToCp1251(WithFile(name, reason)), WithFile(name, reason));
}

void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(DenyExternalLoads);
        UseOwnCp1251Codec();
    });
}

bool IsWhitespaceOnly(const xmlChar* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// Drops every text node (not CDATA) that holds nothing but white space.
void DropWhitespaceText(xmlNodePtr top) {
    std::vector<xmlNodePtr> pending{top};
    while (!pending.empty()) {
        xmlNodePtr parent = pending.back();
        pending.pop_back();
        for (xmlNodePtr child = parent->children; child;) {
            xmlNodePtr next = child->next;
            if (child->type == XML_TEXT_NODE && IsWhitespaceOnly(child->content)) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            } else if (child->type == XML_ELEMENT_NODE && child->children) {
                pending.push_back(child);
            }
            child = next;
        }
    }
}

const xmlChar* Xml(const std::string& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.c_str());
}
// Characters without a Windows-1251 form met by FromXml on this thread.
thread_local std::size_t lostCharacters = 0;

std::string FromXml(const xmlChar* text) {
    return text ? Utf8ToCp1251(reinterpret_cast<const char*>(text), lostCharacters) : std::string();
}

bool IsTextLike(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The element's single text or CDATA child, an empty text child added when
// it has none; throws for any other content.
xmlNodePtr SingleTextChild(xmlNodePtr element) {
    if (!element || element->type != XML_ELEMENT_NODE) throw XmlError("The node is not an element");
    xmlNodePtr child = element->children;
    if (!child) {
        child = xmlNewText(reinterpret_cast<const xmlChar*>(""));
        xmlAddChild(element, child);
        return child;
    }
    if (child->next || !IsTextLike(child)) throw XmlError("The element holds more than plain text");
    return child;
}

}  // namespace

TXMLDocument::TXMLDocument() { InitLibxml(); }

TXMLDocument::~TXMLDocument() { Reset(); }

void TXMLDocument::Reset() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
}

void TXMLDocument::Load(std::string_view path, const TopElementCheck& check) {
    Reset();
    // libxml2 reads the file as it parses: a 7 MB book is never held twice.
    const std::string file(path);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw XmlError("Can't open file '" + file + "': " + std::strerror(err),
                       file + ": " + SystemReason(err));
    }
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{fd};
    ParseInput input;
    input.fd = fd;
    Adopt(ParseDocument(input, path, check));
}

void TXMLDocument::LoadFromMemory(std::string_view bytes, std::string_view name,
                                  const TopElementCheck& check) {
    Reset();
    ParseInput input;
    input.memory = bytes;
    Adopt(ParseDocument(input, name, check));
}

void TXMLDocument::Adopt(xmlDocPtr doc) {
    DropWhitespaceText(reinterpret_cast<xmlNodePtr>(doc));
    doc_ = doc;
    encoding_ = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
}

XmlNode TXMLDocument::DocumentElement() const {
    if (!doc_) throw XmlError("No XML document is loaded");
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (!root) throw XmlError("The XML document has no root element");
    return root;
}

XmlNode TXMLDocument::FirstChild(XmlNode node) { return node ? node->children : nullptr; }

XmlNode TXMLDocument::NextSibling(XmlNode node) { return node ? node->next : nullptr; }

bool TXMLDocument::IsElement(XmlNode node) { return node && node->type == XML_ELEMENT_NODE; }

long TXMLDocument::LineOf(XmlNode node) { return node ? xmlGetLineNo(node) : -1; }

std::size_t TXMLDocument::LostCharacters() { return lostCharacters; }

std::string TXMLDocument::LocalName(XmlNode node) {
    if (!node || !node->name) return std::string();
    return FromXml(node->name);
}

std::optional<std::string> TXMLDocument::GetAttribute(XmlNode element, std::string_view name) {
    if (!IsElement(element)) return std::nullopt;
    std::string utf8Name = Cp1251ToUtf8(name);
    xmlChar* value = xmlGetNoNsProp(element, Xml(utf8Name));
    if (!value) return std::nullopt;
    std::string result = FromXml(value);
    xmlFree(value);
    return result;
}

std::string TXMLDocument::GetText(XmlNode element) {
    if (!doc_) throw XmlError("No XML document is loaded");
    return FromXml(SingleTextChild(element)->content);
}

void TXMLDocument::SetAttribute(XmlNode element, std::string_view name, std::string_view value) {
    if (!doc_) throw XmlError("No XML document is loaded");
    if (!IsElement(element)) throw XmlError("The node is not an element");
    if (!xmlSetNsProp(element, nullptr, Xml(Cp1251ToUtf8(name)), Xml(Cp1251ToUtf8(value))))
        throw XmlError("Can't set attribute '" + std::string(name) + "'");
}

void TXMLDocument::SetText(XmlNode element, std::string_view value) {
    if (!doc_) throw XmlError("No XML document is loaded");
    // On a text or CDATA node the content is taken literally: "&" and "<"
    // stay characters and are escaped when saved.
    xmlNodeSetContent(SingleTextChild(element), Xml(Cp1251ToUtf8(value)));
}

std::optional<std::string> TXMLDocument::GetAttributeUtf8(XmlNode element, std::string_view name) {
    if (!IsElement(element)) return std::nullopt;
    xmlChar* value = xmlGetNoNsProp(element, Xml(std::string(name)));
    if (!value) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return result;
}

void TXMLDocument::SetAttributeUtf8(XmlNode element, std::string_view name,
                                    std::string_view value) {
    if (!doc_) throw XmlError("No XML document is loaded");
    if (!IsElement(element)) throw XmlError("The node is not an element");
    if (!xmlSetNsProp(element, nullptr, Xml(std::string(name)), Xml(std::string(value))))
        throw XmlError("Can't set attribute '" + std::string(name) + "'");
}

void TXMLDocument::RemoveAttribute(XmlNode element, std::string_view name) {
    if (!IsElement(element)) throw XmlError("The node is not an element");
    xmlUnsetNsProp(element, nullptr, Xml(std::string(name)));
}

std::string TXMLDocument::GetTextUtf8(XmlNode element) {
    if (!doc_) throw XmlError("No XML document is loaded");
    const xmlChar* content = SingleTextChild(element)->content;
    return content ? reinterpret_cast<const char*>(content) : "";
}

void TXMLDocument::SetTextUtf8(XmlNode element, std::string_view value) {
    if (!doc_) throw XmlError("No XML document is loaded");
    xmlNodeSetContent(SingleTextChild(element), Xml(std::string(value)));
}

XmlNode TXMLDocument::CreateElement(std::string_view localName) {
    if (!doc_) throw XmlError("No XML document is loaded");
    xmlNodePtr node = xmlNewDocNode(doc_, nullptr, Xml(Cp1251ToUtf8(localName)), nullptr);
    if (!node) throw XmlError("Can't create an element");
    return node;
}

XmlNode TXMLDocument::CopyNode(XmlNode node) {
    if (!doc_) throw XmlError("No XML document is loaded");
    xmlNodePtr copy = node ? xmlDocCopyNode(node, doc_, 1) : nullptr;
    if (!copy) throw XmlError("Can't copy an element");
    return copy;
}

std::string TXMLDocument::NodeMarkup(XmlNode node) const {
    if (!doc_) throw XmlError("No XML document is loaded");
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) throw XmlError("Can't write an element");
    const int size = xmlNodeDump(buffer, doc_, node, 0, 0);
    std::string markup =
        size < 0 ? std::string() : reinterpret_cast<const char*>(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    if (size < 0) throw XmlError("Can't write an element");
    return markup;
}

XmlNode TXMLDocument::ParseNode(std::string_view markup) {
    if (!doc_) throw XmlError("No XML document is loaded");
    // Read on its own as UTF-8, whatever encoding the held document was
    // read in, then copied into it.
    xmlDocPtr piece =
        xmlReadMemory(markup.data(), static_cast<int>(markup.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNodePtr root = piece ? xmlDocGetRootElement(piece) : nullptr;
    xmlNodePtr copy = root ? xmlDocCopyNode(root, doc_, 1) : nullptr;
    if (piece) xmlFreeDoc(piece);
    if (!copy) throw XmlError("Can't read an element back");
    return copy;
}

void TXMLDocument::InsertChild(XmlNode parent, int position, XmlNode node) {
    xmlNodePtr at = parent->children;
    for (int i = 0; at && i < position; ++i) at = at->next;
    if (at)
        xmlAddPrevSibling(at, node);
    else
        xmlAddChild(parent, node);
}

void TXMLDocument::InsertAfter(XmlNode reference, XmlNode node) {
    xmlAddNextSibling(reference, node);
}

void TXMLDocument::InsertBefore(XmlNode reference, XmlNode node) {
    xmlAddPrevSibling(reference, node);
}

int TXMLDocument::ChildPosition(XmlNode node) {
    int position = 0;
    for (xmlNodePtr at = node->prev; at; at = at->prev) ++position;
    return position;
}

void TXMLDocument::SwapNodes(XmlNode a, XmlNode b) {
    if (a == b) return;
    // A placeholder keeps a's place while a takes b's.
    xmlNodePtr mark = xmlNewText(reinterpret_cast<const xmlChar*>(""));
    xmlReplaceNode(a, mark);
    xmlReplaceNode(b, a);
    xmlReplaceNode(mark, b);
    xmlFreeNode(mark);
}

void TXMLDocument::RemoveNode(XmlNode node) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

std::string TXMLDocument::SaveToMemory() const {
    if (!doc_) throw XmlError("No XML document is loaded");
    const char* encoding = AsciiUpper(encoding_) == "UTF-8" ? "UTF-8" : "UTF-16";
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc_, &memory, &size, encoding, 0);
    if (!memory) throw XmlError("The XML document could not be written");
    std::string bytes(reinterpret_cast<const char*>(memory), static_cast<size_t>(size));
    xmlFree(memory);
    return bytes;
}

void TXMLDocument::Save(std::string_view path) const {
    std::string bytes = SaveToMemory();
    try {
        WriteFileAtomic(path, bytes);
    } catch (const FileError& e) {
        throw XmlError(e.what(), e.Details());
    }
}

}  // namespace xq
