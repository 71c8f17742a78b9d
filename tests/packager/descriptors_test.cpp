/*
 * Checks the two texts that describe a packaged book: the manifest inside the archive and the
 * separate descriptor. Each is compared whole for one name, which fixes the order of attributes
 * and the CR LF line ends. Long manifest lines are then folded and joined again for several name
 * lengths, while descriptor lines must stay in one piece.
 */
#include "packager/Descriptors.h"

#include <gtest/gtest.h>

#include "PackagerTestSupport.h"

namespace xq {
namespace {

TEST(Descriptors, ManifestBytes) {
    EXPECT_EQ(ManifestText("MyBook"),
              "Manifest-Version: 1.0\r\n"
              "Ant-Version: Apache Ant 1.6.5\r\n"
              "Created-By: 1.5.0_02-b09 (Sun Microsystems Inc.)\r\n"
              "MIDlet-1: HelloMidlet, ,hello.MainMidlet\r\n"
              "MIDlet-Info-URL: https://xml2quillet.example.org/\r\n"
              "MIDlet-Vendor: Tarnwell\r\n"
              "MIDlet-Icon: /icon.png\r\n"
              // 90 bytes: folded after 72, the rest after one space.
              "MIDlet-Description: Inkvale v.1.0, To contact author e-mail: "
              "books@xml2q\r\n"
              " uillet.example.org\r\n"
              "MIDlet-Version: 0.1\r\n"
              "MIDlet-Name: MyBook\r\n"
              "MicroEdition-Configuration: CLDC-1.1\r\n"
              "MicroEdition-Profile: MIDP-2.0\r\n");
}

// The name and the archive size are the only inputs; the size is written in plain decimal and the
// URL is the name plus ".jar".
TEST(Descriptors, JadBytes) {
    EXPECT_EQ(JadText("MyBook", 1234567),
              "MIDlet-1: HelloMidlet, ,hello.MainMidlet\r\n"
              "MIDlet-Description: Inkvale v.1.0, To contact author e-mail: "
              "books@xml2quillet.example.org\r\n"
              "MIDlet-Icon: /icon.png\r\n"
              "MIDlet-Info-URL: https://xml2quillet.example.org/\r\n"
              "MIDlet-Jar-Size: 1234567\r\n"
              "MIDlet-Jar-URL: MyBook.jar\r\n"
              "MIDlet-Name: MyBook\r\n"
              "MIDlet-Vendor: Tarnwell\r\n"
              "MIDlet-Version: 0.1\r\n"
              "MicroEdition-Configuration: CLDC-1.1\r\n"
              "MicroEdition-Profile: MIDP-2.0\r\n");
    // The name goes in as the settings hold it, Windows-1251 bytes included.
    std::string name = Utf8ToCp1251("Книга");
    EXPECT_NE(JadText(name, 0).find("MIDlet-Jar-URL: " + name + ".jar\r\n"), std::string::npos);
}

// What a reader of the manifest does: a line that begins with one space
// goes on the line before it.
std::string Unfolded(const std::string& manifest) {
    std::string out;
    for (size_t at = 0; at < manifest.size();) {
        size_t end = manifest.find("\r\n", at);
        std::string line = manifest.substr(at, end - at);
        // The text collected so far ends in CR LF, so inserting two bytes before its end joins the
        // continuation to its line, without the leading space. The first line must therefore not
        // begin with a space, and the manifest must end in CR LF.
        if (!line.empty() && line[0] == ' ')
            out.insert(out.size() - 2, line.substr(1));
        else
            out += line + "\r\n";
        at = end + 2;
    }
    return out;
}

TEST(Descriptors, ManifestLinesFoldAtSeventyTwoBytes) {
    // The lengths sit on the folding limits. With 13 bytes of label, 59 fills a line exactly (72)
    // and 60 needs a second. A continuation holds 71 bytes after its space, so 130 fills two lines
    // (143 = 72 + 71) and 131 starts a third.
    for (size_t nameLength : {0u, 58u, 59u, 60u, 130u, 131u, 200u}) {
        const std::string name(nameLength, 'n');  // "MIDlet-Name: " is 13 bytes
        const std::string manifest = ManifestText(name);
        // The measured width leaves out CR LF but includes a continuation's leading space.
        for (size_t at = 0, end; (end = manifest.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            EXPECT_LE(end - at, 72u) << nameLength;
        const std::string unfolded = Unfolded(manifest);
        EXPECT_NE(unfolded.find("\r\nMIDlet-Name: " + name + "\r\n"), std::string::npos)
            << nameLength;
        EXPECT_NE(unfolded.find("e-mail: books@xml2quillet.example.org\r\n"), std::string::npos);
    }
    // The descriptor is read line by line, unfolded.
    EXPECT_NE(JadText("MyBook", 1).find("e-mail: books@xml2quillet.example.org\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace xq
