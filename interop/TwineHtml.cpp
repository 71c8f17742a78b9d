#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "interop/TwineStory.h"

namespace xq {
namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

std::string Content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// Every element of that name below the container, in document order,
// without recursion (a hostile file may nest deeply); a found element's
// own children are not searched.
std::vector<xmlNode*> ElementsNamed(xmlNode* container, const char* name) {
    std::vector<xmlNode*> found;
    xmlNode* node = container->children;
    while (node) {
        if (Named(node, name)) {
            found.push_back(node);
        } else if (node->children) {
            node = node->children;
            continue;
        }
        while (!node->next) {
            node = node->parent;
            if (!node || node == container) return found;
        }
        node = node->next;
    }
    return found;
}

std::vector<std::string> SplitTags(const std::string& tags) {
    std::vector<std::string> out;
    std::string tag;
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
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER));
    if (!doc) throw ImportError("not an HTML file");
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
            if (name == storyName && !chosen) chosen = s;
            names += (names.empty() ? "'" : ", '") + name + "'";
        }
        if (!chosen)
            throw ImportError("no story named '" + storyName + "' in the file; it holds " + names);
    }

    RawStory story;
    story.Title = Attribute(chosen, "name");
    story.Data["ifid"] = Attribute(chosen, "ifid");
    const std::string startPid = Attribute(chosen, "startnode");
    for (xmlNode* node : ElementsNamed(chosen, "tw-passagedata")) {
        RawPassage passage;
        passage.Name = Attribute(node, "name");
        passage.Tags = SplitTags(Attribute(node, "tags"));
        passage.Text = Content(node);
        for (auto c = passage.Text.find('\r'); c != std::string::npos; c = passage.Text.find('\r'))
            passage.Text.erase(c, 1);
        bool code = false;
        for (const std::string& tag : passage.Tags)
            if (tag == "script" || tag == "stylesheet") {
                story.Losses.push_back(
                    {passage.Name, "skipped: a " + tag + " passage (code the phone cannot run)"});
                code = true;
                break;
            }
        if (code) continue;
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
