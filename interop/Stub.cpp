// Stand-in for the importer and the exporter: every import fails with a
// reason and the export writes only the title and the chapter ids, which
// is all the windows need to be built and tested.
#include "interop/StoryImport.h"
#include "interop/TweeExport.h"

namespace xq {

ImportedStory ImportTwee(std::string_view /*text*/) {
    throw ImportError("Twee import is not built into this program");
}

ImportedStory ImportTwineHtml(std::string_view /*html*/, const std::string& /*storyName*/) {
    throw ImportError("Twine HTML import is not built into this program");
}

ImportedStory ImportStory(std::string_view bytes, const std::string& storyName) {
    if (bytes.find("<tw-storydata") != std::string_view::npos)
        return ImportTwineHtml(bytes, storyName);
    return ImportTwee(bytes);
}

std::string ExportTwee(const TBook& book, const std::string& ifid) {
    std::string text =
        ":: StoryTitle\n" + book.ProjectName + "\n\n:: StoryData\n{\"ifid\": \"" + ifid + "\"}\n";
    for (int k = 1; k <= book.TagCount; ++k) text += "\n:: " + book.Tags[k].Id + "\n";
    return text;
}

std::string EnsureIfid(TBook& /*book*/) { return "00000000-0000-4000-8000-000000000000"; }

}  // namespace xq
