/*
 * Reads a story out of published HTML with libxml2 and returns it as a RawStory. ReadTwineHtml
 * replaces NUL bytes, parses the whole file into a tree, refuses it if the parser stopped early,
 * picks one tw-storydata element and turns the passage elements below it into passages or losses.
 * The helpers walk the tree by its child, sibling and parent pointers and copy text out as
 * strings. The nodes they return belong to the document, so they may be used only while it lives.
 */
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "interop/TwineStory.h"

namespace xq {
namespace {

// Lets unique_ptr release the tree on each way out, the thrown errors included; xmlFreeDoc frees
// all nodes with it.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The type is tested first because text and comment nodes also sit among the children. Letter case
// does not matter.
bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// xmlGetProp hands over a copy that must be freed with xmlFree. A missing attribute and an empty
// one both come back as "".
std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// Every element of that name below the container, in document order,
// without recursion (a hostile file may nest deeply).  A found element's
// own children are searched only when inside is set.
std::vector<xmlNode*> ElementsNamed(xmlNode* container, const char* name, bool inside = false) {
    std::vector<xmlNode*> found;
    xmlNode* node = container->children;
    while (node) {
        const bool match = Named(node, name);
        if (match) found.push_back(node);
        // With inside unset a match is stepped over whole, so an element of the same name nested
        // in it is not listed.
        if (node->children && (!match || inside)) {
            node = node->children;
            continue;
        }
        // At the end of a row of siblings the walk climbs until a parent has a next one. Coming
        // back to the container ends it, so the container's own siblings are never visited.
        while (!node->next) {
            node = node->parent;
            if (!node || node == container) return found;
        }
        node = node->next;
    }
    return found;
}

// The text of a passage element: its text below it, leaving out what
// passage elements nested in it hold.
std::string PassageText(xmlNode* passage) {
    std::string out;
    xmlNode* node = passage->children;
    while (node) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            out += reinterpret_cast<const char*>(node->content);
        // A nested passage element is not entered, but the walk goes on behind it: "a", a nested
        // passage holding "b", then "c" gives "ac".
        if (node->children && !Named(node, "tw-passagedata")) {
            node = node->children;
            continue;
        }
        while (!node->next) {
            node = node->parent;
            if (!node || node == passage) return out;
        }
        node = node->next;
    }
    return out;
}

// The passage element a passage element lies in, below the story; null
// when none.
xmlNode* EnclosingPassage(xmlNode* passage, xmlNode* story) {
    // Climbs from the parent upward, so with several levels of nesting the nearest passage is
    // returned.
    for (xmlNode* up = passage->parent; up && up != story; up = up->parent)
        if (Named(up, "tw-passagedata")) return up;
    return nullptr;
}

std::string LastErrorOf(htmlParserCtxt* ctxt) {
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    std::string message = error && error->message ? error->message : "the parser stopped";
    // libxml2 ends its messages with a newline, which would break the sentence they are put into.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// Frees the parser context alone; the tree it produced has its own owner.
struct ParserFree {
    void operator()(htmlParserCtxt* ctxt) const { htmlFreeParserCtxt(ctxt); }
};

// The HTML parser stops at a NUL byte inside an attribute, losing every
// passage after it: each NUL is read as U+FFFD, as browsers read it, and
// the count told.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::size_t ReplaceNuls(std::string_view html, std::string& out) {
    const std::size_t nuls = static_cast<std::size_t>(std::count(html.begin(), html.end(), '\0'));
    // Without NULs out stays untouched and nothing is copied, so the caller goes on with its
    // original view.
    if (nuls == 0) return 0;
    // Each NUL of one byte becomes three bytes, two more than before: 10 bytes with 2 NULs need
    // 14.
    out.reserve(html.size() + 2 * nuls);
    for (char c : html) {
        if (c == '\0')
            out += kReplacement;
        else
            out += c;
    }
    return nuls;
}

std::vector<std::string> SplitTags(const std::string& tags) {
    std::vector<std::string> out;
    std::string tag;
    // The added blank flushes the last tag; runs of blanks make no empty tags.
    for (char c : tags + ' ') {
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!tag.empty()) out.push_back(tag);
            tag.clear();
        } else {
            tag += c;
        }
    }
    return out;
}

}  // namespace

RawStory ReadTwineHtml(std::string_view html, const std::string& storyName) {
    html = WithoutBom(html);
    // Must outlive the parsing below, because html may be pointed at this string.
    std::string withoutNuls;
    const std::size_t nuls = ReplaceNuls(html, withoutNuls);
    if (nuls > 0) html = withoutNuls;
    // The parser takes the length as an int, so a larger size would not survive the cast below.
    if (html.size() > static_cast<std::size_t>(INT_MAX))
        throw ImportError("the file is larger than the HTML reader takes (2 GB)");
    // A context of our own, because the state of the parser and its last error are read after the
    // parse.
    std::unique_ptr<htmlParserCtxt, ParserFree> ctxt(htmlNewParserCtxt());
    if (!ctxt) throw ImportError("out of memory");
    // The encoding given here takes precedence over one the file declares. The options keep the
    // parser off the network, stop it printing messages and let it carry on through faulty markup.
    std::unique_ptr<xmlDoc, DocFree> doc(htmlCtxtReadMemory(
        ctxt.get(), html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER));
    if (!doc) throw ImportError("not an HTML file");
    // The parser stops at a text longer than its limit (or at a fault it
    // cannot recover from), keeping what came before: a story cut short.
    if (ctxt->disableSAX) {
        // Nested passages are included, so the last one in document order is the one the parser
        // had reached when it stopped.
        const std::vector<xmlNode*> begun =
            ElementsNamed(reinterpret_cast<xmlNode*>(doc.get()), "tw-passagedata", true);
        if (begun.empty())
            throw ImportError(std::string("the file cannot be read whole: ") +
                              LastErrorOf(ctxt.get()));
        const std::string name = Attribute(begun.back(), "name");
        const std::string reason = LastErrorOf(ctxt.get());
        // The length limit is recognised by the wording of the library's message; any other
        // wording falls through to the general refusal below.
        if (reason.find("huge text") != std::string::npos)
            throw ImportError(TooLongForAChapter(name));
        throw ImportError("the file cannot be read past the passage \"" + name + "\": " + reason);
    }
    const std::vector<xmlNode*> stories =
        ElementsNamed(reinterpret_cast<xmlNode*>(doc.get()), "tw-storydata");
    if (stories.empty())
        throw ImportError("no Twine story in the file (no <tw-storydata> element)");
    xmlNode* chosen = stories.front();
    if (!storyName.empty()) {
        chosen = nullptr;
        std::string names;
        for (xmlNode* s : stories) {
            const std::string name = Attribute(s, "name");
            // The first story of that name wins. The loop still runs to the end, as the refusal
            // lists all names.
            if (name == storyName && !chosen) chosen = s;
            names += (names.empty() ? "'" : ", '") + name + "'";
        }
        if (!chosen)
            throw ImportError("no story named '" + storyName + "' in the file; it holds " + names);
    }

    RawStory story;
    story.Title = Attribute(chosen, "name");
    // The count covers the whole file, so it is filed under the story's title and had to wait
    // until that was known.
    if (nuls > 0)
        story.Losses.push_back({story.Title, std::to_string(nuls) +
                                                 " NUL byte(s) of the file were read as \"" +
                                                 std::string(kReplacement) + "\""});
    // The story's own script and stylesheet live in elements of their own.
    for (const char* kind : {"script", "style"})
        for (xmlNode* code : ElementsNamed(chosen, kind))
            if (PassageText(code).find_first_not_of(" \t\r\n") != std::string::npos)
                story.Losses.push_back(
                    {story.Title, std::string("skipped: the story's ") +
                                      (kind[1] == 'c' ? "script" : "stylesheet") +
                                      " (code the phone cannot run)"});
    // Kept under the keys "ifid" and "format" even when the attribute is missing; the value is
    // then "".
    story.Data["ifid"] = Attribute(chosen, "ifid");
    story.Data["format"] = Attribute(chosen, "format");
    const std::string startPid = Attribute(chosen, "startnode");
    // Searching inside matches lists an outer passage and those nested in it each as an entry,
    // outer first.
    for (xmlNode* node : ElementsNamed(chosen, "tw-passagedata", true)) {
        RawPassage passage;
        passage.Name = Attribute(node, "name");
        passage.Tags = SplitTags(Attribute(node, "tags"));
        passage.Text = PassageText(node);
        if (xmlNode* outer = EnclosingPassage(node, chosen))
            story.Losses.push_back({passage.Name, "its element lay inside the passage \"" +
                                                      Attribute(outer, "name") +
                                                      "\"; read as a passage of its own"});
        passage.Text.erase(std::remove(passage.Text.begin(), passage.Text.end(), '\r'),
                           passage.Text.end());
        // A continue in the tag loop would apply to that loop, so the flag carries the decision
        // out to the passage loop.
        bool code = false;
        for (const std::string& tag : passage.Tags)
            if (tag == "script" || tag == "stylesheet") {
                story.Losses.push_back(
                    {passage.Name, "skipped: a " + tag + " passage (code the phone cannot run)"});
                code = true;
                break;
            }
        // Code passages leave before the start test, so a start node that points at one is told
        // below as not existing.
        if (code) continue;
        // The start is given by number but stored by name: startnode "3" takes the name of the
        // passage with pid "3". The name is copied before the passage is moved away.
        if (!startPid.empty() && Attribute(node, "pid") == startPid) story.Start = passage.Name;
        story.Passages.push_back(std::move(passage));
    }
    if (!startPid.empty() && story.Start.empty())
        story.Losses.push_back(
            {story.Title, "the start passage (pid " + startPid +
                              ") does not exist; the first passage starts the book"});
    return story;
}

}  // namespace xq
