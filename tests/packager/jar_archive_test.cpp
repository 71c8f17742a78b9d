/*
 * Adds entries to a copy of the reader's template archive and examines the result with separate
 * readers: entry contents, raw local headers and libzip's own statistics. Each test writes its
 * template first, opens a JarArchive on it, calls Add for the new entries and then Close, after
 * which the file is read back. The failure tests check that errors arrive as FileError and that a
 * Close that cannot finish leaves the old archive in place.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FileSizeLimit.h"
#include "PackagerTestSupport.h"
#include "packager/JarArchive.h"
#include "platform/Files.h"

namespace xq {
namespace {

using test::ZipEntry;

// Names are exact: the phone looks its resources up by exact name.  Only
// our manifest takes the place of the reader's, whatever its letter case.
TEST(JarArchive, AddsUnderExactNamesAndReplacesOnlyTheManifest) {
    test::TempDir dir;
    const std::string jarPath = dir.File("t.zip");
    test::WriteTemplateJar(jarPath, test::TemplateEntries());

    JarArchive jar(jarPath);
    // Matches the template's META-INF/MANIFEST.MF despite the letter case: the content is
    // replaced, but the stored name and first position stay.
    jar.Add("META-INF/manifest.mf", "ours");
    jar.Add("глава/1", "text");
    jar.Add("ICON.PNG", "new icon");  // another name than the reader's icon.png
    jar.Add("Глава/1", "capital");
    // A refused Add must not spoil the archive: the entries accepted before it are still written
    // by Close, and the expected list below holds no trace of either refusal.
    EXPECT_THROW(jar.Add("icon.png", "would replace the reader's icon"), FileError);
    EXPECT_THROW(jar.Add("глава/1", "twice"), FileError);
    jar.Close();

    const auto kept = test::TemplateEntries();
    EXPECT_EQ(
        test::ReadJar(jarPath),
        (std::vector<ZipEntry>{{"META-INF/MANIFEST.MF", "ours"},  // stored name and place kept
                               kept[1],
                               kept[2],
                               {"глава/1", "text"},
                               {"ICON.PNG", "new icon"},
                               {"Глава/1", "capital"}}));
    EXPECT_EQ(ArchiveEntryNames(jarPath),
              (std::vector<std::string>{"META-INF/MANIFEST.MF", "hello/MainMidlet.class",
                                        "icon.png", "глава/1", "ICON.PNG", "Глава/1"}));
}

TEST(JarArchive, LocalHeadersCarrySizesAndUtf8Names) {
    // The template's entries come with data descriptors, as the JDK's jar
    // writes them; a phone reading front to back needs sizes in every
    // local header and no ZIP64.
    test::TempDir dir;
    const std::string jarPath = dir.File("t.zip");
    test::WriteTemplateJar(jarPath, test::TemplateEntries());
    for (const auto& h : test::ReadLocalHeaders(jarPath)) {
        // Bit 3 of the flags says that the sizes follow the data in a descriptor. Asserting it
        // first proves that the template really has the form to be converted; otherwise the checks
        // after Close could pass without any conversion.
        ASSERT_EQ(h.flags & 0x0008, 0x0008u) << h.name;
        ASSERT_FALSE(h.sizesInHeader) << h.name;
    }
    const std::string big(100000, 'a');  // deflated
    JarArchive jar(jarPath);
    jar.Add("глава", big);
    jar.Close();

    const auto headers = test::ReadLocalHeaders(jarPath);
    // Three template entries and the added one. The loop covers the untouched ones too, so copying
    // their old headers as they were would fail. The count also guards the index 3 used below.
    ASSERT_EQ(headers.size(), 4u);
    for (const auto& h : headers) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(h.flags & 0x0008, 0u);  // no data descriptor
        EXPECT_TRUE(h.sizesInHeader);
        EXPECT_FALSE(h.zip64);
    }
    EXPECT_EQ(headers[3].name, "глава");
    // Bit 11 marks the name as UTF-8; without it a reader may decode the Cyrillic bytes in another
    // code page.
    EXPECT_EQ(headers[3].flags & 0x0800, 0x0800u);  // name flagged as UTF-8
}

TEST(JarArchive, PicturesAreStoredAndTextDeflated) {
    // Deflating a picture format that is compressed already only costs
    // time; text shrinks.
    test::TempDir dir;
    const std::string jarPath = dir.File("t.zip");
    test::WriteTemplateJar(jarPath, test::TemplateEntries());
    // Every entry gets the same easily compressed bytes, so the method can only follow from the
    // name. "b.JPG" shows that letter case does not matter, and "e.png.txt" that only the last
    // extension counts.
    const std::string compressible(5000, 'a');
    JarArchive jar(jarPath);
    for (const char* name :
         {"a.png", "b.JPG", "c.jpeg", "d.gif", "ICON.PNG", "chapter", "e.png.txt"})
        jar.Add(name, compressible);
    jar.Close();

    int code = 0;
    zip_t* zip = zip_open(jarPath.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, method] :
         std::vector<std::pair<std::string, int>>{{"a.png", ZIP_CM_STORE},
                                                  {"b.JPG", ZIP_CM_STORE},
                                                  {"c.jpeg", ZIP_CM_STORE},
                                                  {"d.gif", ZIP_CM_STORE},
                                                  {"icon.png", ZIP_CM_STORE},
                                                  {"chapter", ZIP_CM_DEFLATE},
                                                  {"e.png.txt", ZIP_CM_DEFLATE}}) {
        zip_stat_t st;
        // With flags 0 libzip matches names by exact case, so "icon.png" finds the reader's own
        // entry and not the ICON.PNG added above.
        ASSERT_EQ(zip_stat(zip, name.c_str(), 0, &st), 0) << name;
        EXPECT_EQ(st.comp_method, method) << name;
    }
    zip_discard(zip);
}

TEST(JarArchive, AFailedWriteLeavesTheArchiveAsItWas) {
    test::TempDir dir;
    const std::string jarPath = dir.File("t.zip");
    test::WriteTemplateJar(jarPath, test::TemplateEntries());
    const std::string before = test::ReadBytes(jarPath);
    const std::string big(100000, 'x');
    {
        JarArchive jar(jarPath);
        jar.Add("big", big);
        // Set after Add, so that the failure falls into Close. The repeated letter deflates to
        // very little, which is why only 100 bytes of headroom are given. Locals are destroyed in
        // reverse order: the limit goes first and the jar after it, so the checks below also cover
        // what the jar's destructor does after a failed Close.
        test::FileSizeLimit limit(before.size() + 100);
        EXPECT_THROW(jar.Close(), FileError);
    }
    EXPECT_EQ(test::ReadBytes(jarPath), before);
    // The one entry is the archive itself, so no temporary file of the failed write remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(JarArchive, OpeningFailures) {
    test::TempDir dir;
    test::WriteBytes(dir.File("not.zip"), "this is no archive");
    // A missing archive is an error; opening must not start an empty one in its place.
    EXPECT_THROW(JarArchive(dir.File("none.zip")), FileError);
    EXPECT_THROW(JarArchive(dir.File("not.zip")), FileError);
    EXPECT_THROW(ArchiveEntryNames(dir.File("not.zip")), FileError);
    EXPECT_THROW(CheckArchive(dir.File("not.zip")), FileError);
    test::WriteTemplateJar(dir.File("t.zip"), test::TemplateEntries());
    EXPECT_NO_THROW(CheckArchive(dir.File("t.zip")));
}

}  // namespace
}  // namespace xq
