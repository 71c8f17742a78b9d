#include "project/Saving.h"

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "project/Loader.h"

namespace xq {
namespace {

using Lines = std::vector<std::string>;

TEST(SavePath, XmlChoiceAlwaysAppendsXml) {
    const std::pair<SaveChoice, const char*> cases[] = {
        {{"book", 1}, "book.xml"},
        {{"book.xml", 1}, "book.xml.xml"},  // whatever the name ends with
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
        test::FileSizeLimit limit(16);
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        // The file and the system's word, for the box's details.
        EXPECT_EQ(e.Details(), path_ + ": File too large");
    }
    EXPECT_EQ(test::ReadBytes(path_), before);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);

    // A folder that does not exist.
    book_->ProjectFilePath = dir_.File("missing/book.xml");
    try {
        SaveProject(*book_, view_, Answer(std::nullopt));
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Details(), dir_.File("missing/book.xml") + ": No such file or directory");
    }
}

}  // namespace
}  // namespace xq
