// The package is replaced in one step: a run stopped at any moment leaves
// the previous package or the new one whole, and what a stopped run left
// is cleared by the next one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "PackagerTestSupport.h"
#include "packager/PackagingRun.h"
#include "project/Loader.h"

extern char** environ;

namespace xq {
namespace {

namespace fs = std::filesystem;

std::string Chapters(int count, const std::string& text) {
    std::string chapters;
    for (int i = 0; i < count; ++i)
        chapters +=
            "<chapter id=\"part" + std::to_string(i / 100) + "/c" + std::to_string(i) +
            "\" type=\"Text\" splash=\"\" next=\"" +
            (i + 1 < count ? "part" + std::to_string((i + 1) / 100) + "/c" + std::to_string(i + 1)
                           : std::string("$$$END$$$")) +
            "\">" + text + " " + std::to_string(i) + "</chapter>";
    return chapters;
}

std::string Book(const std::string& chapters) {
    return test::Cp1251Xml(
        "<book><project name=\"Book\" dir=\"out\" splashdir=\"\" bgmusic=\"\"/>" + chapters +
        "</book>");
}

// The size the .jad gives for the .jar.
std::uint64_t JarSizeIn(const std::string& jad) {
    const std::string key = "MIDlet-Jar-Size: ";
    const size_t at = jad.find(key);
    return at == std::string::npos ? 0 : std::stoull(jad.substr(at + key.size()));
}

std::string EntryOf(const std::vector<test::ZipEntry>& entries, const std::string& name) {
    for (const test::ZipEntry& e : entries)
        if (e.name == name) return e.data;
    return "<none>";
}

pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Two books sharing one package folder, packed in turns and killed at
// random moments: every time, the .jad describes the .jar beside it, the
// folder's files are those of the same package as the .jar, and the books
// are as they were.
TEST(PackageSwap, AKilledRunLeavesOnePackageWhole) {
    test::TempDir dir;
    fs::create_directories(dir.File("bin"));
    fs::create_directories(dir.File("story"));
    const std::string tool = dir.File("bin/xml2quillet-cli");
    fs::copy_file(XQ_CLI, tool);
    test::WriteTemplateJar(dir.File("bin/quillet.jar"), test::TemplateEntries());
    const std::string books[] = {Book(Chapters(1500, "Первая книга")),
                                 Book(Chapters(1200, "Вторая книга, длиннее первой"))};
    const std::string files[] = {dir.File("story/a.xml"), dir.File("story/b.xml")};
    for (int i = 0; i < 2; ++i) test::WriteBytes(files[i], books[i]);
    const std::string package = dir.File("story/out/Book");

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Spawn({tool, "pack", files[0]})), 0);
    const auto whole = std::chrono::steady_clock::now() - start;

    std::mt19937 random(2026);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 5 / 4);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = Spawn({tool, "pack", files[(round + 1) % 2]});
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);

        const std::string jar = package + "/Book.jar";
        ASSERT_TRUE(fs::exists(jar));
        EXPECT_EQ(JarSizeIn(test::ReadBytes(package + "/Book.jad")), fs::file_size(jar));
        const std::vector<test::ZipEntry> entries = test::ReadJar(jar);
        EXPECT_EQ(EntryOf(entries, "book.txt"), test::ReadBytes(package + "/book.txt"));
        EXPECT_EQ(EntryOf(entries, "part0/c1"), test::ReadBytes(package + "/part0/c1"));
        for (int i = 0; i < 2; ++i) EXPECT_EQ(test::ReadBytes(files[i]), books[i]);
    }

    // The next run clears what the stopped ones left.
    ASSERT_EQ(Wait(Spawn({tool, "pack", files[1]})), 0);
    EXPECT_EQ(test::ReadBytes(package + "/part0/c1"),
              Utf8ToCp1251("/part0/c2\n/\n Вторая книга, длиннее первой 1"));
    EXPECT_FALSE(fs::exists(dir.File("story/out/.Book.staging")));
    EXPECT_FALSE(fs::exists(dir.File("story/out/.Book.previous")));
}

// A book with its package folder, a folder of precious files outside it,
// and the tool's template.
struct Swapped {
    test::TempDir dir;
    std::unique_ptr<TBook> book = std::make_unique<TBook>();
    test::RecordingView view;
    std::string package = dir.File("story/out/Book");

    Swapped() {
        fs::create_directories(dir.File("tool"));
        fs::create_directories(dir.File("precious"));
        test::WriteTemplateJar(dir.File("tool/quillet.jar"), test::TemplateEntries());
        test::WriteBytes(dir.File("precious/file"), "precious");
    }
    void Load(const std::string& chapters) {
        fs::create_directories(dir.File("story"));
        test::WriteBytes(dir.File("story/book.xml"), Book(chapters));
        test::RecordingView loading;
        LoadProject(*book, loading, dir.File("story/book.xml"));
    }
    bool Run() { return RunPackaging(*book, view, PackagingOptions{dir.File("tool")}); }
};

// What the run does not write stays in the package folder: the author's
// own files, and those of chapters no longer in the book.
TEST(PackageSwap, FilesTheRunDoesNotWriteStay) {
    Swapped s;
    s.Load(Chapters(3, "text"));
    ASSERT_TRUE(s.Run());
    test::WriteBytes(s.package + "/notes.txt", "the author's notes");
    fs::create_directories(s.package + "/drafts/old");
    test::WriteBytes(s.package + "/drafts/old/one.txt", "a draft");
    test::WriteBytes(s.package + "/part0/mine.txt", "beside the chapters");
    fs::create_symlink(s.dir.File("precious/file"), s.package + "/to-precious");

    s.Load(Chapters(2, "new text"));
    ASSERT_TRUE(s.Run()) << s.view.messages.back();
    EXPECT_EQ(test::ReadBytes(s.package + "/notes.txt"), "the author's notes");
    EXPECT_EQ(test::ReadBytes(s.package + "/drafts/old/one.txt"), "a draft");
    EXPECT_EQ(test::ReadBytes(s.package + "/part0/mine.txt"), "beside the chapters");
    EXPECT_EQ(fs::read_symlink(s.package + "/to-precious"), s.dir.File("precious/file"));
    EXPECT_TRUE(fs::exists(s.package + "/part0/c2"));  // as writing over the old package left it
    EXPECT_EQ(test::ReadBytes(s.package + "/part0/c0"), Utf8ToCp1251("/part0/c1\n/\n new text 0"));
    EXPECT_EQ(test::ReadBytes(s.dir.File("precious/file")), "precious");
}

// What a stopped run left: a staging folder holding links that lead out
// (removed without following them), and the old package set aside where
// the file system cannot swap (put back, its files kept).
TEST(PackageSwap, LeftoversOfAStoppedRunAreCleared) {
    Swapped s;
    s.Load(Chapters(2, "text"));
    ASSERT_TRUE(s.Run());
    test::WriteBytes(s.package + "/notes.txt", "the author's notes");
    const std::string staging = s.dir.File("story/out/.Book.staging");
    fs::create_directories(staging + "/part0");
    test::WriteBytes(staging + "/part0/c0", "half");
    fs::create_directory_symlink(s.dir.File("precious"), staging + "/folder-link");
    fs::create_symlink(s.dir.File("precious/file"), staging + "/file-link");
    fs::rename(s.package, s.dir.File("story/out/.Book.previous"));

    s.Load(Chapters(2, "again"));
    ASSERT_TRUE(s.Run()) << s.view.messages.back();
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(s.dir.File("story/out/.Book.previous")));
    EXPECT_EQ(test::ReadBytes(s.package + "/notes.txt"), "the author's notes");
    EXPECT_EQ(test::ReadBytes(s.package + "/part0/c0"), Utf8ToCp1251("/part0/c1\n/\n again 0"));
    EXPECT_EQ(test::ReadBytes(s.dir.File("precious/file")), "precious");
    EXPECT_EQ(fs::directory_iterator(s.dir.File("precious"))->path().filename(), "file");
}

}  // namespace
}  // namespace xq
