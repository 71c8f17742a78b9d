#include "project/Saving.h"

#include <gtest/gtest.h>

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

TEST(BookFileName, NamesTheFileOrUntitled) {
    EXPECT_EQ(BookFileName("/home/ann/книга/book.xml"), "book.xml");
    EXPECT_EQ(BookFileName("book.xml"), "book.xml");
    EXPECT_EQ(BookFileName(""), "Untitled");
}

}  // namespace
}  // namespace xq
