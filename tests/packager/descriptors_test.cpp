#include "packager/Descriptors.h"

#include <gtest/gtest.h>

#include "PackagerTestSupport.h"
#include "platform/Files.h"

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
              "MIDlet-Description: Inkvale v.1.0, To contact author e-mail: "
              "books@xml2quillet.example.org\r\n"
              "MIDlet-Version: 0.1\r\n"
              "MIDlet-Name: MyBook\r\n"
              "MicroEdition-Configuration: CLDC-1.1\r\n"
              "MicroEdition-Profile: MIDP-2.0\r\n");
}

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

TEST(Descriptors, WrittenIntoThePackageFolder) {
    test::TempDir dir;
    auto book = test::BookIn(dir.Path(), "MyBook");
    std::filesystem::create_directory(dir.File("MyBook"));
    WriteManifest(*book);  // creates META-INF
    EXPECT_EQ(test::ReadBytes(dir.File("MyBook/META-INF/manifest.mf")), ManifestText("MyBook"));
    test::WriteBytes(dir.File("MyBook/META-INF/manifest.mf"), "old");
    WriteManifest(*book);  // finds META-INF, replaces the manifest
    EXPECT_EQ(test::ReadBytes(dir.File("MyBook/META-INF/manifest.mf")), ManifestText("MyBook"));

    const std::string archive = dir.File("MyBook/MyBook.zip");
    test::WriteBytes(archive, std::string(4321, 'z'));
    WriteJad(*book, archive);
    EXPECT_EQ(test::ReadBytes(dir.File("MyBook/MyBook.jad")), JadText("MyBook", 4321));
    EXPECT_THROW(WriteJad(*book, dir.File("MyBook/none.zip")), FileError);
}

}  // namespace
}  // namespace xq
