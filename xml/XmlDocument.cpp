#include "xml/XmlDocument.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

// Set when the parser asked for an external entity or DTD; such a file is
// refused as a whole rather than read with holes in it.
thread_local bool externalLoadAttempted = false;

void IgnoreLibxmlMessage(void*, const char*, ...) {}

xmlParserInputPtr DenyExternalLoads(const char*, const char*, xmlParserCtxtPtr) {
    externalLoadAttempted = true;
    return nullptr;
}

void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(DenyExternalLoads);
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

const xmlChar* Xml(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }
std::string FromXml(const xmlChar* text) {
    return text ? Utf8ToCp1251(reinterpret_cast<const char*>(text)) : std::string();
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
    if (child->next || !IsTextLike(child))
        throw XmlError("The element holds more than one text node");
    return child;
}

}  // namespace

TXMLDocument::TXMLDocument() { InitLibxml(); }

TXMLDocument::~TXMLDocument() { Reset(); }

void TXMLDocument::Reset() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
}

void TXMLDocument::Load(std::string_view path) {
    Reset();
    // libxml2 reads the file as it parses: a 7 MB book is never held twice.
    int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw XmlError("Can't open file '" + std::string(path) + "': " + std::strerror(errno));
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{fd};
    Parse([fd](int options) { return xmlReadFd(fd, nullptr, nullptr, options); });
}

void TXMLDocument::LoadFromMemory(std::string_view bytes) {
    Reset();
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw XmlError("The file is too large");
    Parse([bytes](int options) {
        return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    });
}

template <typename ParseFn>
void TXMLDocument::Parse(ParseFn parse) {
    externalLoadAttempted = false;
    // Failures are reported through XmlError, not on the terminal; the
    // handler is per thread in libxml2, so it is set here.
    xmlSetGenericErrorFunc(nullptr, IgnoreLibxmlMessage);
    // NOENT substitutes entities within libxml2's amplification limits;
    // external ones go through DenyExternalLoads.  Never XML_PARSE_HUGE.
    const int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
    xmlDocPtr doc = parse(options);
    if (!doc) throw XmlError("The file is not a well-formed XML document");
    if (externalLoadAttempted) {
        xmlFreeDoc(doc);
        throw XmlError("The file refers to an external entity");
    }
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
        throw XmlError(e.what());
    }
}

}  // namespace xq
