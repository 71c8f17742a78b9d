// Books and package folders set up to make the packaging run write where
// it must not: every case states the messages shown and that nothing
// outside the package folder changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "PackagerTestSupport.h"
#include "packager/PackagingRun.h"
#include "project/Loader.h"

namespace xq {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Every file, folder and link below root except those inside `skip`, with
// what it holds: the bytes of a file, the target of a link.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::string& skip) {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string path = it->path().string();
        if (path == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            seen[path] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            seen[path] = test::ReadBytes(path);
        else
            seen[path] = it->is_directory() ? "<folder>" : "<other>";
    }
    return seen;
}

// A tool folder with the template, a story folder with the project file,
// a picture and music, and a folder of precious files outside everything.
struct Hostile {
    test::TempDir dir;
    std::unique_ptr<TBook> book = std::make_unique<TBook>();
    test::RecordingView view;
    std::string name = "Book";
    std::string package = dir.File("out/Book");
    std::string projectFile = dir.File("story/book.xml");

    Hostile() {
        fs::create_directories(dir.File("tool"));
        fs::create_directories(dir.File("story/pics"));
        fs::create_directories(dir.File("precious/folder"));
        fs::create_directories(package);
        test::WriteTemplateJar(dir.File("tool/quillet.jar"), test::TemplateEntries());
        test::WriteBytes(dir.File("story/pics/a.png"), "picture");
        test::WriteBytes(dir.File("story/theme.mid"), "music");
        test::WriteBytes(dir.File("precious/file"), "precious");
    }

    void Load(const std::string& project, const std::string& chapters) {
        test::WriteBytes(projectFile, test::Cp1251Xml("<book>" + project + chapters + "</book>"));
        test::RecordingView loading;
        LoadProject(*book, loading, projectFile);
        ASSERT_FALSE(book->ErrorFlag) << loading.messages.front();
    }
    // The usual settings: package in out/Book, pictures in story/pics.
    void Load(const std::string& chapters) {
        Load("<project name=\"Book\" dir=\"" + dir.File("out") +
                 "\" splashdir=\"pics\" bgmusic=\"theme.mid\"/>",
             chapters);
    }

    bool Run() { return RunPackaging(*book, view, PackagingOptions{dir.File("tool"), true}); }
};

std::string Chapter(const std::string& id, const std::string& splash = "") {
    return "<chapter id=\"" + id + "\" type=\"Text\" splash=\"" + splash +
           "\" next=\"$$$END$$$\">text</chapter>";
}

const Lines kCompleted = {"Information: Project completed!"};

// A link at the name of each kind of file the run writes: followed, it
// would overwrite a file anywhere on the disk or create one there.
TEST(HostilePackaging, LinksInThePackageAreReplacedNeverFollowed) {
    const char* targets[] = {"start",    "book.txt", "META-INF/manifest.mf",
                             "a.png",    "bg.mid",   "Book.zip",
                             "Book.jar", "Book.jad"};
    const struct {
        const char* kind;
        std::function<void(Hostile&, const std::string&)> plant;
    } links[] = {
        {"file link",
         [](Hostile& h, const std::string& at) {
             fs::create_symlink(h.dir.File("precious/file"), at);
         }},
        {"dangling link",
         [](Hostile& h, const std::string& at) {
             fs::create_symlink(h.dir.File("precious/new"), at);
         }},
        {"hard link",
         [](Hostile& h, const std::string& at) {
             fs::create_hard_link(h.dir.File("precious/file"), at);
         }},
    };
    for (const auto& link : links) {
        for (const char* target : targets) {
            SCOPED_TRACE(std::string(link.kind) + " at " + target);
            Hostile h;
            h.Load(Chapter("start", "a.png"));
            fs::create_directories(h.package + "/META-INF");
            link.plant(h, h.package + "/" + target);
            const auto before = Snapshot(h.dir.Path(), h.package);

            ASSERT_TRUE(h.Run());
            EXPECT_EQ(h.view.messages, kCompleted);
            EXPECT_EQ(Snapshot(h.dir.Path(), h.package), before);
            EXPECT_FALSE(fs::is_symlink(h.package + "/" + target));
            EXPECT_EQ(test::Names(test::ReadJar(h.package + "/Book.jar")).size(), 7u);
        }
    }
}

// A folder of the package that is a link would take the files written
// into it anywhere on the disk: the run stops with the reason instead.
TEST(HostilePackaging, AFolderLinkInThePackageStopsTheRun) {
    Hostile h;
    fs::create_directories(h.dir.File("story/pics/forest"));
    test::WriteBytes(h.dir.File("story/pics/forest/a.png"), "picture");
    h.Load(Chapter("road/start", "forest/a.png"));
    fs::create_directory_symlink(h.dir.File("precious/folder"), h.package + "/forest");
    const auto before = Snapshot(h.dir.Path(), h.package);
    EXPECT_FALSE(h.Run());
    EXPECT_EQ(h.view.messages, Lines{"Error: Access error!"});
    EXPECT_EQ(h.view.details,
              Lines{h.package +
                    "/forest: The folder is a link; the package is never written through one"});
    EXPECT_EQ(Snapshot(h.dir.Path(), h.package), before);
    EXPECT_FALSE(fs::exists(h.package + "/road"));  // refused before any folder was made
}

// Refused before anything is written; the box names what is wrong.
TEST(HostilePackaging, RefusedBooksWriteNothing) {
    const struct {
        const char* name;
        std::string project;
        std::string chapters;
        std::string message;
    } cases[] = {
        {"name ..", "<project name=\"..\" dir=\"out\"/>", Chapter("book.xml"),
         "Error: Project name is not valid!(name='..')"},
        {"name ../x", "<project name=\"../x\" dir=\"out\"/>", Chapter("a"),
         "Error: Project name is not valid!(name='../x')"},
        {"name a/b", "<project name=\"a/b\" dir=\"out\"/>", Chapter("a"),
         "Error: Project name is not valid!(name='a/b')"},
        {"name with CR LF", "<project name=\"x&#13;&#10;MIDlet-2: y\" dir=\"out\"/>", Chapter("a"),
         "Error: Project name is not valid!(name='x\r\nMIDlet-2: y')"},
        {"empty name", "<project name=\"\" dir=\"out\"/>", Chapter("a"),
         "Error: Project name is not valid!(name='')"},
        {"a dir with a character Windows-1251 lacks", "<project name=\"Book\" dir=\"out-café\"/>",
         Chapter("a"), "Error: Project setting can't be a file name!(dir='out-caf?')"},
        {"an id with a character Windows-1251 lacks", "<project name=\"Book\" dir=\"out\"/>",
         Chapter("a") + Chapter("ça"), "Error: Chapter id can't be a file name!(id='/?a')"},
        {"an id with a line break (the index is one id per line)",
         "<project name=\"Book\" dir=\"out\"/>", Chapter("a&#10;b"),
         "Error: Chapter id can't be a file name!(id='/a\nb')"},
        {"a picture folder Windows-1251 lacks",
         "<project name=\"Book\" dir=\"out\" splashdir=\"bilder-é\"/>", Chapter("a", "x.png"),
         "Error: Project setting can't be a file name!(splashdir='bilder-?')"},
        {"a package folder that is the picture folder would put chapters among its files",
         "<project name=\"pics\" dir=\".\" splashdir=\"pics\"/>", Chapter("draft.txt"),
         "Error: The package folder STORY/pics is the picture folder!"},
        {"a package folder that holds the picture folder",
         "<project name=\"Book\" dir=\".\" splashdir=\"Book/pics\"/>", Chapter("a"),
         "Error: The package folder STORY/Book holds the picture folder!"},
        {"a package folder inside the picture folder",
         "<project name=\"Book\" dir=\"pics\" splashdir=\"pics\"/>", Chapter("a"),
         "Error: The package folder STORY/pics/Book lies inside the picture folder!"},
        {"a package folder that is the music's folder",
         "<project name=\"tunes\" dir=\".\" bgmusic=\"tunes/theme.mid\"/>", Chapter("a"),
         "Error: The package folder STORY/tunes is the music's folder!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hostile h;
        h.Load(c.project, c.chapters);
        const auto before = Snapshot(h.dir.Path(), "");
        EXPECT_FALSE(h.Run());
        std::string message = c.message;
        if (const size_t at = message.find("STORY"); at != std::string::npos)
            message.replace(at, 5, h.dir.File("story"));
        EXPECT_EQ(h.view.messages, Lines{message});
        EXPECT_EQ(Snapshot(h.dir.Path(), ""), before);
    }
}

// Two files of the package under one name: the phone would find only one.
// Names are exact, so letter case makes two names.
TEST(HostilePackaging, NamesTwoFilesWouldShare) {
    const struct {
        const char* name;
        std::string chapters;
        const char* message;  // "" when the run completes
    } cases[] = {
        {"Intro and intro are two chapters", Chapter("Intro") + Chapter("intro"), ""},
        {"the index", Chapter("a") + Chapter("book.txt"),
         "Two files of the package have the same name!(the chapter index, id='/book.txt')"},
        {"the reader's manifest", Chapter("META-INF/MANIFEST.MF"),
         "Two files of the package have the same name!(the reader's META-INF/MANIFEST.MF, "
         "id='/META-INF/MANIFEST.MF')"},
        {"anything under META-INF", Chapter("META-INF/INDEX.LIST"),
         "Two files of the package have the same name!(the manifest, id='/META-INF/INDEX.LIST')"},
        {"the reader's icon", Chapter("a", "icon.png"),
         "Two files of the package have the same name!(the reader's icon.png, splash='/icon.png')"},
        {"a class of the reader", Chapter("hello/MainMidlet.class"),
         "Two files of the package have the same name!(the reader's hello/MainMidlet.class, "
         "id='/hello/MainMidlet.class')"},
        {"the music", Chapter("bg.wav"),
         "Two files of the package have the same name!(the music, id='/bg.wav')"},
        {"the package's own archive", Chapter("Book.jar"),
         "Two files of the package have the same name!(the package's Book.jar, id='/Book.jar')"},
        {"a chapter and a picture", Chapter("a.png") + Chapter("b", "a.png"),
         "Two files of the package have the same name!(id='/a.png', splash='/a.png')"},
        {"two ids that name one file", Chapter("a//b") + Chapter("a/b"),
         "Two files of the package have the same name!(id='/a//b', id='/a/b')"},
        // "./x" is the file "x": two writers of one file, or the index overwritten.
        {"the index through ./", Chapter("a") + Chapter("./book.txt"),
         "Two files of the package have the same name!(the chapter index, id='/./book.txt')"},
        {"a chapter and its ./ twin", Chapter("c1") + Chapter("./c1"),
         "Two files of the package have the same name!(id='/c1', id='/./c1')"},
        {"a picture and its ./ twin", Chapter("a", "p.png") + Chapter("b", "./p.png"),
         "Two files of the package have the same name!(splash='/p.png', splash='/./p.png')"},
        {"a chapter named ./ alone", Chapter("x/."), "Chapter id names no file!(id='/x/.')"},
        {"a file that is also a folder", Chapter("road") + Chapter("road/fork"),
         "A file of the package would also be a folder!(id='/road', id='/road/fork')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hostile h;
        h.Load(c.chapters);
        const bool completes = *c.message == '\0';
        EXPECT_EQ(h.Run(), completes);
        EXPECT_EQ(h.view.messages,
                  completes ? kCompleted : Lines{std::string("Error: ") + c.message});
        if (!completes) {
            EXPECT_TRUE(fs::is_empty(h.package));  // refused before anything was written
        } else {
            const auto names = test::Names(test::ReadJar(h.package + "/Book.jar"));
            EXPECT_EQ(std::count(names.begin(), names.end(), "Intro"), 1);
            EXPECT_EQ(std::count(names.begin(), names.end(), "intro"), 1);
        }
    }
}

// A picture or the music that is no regular file is never read: a FIFO
// would hang the run, a device never end.
TEST(HostilePackaging, OnlyRegularFilesAreCopied) {
    Hostile h;
    ::mkfifo(h.dir.File("story/pics/fifo.png").c_str(), 0600);
    test::WriteBytes(h.dir.File("story/pics/huge.png"), "");
    fs::resize_file(h.dir.File("story/pics/huge.png"), (16u << 20) + 1);  // sparse
    h.Load("<project name=\"Book\" dir=\"" + h.dir.File("out") +
               "\" splashdir=\"pics\" bgmusic=\"/dev/zero\"/>",
           Chapter("a", "fifo.png") + Chapter("b", "huge.png") + Chapter("c", "a.png"));
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.view.messages, kCompleted);
    EXPECT_EQ(
        h.view.warnings,
        (Lines{"/dev/zero: Music can't be read (not a regular file: character device): the "
               "package leaves it out",
               h.dir.File("story/pics/fifo.png") +
                   ": Picture can't be read (not a regular file: FIFO): the package leaves it out",
               h.dir.File("story/pics/huge.png") +
                   ": Picture is larger than 16 MiB: the package leaves it out"}));
    EXPECT_EQ(test::Names(test::ReadJar(h.package + "/Book.jar")),
              (Lines{"META-INF/MANIFEST.MF", "hello/MainMidlet.class", "icon.png", "book.txt", "a",
                     "b", "c", "a.png"}));
}

// A picture that is a link to a private file outside the book's folder, or
// one the check cannot decode, is left out and told, unless the author
// agreed to files from outside.
TEST(HostilePackaging, PicturesFromOutsideTheBookStayPrivate) {
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "not agreed");
        Hostile h;
        fs::create_symlink(h.dir.File("precious/file"), h.dir.File("story/pics/key.png"));
        test::WriteBytes(h.dir.File("story/pics/zero.png"), test::PngBytes(0, 16));
        h.Load("<project name=\"Book\" dir=\"out\" splashdir=\"pics\"/>",
               Chapter("a", "key.png") + Chapter("b", "zero.png") + Chapter("c", "a.png"));
        ASSERT_TRUE(RunPackaging(*h.book, h.view, PackagingOptions{h.dir.File("tool"), agreed}));
        const std::string zero = h.dir.File("story/pics/zero.png") +
                                 ": Picture can't be decoded (IHDR gives an impossible size 0x16)";
        const std::string key =
            h.dir.File("story/pics/key.png") + ": Picture is taken from outside the book's folder";
        EXPECT_EQ(h.view.warnings, agreed ? Lines{zero} : (Lines{key, zero}));
        Lines names = {"META-INF/MANIFEST.MF", "hello/MainMidlet.class", "icon.png", "book.txt",
                       "a"};
        if (agreed) names.push_back("key.png");
        names.insert(names.end(), {"b", "c", "a.png"});
        EXPECT_EQ(test::Names(test::ReadJar(h.dir.File("story/out/Book/Book.jar"))), names);
        EXPECT_EQ(fs::exists(h.dir.File("story/out/Book/key.png")), agreed);
    }
}

// The package folder may hold the project file or be reached through a
// link: the run never writes over a file of the book.  (One that is the
// picture folder is refused: see RefusedBooksWriteNothing.)
TEST(HostilePackaging, FilesOfTheBookAreNeverOverwritten) {
    {
        SCOPED_TRACE("the package folder is the book's own folder");
        Hostile h;
        h.Load("<project name=\"story\" dir=\"..\"/>", Chapter("book.xml"));
        const auto before = Snapshot(h.dir.Path(), "");
        EXPECT_FALSE(h.Run());
        const std::string reason = "The package folder " + h.dir.File("story") + " holds the book itself";
        EXPECT_EQ(h.view.messages, Lines{"Error: " + reason + "!"});
        EXPECT_EQ(h.view.details, Lines{reason});
        EXPECT_EQ(Snapshot(h.dir.Path(), ""), before);
    }
    {
        SCOPED_TRACE("a link standing as the package folder leads to the book's folder");
        Hostile h;
        h.Load(Chapter("a", "a.png"));
        fs::remove_all(h.package);
        fs::create_directory_symlink(h.dir.File("story"), h.package);
        const auto book = Snapshot(h.dir.File("story"), "");
        ASSERT_TRUE(h.Run());
        EXPECT_EQ(h.view.messages, kCompleted);
        // The link is replaced by the package, never written through.
        EXPECT_FALSE(fs::is_symlink(h.package));
        EXPECT_TRUE(fs::exists(h.package + "/Book.jad"));
        EXPECT_EQ(Snapshot(h.dir.File("story"), ""), book);
        EXPECT_FALSE(fs::exists(h.dir.File(".story.staging")));
    }
}

// An interrupted run leaves its temporary archive and the archive
// writer's temporary file; the next run clears them.
TEST(HostilePackaging, LeftoversOfAnInterruptedRunAreRemoved) {
    Hostile h;
    h.Load(Chapter("a"));
    test::WriteBytes(h.package + "/Book.zip", "half an archive");
    test::WriteBytes(h.package + "/Book.zip.Ab12Cd", "libzip's temporary file");
    test::WriteBytes(h.package + "/Book.zip.notes", "the author's own file");
    ASSERT_TRUE(h.Run());
    EXPECT_FALSE(fs::exists(h.package + "/Book.zip"));
    EXPECT_FALSE(fs::exists(h.package + "/Book.zip.Ab12Cd"));
    EXPECT_TRUE(fs::exists(h.package + "/Book.zip.notes"));
}

}  // namespace
}  // namespace xq
