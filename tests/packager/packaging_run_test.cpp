#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PackagerTestSupport.h"
#include "packager/BookFiles.h"
#include "packager/Descriptors.h"
#include "packager/PackagingRun.h"
#include "project/Loader.h"

namespace xq {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::ZipEntry;

// A tool folder with the template reader, a story folder with the project
// file, its pictures and music, and the package folder out/Book.
struct Package {
    test::TempDir dir;
    std::unique_ptr<TBook> book = std::make_unique<TBook>();
    test::ProgressRecordingView view;

    Package() {
        fs::create_directories(dir.File("tool"));
        fs::create_directories(dir.File("story/pics/forest"));
        test::WriteTemplateJar(dir.File("tool/quillet.jar"), test::TemplateEntries());
        test::WriteBytes(dir.File("story/pics/forest/a.png"), "forest picture");
        test::WriteBytes(dir.File("story/theme.midi"), "music");
    }

    // Loads a project file whose project element sends the package to
    // out/Book and takes pictures from story/pics.
    void Load(const std::string& chapters, const std::string& music = "theme.midi") {
        const std::string path = dir.File("story/book.xml");
        test::WriteBytes(
            path, test::Cp1251Xml("<book><project name=\"Book\" dir=\"" + dir.File("out") +
                                  "\" splashdir=\"pics\" bgmusic=\"" + music + "\"/>" + chapters +
                                  "</book>"));
        test::RecordingView loading;
        LoadProject(*book, loading, path);
    }

    bool Run() { return RunPackaging(*book, view, PackagingOptions{dir.File("tool"), true}); }

    std::string Out(const std::string& name) const { return dir.File("out/Book/" + name); }
    // The status texts of a completed run; the last names the package.
    Lines CompletedStatus() const {
        return {"All directories created...", "Running pkzip...",
                "All completed: " + dir.File("out/Book")};
    }
    std::vector<ZipEntry> Jar() const { return test::ReadJar(Out("Book.jar")); }
};

std::string Chapter(const std::string& id, const std::string& type, const std::string& splash,
                    const std::string& next, const std::string& text = "") {
    return "<chapter id=\"" + id + "\" type=\"" + type + "\" splash=\"" + splash + "\" next=\"" +
           next + "\">" + text + "</chapter>";
}

const Lines kCompleted = {"Information: Project completed!"};

TEST(PackagingRun, BuildsTheWholePackage) {
    Package p;
    p.Load(Chapter("start", "Text", "forest\\a.png", "глава", "Начало") +
           Chapter("глава", "Question", "", "$$$END$$$", "Да?") +
           Chapter("road/end", "Text", "forest/a.png", "$$$END$$$"));
    ASSERT_EQ(p.book->TagCount, 3);
    ASSERT_TRUE(p.Run());

    EXPECT_EQ(p.view.messages, kCompleted);
    EXPECT_EQ(p.view.status, p.CompletedStatus());
    EXPECT_EQ(p.view.progressMax, 3);
    EXPECT_EQ(p.view.positions, (std::vector<int>{0, 1, 2, 3}));

    EXPECT_EQ(test::ReadBytes(p.Out("book.txt")), Utf8ToCp1251("/start\n/глава\n/road/end\n"));
    EXPECT_EQ(test::ReadBytes(p.Out("start")), Utf8ToCp1251("/глава\n/forest/a.png\n Начало"));
    EXPECT_EQ(test::ReadBytes(p.Out("глава")), Utf8ToCp1251("/$$$END$$$\n/\n`Да?"));
    EXPECT_EQ(test::ReadBytes(p.Out("road/end")), "$$$END$$$\n/forest/a.png\n ");
    EXPECT_EQ(test::ReadBytes(p.Out("forest/a.png")), "forest picture");
    EXPECT_EQ(test::ReadBytes(p.Out("bg.mid")), "music");
    EXPECT_EQ(test::ReadBytes(p.Out("META-INF/manifest.mf")), ManifestText("Book"));
    EXPECT_EQ(test::ReadBytes(p.Out("Book.jad")),
              JadText("Book", fs::file_size(p.Out("Book.jar"))));
    EXPECT_FALSE(fs::exists(p.Out("Book.zip")));

    const auto kept = test::TemplateEntries();
    EXPECT_EQ(p.Jar(), (std::vector<ZipEntry>{
                           {"META-INF/MANIFEST.MF", ManifestText("Book")},  // ours, first, single
                           kept[1],
                           kept[2],
                           {"book.txt", test::ReadBytes(p.Out("book.txt"))},
                           {"bg.mid", "music"},
                           {"start", test::ReadBytes(p.Out("start"))},
                           {"forest/a.png", "forest picture"},  // shared by two chapters, once
                           {"глава", test::ReadBytes(p.Out("глава"))},
                           {"road/end", test::ReadBytes(p.Out("road/end"))},
                       }));
    for (const auto& h : test::ReadLocalHeaders(p.Out("Book.jar"))) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(h.flags & 0x0008, 0u);
        EXPECT_TRUE(h.sizesInHeader);
        EXPECT_FALSE(h.zip64);
    }
}

TEST(PackagingRun, DoesNothingWithoutACleanBook) {
    const struct {
        const char* name;
        std::string chapters;
    } cases[] = {
        {"load failed (bad link)", Chapter("a", "Text", "", "nowhere")},
        {"no chapters", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Package p;
        p.Load(c.chapters);
        EXPECT_FALSE(p.Run());
        EXPECT_TRUE(p.view.messages.empty());
        EXPECT_TRUE(p.view.status.empty());
        EXPECT_EQ(p.view.positions, std::vector<int>{0});
        EXPECT_FALSE(fs::exists(p.dir.File("out")));
    }
}

// The .jad a phone reads first must describe the .jar beside it: a run
// that fails on the way leaves the previous package as it was, and no
// part of the new one.
TEST(PackagingRun, AFailedRunLeavesThePreviousPackageWhole) {
    Package p;
    p.Load(Chapter("start", "Text", "", "$$$END$$$", "Начало"));
    ASSERT_TRUE(p.Run());
    const std::string jar = test::ReadBytes(p.Out("Book.jar"));
    const std::string jad = test::ReadBytes(p.Out("Book.jad"));
    p.Load(Chapter("start", "Text", "", "$$$END$$$", "Другое начало") +
           Chapter("end", "Text", "", "$$$END$$$"));
    fs::create_directories(p.Out("end/in-the-way"));

    EXPECT_FALSE(p.Run());
    EXPECT_EQ(test::ReadBytes(p.Out("Book.jar")), jar);
    EXPECT_EQ(test::ReadBytes(p.Out("Book.jad")), jad);
    EXPECT_EQ(test::ReadBytes(p.Out("start")), Utf8ToCp1251("$$$END$$$\n/\n Начало"));
    EXPECT_FALSE(fs::exists(p.dir.File("out/.Book.staging")));
}

// A book opened with its broken links, to mend them in the tool: each
// link is reported as loading reports it, and nothing is written.
TEST(PackagingRun, RefusesABookOpenedWithBrokenLinks) {
    Package p;
    const std::string path = p.dir.File("story/book.xml");
    test::WriteBytes(
        path, test::Cp1251Xml("<book><project name=\"Book\" dir=\"" + p.dir.File("out") + "\"/>" +
                              Chapter("a", "Text", "", "towr") +
                              Chapter("b", "Text", "", "$$$END$$$") + "</book>"));
    test::RecordingView loading;
    ProjectLoader loader(*p.book, loading);
    loader.KeepBrokenLinks();
    loader.LoadProject(path);
    ASSERT_EQ(p.book->TagCount, 2);

    EXPECT_FALSE(p.Run());
    EXPECT_EQ(p.view.messages, Lines{"Error: Link to unknown tag!!!(id='/a',next='/towr')"});
    EXPECT_FALSE(fs::exists(p.dir.File("out")));
}

TEST(PackagingRun, MusicOfThisRunOnly) {
    const struct {
        const char* bgmusic;
        const char* written;  // "" for none
    } cases[] = {
        {"theme.midi", "bg.mid"},  // ".mid" anywhere
        {"theme.MID", "bg.wav"},   // letter case counts
        {"missing.mid", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bgmusic);
        Package p;
        test::WriteBytes(p.dir.File("story/theme.MID"), "music");
        // Both names left over from an earlier run.
        fs::create_directories(p.dir.File("out/Book"));
        test::WriteBytes(p.Out("bg.mid"), "stale");
        test::WriteBytes(p.Out("bg.wav"), "stale");
        p.Load(Chapter("a", "Text", "", "$$$END$$$"), c.bgmusic);
        ASSERT_TRUE(p.Run());

        Lines music;
        for (const ZipEntry& e : p.Jar()) {
            if (e.name.rfind("bg.", 0) != 0) continue;
            music.push_back(e.name);
            EXPECT_EQ(e.data, "music");
        }
        EXPECT_EQ(music, *c.written ? Lines{c.written} : Lines{});
    }
}

// A picture or the music that cannot be read is left out and reported;
// the run still completes.  A copy an earlier run left in the package is
// not taken in its place: the package holds what the book names now.
TEST(PackagingRun, FilesThatCannotBeReadAreLeftOutAndReported) {
    Package p;
    fs::create_directories(p.dir.File("out/Book"));
    test::WriteBytes(p.Out("earlier.png"), "earlier copy");
    p.Load(Chapter("missing", "Text", "nowhere.png", "none") +
               Chapter("none", "Text", "", "earlier") +
               Chapter("earlier", "Text", "earlier.png", "$$$END$$$"),
           "gone.mid");
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(p.view.messages, kCompleted);
    const std::string noFile = " can't be read (No such file or directory): the package leaves it out";
    EXPECT_EQ(p.view.warnings, (Lines{p.dir.File("story/gone.mid") + ": Music" + noFile,
                                      p.dir.File("story/pics/nowhere.png") + ": Picture" + noFile,
                                      p.dir.File("story/pics/earlier.png") + ": Picture" + noFile}));
    EXPECT_EQ(test::Names(p.Jar()), (Lines{"META-INF/MANIFEST.MF", "hello/MainMidlet.class",
                                           "icon.png", "book.txt", "missing", "none", "earlier"}));
    EXPECT_FALSE(fs::exists(p.Out("nowhere.png")));
}

TEST(PackagingRun, ASecondRunReplacesEverything) {
    Package p;
    p.Load(Chapter("a", "Text", "forest/a.png", "$$$END$$$", "first"));
    ASSERT_TRUE(p.Run());
    p.book->Tags[1].Text = std::string(5000, 'x');  // a bigger archive this time
    test::WriteBytes(p.dir.File("story/pics/forest/a.png"), "new picture");
    ASSERT_TRUE(p.Run());

    const auto jar = p.Jar();
    EXPECT_EQ(test::Names(jar), (Lines{"META-INF/MANIFEST.MF", "hello/MainMidlet.class", "icon.png",
                                       "book.txt", "bg.mid", "a", "forest/a.png"}));
    EXPECT_EQ(jar[5].data, "$$$END$$$\n/forest/a.png\n " + std::string(5000, 'x'));
    EXPECT_EQ(jar[6].data, "new picture");
    EXPECT_EQ(test::ReadBytes(p.Out("Book.jad")),
              JadText("Book", fs::file_size(p.Out("Book.jar"))));
}

TEST(PackagingRun, FailuresEndWithAnErrorBox) {
    const struct {
        const char* name;
        std::function<void(Package&)> arrange;
        Lines messages;
        Lines status;
    } cases[] = {
        {"a folder that cannot be created",
         [](Package& p) {
             test::WriteBytes(p.dir.File("out"), "a file where the folder should be");
             p.Load(Chapter("a", "Text", "", "$$$END$$$"));
         },
         {"Error: Access error!"},
         {"Access error!"}},
        {"a chapter file that cannot be written",
         [](Package& p) {
             p.Load(Chapter("a", "Text", "", "$$$END$$$"));
             fs::create_directories(p.Out("a"));  // a folder where the file goes
         },
         {"Error: Access error!"},
         {"All directories created...", "Access error!"}},
        {"no template beside the tool",
         [](Package& p) {
             fs::remove(p.dir.File("tool/quillet.jar"));
             p.Load(Chapter("a", "Text", "", "$$$END$$$"));
         },
         {"Error: Can't find quillet.jar in folder 'TOOL'!"},
         {"Can't find quillet.jar in folder 'TOOL'!"}},
        {"a template that is no archive",
         [](Package& p) {
             test::WriteBytes(p.dir.File("tool/quillet.jar"), "not a zip");
             p.Load(Chapter("a", "Text", "", "$$$END$$$"));
         },
         {"Error: Access error!"},
         {"Access error!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Package p;
        c.arrange(p);
        EXPECT_FALSE(p.Run());
        auto withTool = [&p](Lines lines) {
            for (std::string& m : lines) {
                size_t at = m.find("TOOL");
                if (at != std::string::npos) m.replace(at, 4, p.dir.File("tool"));
            }
            return lines;
        };
        EXPECT_EQ(p.view.messages, withTool(c.messages));
        EXPECT_EQ(p.view.status, withTool(c.status));
        ASSERT_EQ(p.view.details.size(), 1u);
        EXPECT_NE(p.view.details[0], "");  // the reason behind the box
        EXPECT_FALSE(fs::exists(p.Out("Book.jar")));
        EXPECT_FALSE(fs::exists(p.Out("Book.jad")));
    }
}

TEST(PackagingRun, PathsLeadingOutsideStopTheRunBeforeAnythingIsWritten) {
    const struct {
        std::string chapters;
        const char* message;
    } cases[] = {
        {Chapter("a", "Text", "", "$$$END$$$") + Chapter("..\\evil", "Text", "", "$$$END$$$"),
         "Error: Chapter path leads outside the project folder!(id='/../evil')"},
        {Chapter("a/../../evil", "Text", "", "$$$END$$$"),
         "Error: Chapter path leads outside the project folder!(id='/a/../../evil')"},
        {Chapter("C:\\evil", "Text", "", "$$$END$$$"),
         "Error: Chapter path leads outside the project folder!(id='/C:/evil')"},
        {Chapter("\\evil", "Text", "", "$$$END$$$"),
         "Error: Chapter path leads outside the project folder!(id='//evil')"},
        {Chapter("глава", "Text", "..\\..\\secret.png", "$$$END$$$"),
         "Error: Chapter picture leads outside the picture "
         "folder!(id='/глава',splash='/../../secret.png')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Package p;
        p.Load(c.chapters);
        ASSERT_FALSE(p.book->ErrorFlag);
        EXPECT_FALSE(p.Run());
        EXPECT_EQ(p.view.messages, Lines{c.message});
        EXPECT_EQ(p.view.status, Lines{c.message + 7});  // without "Error: "
        EXPECT_FALSE(fs::exists(p.dir.File("out")));
    }
}

}  // namespace
}  // namespace xq
