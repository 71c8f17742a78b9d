/*
 * Builds the texts of the manifest and of the descriptor beside the archive. Both take their lines
 * from fixed settings and the project name, but only the manifest passes them through Folded. The
 * descriptor also needs the archive's size, so the archive has to be finished before JadText is
 * called.
 */
#include "packager/Descriptors.h"

namespace xq {
namespace {

constexpr const char* kMidlet = "MIDlet-1: HelloMidlet, ,hello.MainMidlet";
constexpr const char* kDescription =
    "MIDlet-Description: Inkvale v.1.0, To contact author e-mail: ";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A manifest line holds at most 72 bytes; a longer one goes on in lines
// that begin with one space, which a reader of the manifest drops.
constexpr size_t kManifestLineBytes = 72;

// The first piece has 72 bytes and each later one at most 71, since its leading space counts too.
// A line of 150 bytes becomes pieces of 72, 71 and 7; one of exactly 72 stays whole.
std::string Folded(const std::string& line) {
    std::string out = line.substr(0, kManifestLineBytes);
    for (size_t at = kManifestLineBytes; at < line.size(); at += kManifestLineBytes - 1)
        out += "\r\n " + line.substr(at, kManifestLineBytes - 1);
    return out;
}

std::string FoldedLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += Folded(line) + "\r\n";
    return text;
}

}  // namespace

// Manifest-Version has to stay the first line, as the JAR format asks; a new attribute goes below
// it.
std::string ManifestText(std::string_view projectName) {
    return FoldedLines({
        "Manifest-Version: 1.0",
        "Ant-Version: Apache Ant 1.6.5",
        "Created-By: 1.5.0_02-b09 (Sun Microsystems Inc.)",
        kMidlet,
        std::string("MIDlet-Info-URL: ") + InfoUrl,
        "MIDlet-Vendor: Tarnwell",
        "MIDlet-Icon: /icon.png",
        kDescription + std::string(AuthorEmail),
        "MIDlet-Version: 0.1",
        "MIDlet-Name: " + std::string(projectName),
        "MicroEdition-Configuration: CLDC-1.1",
        "MicroEdition-Profile: MIDP-2.0",
    });
}

std::string JadText(std::string_view projectName, std::uint64_t jarSize) {
    // Keys in ascending byte order.
    return Lines({
        kMidlet,
        kDescription + std::string(AuthorEmail),
        "MIDlet-Icon: /icon.png",
        std::string("MIDlet-Info-URL: ") + InfoUrl,
        "MIDlet-Jar-Size: " + std::to_string(jarSize),
        "MIDlet-Jar-URL: " + std::string(projectName) + ".jar",
        "MIDlet-Name: " + std::string(projectName),
        "MIDlet-Vendor: Tarnwell",
        "MIDlet-Version: 0.1",
        "MicroEdition-Configuration: CLDC-1.1",
        "MicroEdition-Profile: MIDP-2.0",
    });
}

}  // namespace xq
