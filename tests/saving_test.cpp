#include "project/Saving.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "project/Loader.h"

namespace xq {
namespace {

using Lines = std::vector<std::string>;

TEST(SavePath, XmlChoiceAddsXmlWhereItIsMissing) {
    const std::pair<SaveChoice, const char*> cases[] = {
        {{"book", 1}, "book.xml"},
        {{"book.xml", 1}, "book.xml"},
        {{"book.XML", 1}, "book.XML"},  // in any letter case
        {{"book.Xml", 1}, "book.Xml"},
        {{"book.xml.xml", 1}, "book.xml.xml"},
        {{"book.xmlx", 1}, "book.xmlx.xml"},
        {{"bookxml", 1}, "bookxml.xml"},
        {{"book.txt", 1}, "book.txt.xml"},
        {{"/a.xml/book", 1}, "/a.xml/book.xml"},  // the folder's name does not count
        {{"xml", 1}, "xml.xml"},
        {{".xml", 1}, ".xml"},
        {{"book", 2}, "book"},
        {{"book", 3}, "book"},
    };
    for (const auto& [choice, path] : cases)
        EXPECT_EQ(PathForChoice(choice), path) << choice.FileName << " " << choice.FilterIndex;
}

class SavingTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.File("book.xml");
        test::WriteBytes(path_, test::Cp1251Xml("<book><chapter id=\"a\" type=\"None\" splash=\"\" "
                                                "next=\"$$$END$$$\">Текст</chapter></book>"));
    }
    void Load() {
        LoadProject(*book_, view_, path_);
        view_.messages.clear();
    }
    // A save dialog answered with the given choice; counts how often it was asked.
    ChooseSaveFile Answer(std::optional<SaveChoice> choice) {
        return [this, choice] {
            ++asked_;
            return choice;
        };
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<TBook> book_ = std::make_unique<TBook>();
    test::RecordingView view_;
    int asked_ = 0;
};

TEST_F(SavingTest, SaveAfterOpenWritesTheOpenedFileWithoutAsking) {
    Load();
    SaveProject(*book_, view_, Answer(std::nullopt));
    EXPECT_EQ(asked_, 0);
    EXPECT_EQ(test::ReadBytes(path_).substr(0, 2), "\xFF\xFE");  // the saved form is UTF-16
    Load();
    EXPECT_EQ(book_->TagCount, 1);
}

TEST_F(SavingTest, SaveWithoutPathAsksAndCancelChangesNothing) {
    SaveProject(*book_, view_, Answer(std::nullopt));
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(book_->ProjectFilePath, "");
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(SavingTest, SaveAsMakesTheNewPathCurrent) {
    Load();
    SaveProjectAs(*book_, view_, Answer(SaveChoice{dir_.File("copy"), 1}));
    EXPECT_EQ(book_->ProjectFilePath, dir_.File("copy.xml"));
    std::string saved = test::ReadBytes(dir_.File("copy.xml"));
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");

    // Save then writes to the path Save as chose, ".xml" included.
    test::WriteBytes(dir_.File("copy.xml"), "stale");
    SaveProject(*book_, view_, Answer(std::nullopt));
    EXPECT_EQ(test::ReadBytes(dir_.File("copy.xml")), saved);
    EXPECT_EQ(asked_, 1);
}

// Writing a file that would not load is worse than saying so.
TEST_F(SavingTest, NoDocumentIsReportedAndNothingWritten) {
    SaveProjectAs(*book_, view_, Answer(SaveChoice{dir_.File("new"), 2}));
    EXPECT_EQ(view_.messages, Lines{std::string("Error: ") + kNothingToSave});
    EXPECT_EQ(book_->ProjectFilePath, dir_.File("new"));
    EXPECT_FALSE(FileExists(dir_.File("new")));
}

TEST_F(SavingTest, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    Load();
    const std::string before = test::ReadBytes(path_);
    try {
        // Room for the backup of the old bytes, not for the new (UTF-16) form.
        test::FileSizeLimit limit(before.size());
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        // The file and the system's word, for the box's details.
        EXPECT_EQ(e.Details(), path_ + ": File too large");
    }
    EXPECT_EQ(test::ReadBytes(path_), before);
    // No temporary file is left beside it: the book and its backup.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 2);

    // A folder that does not exist.
    book_->ProjectFilePath = dir_.File("missing/book.xml");
    try {
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Details(), dir_.File("missing/book.xml") + ": No such file or directory");
    }
}

// A save keeps the version it replaces, one generation deep.
TEST_F(SavingTest, SaveKeepsThePreviousVersionAsBackup) {
    const std::string original = test::ReadBytes(path_);
    Load();
    ASSERT_TRUE(SaveProject(*book_, view_, Answer(std::nullopt)));
    EXPECT_EQ(test::ReadBytes(BackupPath(path_)), original);
    const std::string firstSave = test::ReadBytes(path_);

    book_->XMLDocument1.SetAttribute(book_->Tags[1].Node, "id", "b");
    ASSERT_TRUE(SaveProject(*book_, view_, Answer(std::nullopt)));
    EXPECT_EQ(test::ReadBytes(BackupPath(path_)), firstSave);
    EXPECT_NE(test::ReadBytes(path_), firstSave);
    EXPECT_FALSE(std::filesystem::exists(BackupPath(BackupPath(path_))));
    EXPECT_EQ(BackupPath(path_), path_ + ".bak");
}

// A backup is as private as its book; a new file has nothing to back up.
TEST_F(SavingTest, BackupKeepsTheRightsAndOnlyAnOldFileHasOne) {
    namespace fs = std::filesystem;
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    Load();
    ASSERT_TRUE(SaveProject(*book_, view_, Answer(std::nullopt)));
    EXPECT_EQ(fs::status(BackupPath(path_)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(SaveProjectAs(*book_, view_, Answer(SaveChoice{dir_.File("new.xml"), 1})));
    EXPECT_TRUE(FileExists(dir_.File("new.xml")));
    EXPECT_FALSE(fs::exists(BackupPath(dir_.File("new.xml"))));
}

// A backup that cannot be written stops the save: the book's file stays.
TEST_F(SavingTest, FailedBackupStopsTheSaveWithItsReason) {
    Load();
    const std::string before = test::ReadBytes(path_);
    std::filesystem::create_directory(BackupPath(path_));
    try {
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        EXPECT_EQ(e.File(), BackupPath(path_));
        EXPECT_FALSE(e.Reason().empty());
    }
    EXPECT_EQ(test::ReadBytes(path_), before);
}

// Save writes the book where it really is: through a link, or a chain of
// them, the target changes and the link stays; the backup sits beside the
// target and the file keeps its rights.
TEST(SavingLinkedBooks, SaveWritesAtTheLinksTargetAndKeepsItsRights) {
    namespace fs = std::filesystem;
    const struct {
        const char* kind;
        std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
        const char* opened;
    } cases[] = {
        {"a plain file", {}, "real/book.xml"},
        {"a link", {{"link.xml", "@real/book.xml"}}, "link.xml"},
        {"a chain of links",
         {{"first.xml", "@second.xml"}, {"second.xml", "real/book.xml"}},
         "first.xml"},
        {"a relative link into another folder",
         {{"links/book.xml", "../real/book.xml"}},
         "links/book.xml"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        fs::create_directories(dir.File("real"));
        fs::create_directories(dir.File("links"));
        const std::string real = dir.File("real/book.xml");
        test::WriteBytes(real, test::Cp1251Xml("<book><chapter id=\"a\" type=\"None\" splash=\"\" "
                                               "next=\"$$$END$$$\">Текст</chapter></book>"));
        const std::string before = test::ReadBytes(real);
        fs::permissions(real, fs::perms(0640));
        // "@" marks a link by its full path, the others count from their folder.
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to[0] == '@' ? dir.File(to + 1) : std::string(to), dir.File(name));
        const std::string opened = dir.File(c.opened);

        auto book = std::make_unique<TBook>();
        test::RecordingView view;
        LoadProject(*book, view, opened);
        ASSERT_TRUE(SaveProject(*book, view, [] { return std::nullopt; })) << c.kind;

        EXPECT_NE(test::ReadBytes(real), before) << c.kind;
        EXPECT_EQ(test::ReadBytes(real).substr(0, 2), "\xFF\xFE") << c.kind;
        EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640)) << c.kind;
        EXPECT_EQ(test::ReadBytes(BackupPath(real)), before) << c.kind;
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir.File(name))) << c.kind << " " << name;
            EXPECT_FALSE(fs::exists(BackupPath(dir.File(name)))) << c.kind << " " << name;
        }
        // Nothing left beside the target but the book and its backup.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("real")), {}), 2) << c.kind;
    }
}

// A book the user may not write is refused with the system's reason, even
// where the folder would let a new file take its place; nothing is written.
TEST_F(SavingTest, ReadOnlyBookIsRefusedAndNothingWritten) {
    namespace fs = std::filesystem;
    Load();
    EXPECT_FALSE(SaveRefused(*book_));
    const std::string before = test::ReadBytes(path_);
    fs::permissions(path_, fs::perms(0444));
    EXPECT_TRUE(SaveRefused(*book_));
    try {
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Details(), path_ + ": Permission denied");
    }
    EXPECT_EQ(test::ReadBytes(path_), before);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0444));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), {}), 1);  // not even a backup
}

TEST(BookFileName, NamesTheFileOrUntitled) {
    EXPECT_EQ(BookFileName("/home/ann/книга/book.xml"), "book.xml");
    EXPECT_EQ(BookFileName("book.xml"), "book.xml");
    EXPECT_EQ(BookFileName(""), "Untitled");
}

}  // namespace
}  // namespace xq
