#include "project/Editing.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "project/Loader.h"

namespace xq {
namespace {

using Lines = std::vector<std::string>;

struct FillMemoCase {
    const char* text;
    Lines lines;
};

TEST(FillMemo, OneLinePerLfSeparatedPiece) {
    const FillMemoCase cases[] = {
        {"", {}},
        {"x", {"x"}},
        {"one\ntwo\n", {"one", "two"}},      // a final LF adds no line
        {"one\n\ntwo", {"one", "", "two"}},  // two LFs: an empty line between
        {"\nfirst", {"", "first"}},          // a leading LF: an empty first line
        {"one\nlast", {"one", "last"}},      // a last line without LF is kept whole
        {"\n", {""}},
        {"one\r\ntwo\r\n", {"one\r", "two\r"}},  // CRs are Apply's to remove
    };
    for (const FillMemoCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(FillMemoLines(c.text), c.lines);
        // The widget's plain text gives the same lines back.
        EXPECT_EQ(MemoLines(MemoPlainText(c.lines)), c.lines);
    }
}

// Apply of an untouched memo: every line comes back followed by LF.
TEST(FillMemo, UntouchedMemoAppliesEveryLineWithLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb", "a\nb\n"},          // the last line gains its LF
        {"a\nb\n", "a\nb\n"},        // unchanged
        {"a\r\nb\r\n", "a\nb\n"},    // CR LF becomes LF
        {"a\n\n\nb", "a\n\n\nb\n"},  // empty lines survive
        {"lone\rCR", "loneCR\n"},
    };
    for (const auto& [text, applied] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        Lines shown = MemoLines(MemoPlainText(FillMemoLines(text)));
        EXPECT_EQ(StripCR(MemoWholeText(shown)), applied);
    }
}

TEST(QuestionTest, CyrillicWordInAnyCaseOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"Вопрос", true},    {"ВОПРОС", true}, {"вопрос", true},   {"вОпРоС", true},
        {"Текст", false},    {"", false},      {"Вопрос ", false},  // nothing is trimmed
        {"Question", false},
    };
    for (const auto& [utf8, question] : cases)
        EXPECT_EQ(IsQuestionCaption(Utf8ToCp1251(utf8)), question) << utf8;
    EXPECT_EQ(Cp1251Upper(Utf8ToCp1251("ёжик і ї abc")), Utf8ToCp1251("ЁЖИК І Ї ABC"));
}

TEST(AttributeForm, LeavesOutTheSlashLoadingAdds) {
    const std::pair<const char*, const char*> cases[] = {
        {"/start", "start"},
        {"/road/fork", "road/fork"},
        {"//x", "/x"},
        {"/", ""},
        {"plain", "plain"},
        {"$$$END$$$", "$$$END$$$"},
        {"/$$$END$$$", "$$$END$$$"},
    };
    for (const auto& [shown, written] : cases) EXPECT_EQ(AttributeForm(shown), written) << shown;
}

class ApplyChapterTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.File("book.xml");
        test::WriteBytes(
            path_,
            test::Cp1251Xml("<book>"
                            "<chapter id=\"start\" type=\"Text\" splash=\"a\\b.png\" "
                            "next=\"road\\fork\">\nНачало\n</chapter>"
                            "<chapter id=\"road\\fork\" type=\"question\" splash=\"\" "
                            "next=\"$$$END$$$\">Куда?</chapter>"
                            "<chapter id=\"end\" type=\"None\" splash=\"\" next=\"$$$end$$$\"/>"
                            "<chapter id=\"gap\" type=\"None\" splash=\"\" next=\"end\">\n\nafter "
                            "a gap</chapter>"
                            "</book>"));
        Reload();
        ASSERT_EQ(book_->TagCount, 4);
    }
    void Reload() {
        book_ = std::make_unique<TBook>();
        view_.messages.clear();
        LoadProject(*book_, view_, path_);
    }
    void SaveAndReload() {
        book_->XMLDocument1.SetEncoding("windows-1251");
        book_->XMLDocument1.Save(path_);
        Reload();
        ASSERT_EQ(view_.messages, Lines{"Information: All is ok!"});
    }
    std::string Attribute(int k, const char* name) {
        return TXMLDocument::GetAttribute(book_->Tags[k].Node, name).value_or("<missing>");
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<TBook> book_;
    test::RecordingView view_;
};

TEST_F(ApplyChapterTest, WritesTableAndElement) {
    ChapterFields fields{"/start", "/pics/new.png", "/end", Utf8ToCp1251("вопрос"),
                         Utf8ToCp1251("Новый\r\nтекст\r\n")};
    ApplyChapter(*book_, 1, fields);

    const TMyTag& tag = book_->Tags[1];
    EXPECT_EQ(tag.Id, "/start");
    EXPECT_EQ(tag.Splash, "/pics/new.png");
    EXPECT_EQ(tag.Next, "/end");
    EXPECT_TRUE(tag.IsQuestion);
    EXPECT_EQ(tag.Text, Utf8ToCp1251("Новый\nтекст\n"));
    EXPECT_EQ(Attribute(1, "id"), "start");
    EXPECT_EQ(Attribute(1, "splash"), "pics/new.png");
    EXPECT_EQ(Attribute(1, "next"), "end");
    EXPECT_EQ(Attribute(1, "type"), "Question");
    EXPECT_EQ(book_->XMLDocument1.GetText(tag.Node), tag.Text);
    // The other chapters are untouched.
    EXPECT_EQ(Attribute(2, "id"), "road\\fork");
}

// Whatever the editor showed comes back after save and reopen: ids and
// links still match, end markers of text and question chapters included,
// and a text that starts with an empty line keeps it.
TEST_F(ApplyChapterTest, SaveAndReopenGiveBackWhatTheEditorShowed) {
    std::vector<ChapterFields> shown;
    for (int k = 1; k <= book_->TagCount; ++k) {
        const TMyTag& tag = book_->Tags[k];
        shown.push_back({tag.Id, tag.Splash, tag.Next, TypeCaption(tag.IsQuestion),
                         MemoWholeText(FillMemoLines(tag.Text))});
        ApplyChapter(*book_, k, shown.back());
    }
    SaveAndReload();
    ASSERT_EQ(book_->TagCount, 4);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const TMyTag& tag = book_->Tags[k];
        EXPECT_EQ(tag.Id, shown[k - 1].Id);
        EXPECT_EQ(tag.Splash, shown[k - 1].Splash);
        EXPECT_EQ(tag.Next, shown[k - 1].Next);
        EXPECT_EQ(TypeCaption(tag.IsQuestion), shown[k - 1].TypeText);
        EXPECT_EQ(tag.Text, StripCR(shown[k - 1].MemoText));
    }
    // The type is rewritten even when the combo box was left alone.
    EXPECT_EQ(Attribute(1, "type"), "None");
    EXPECT_EQ(Attribute(2, "type"), "Question");
    EXPECT_EQ(Attribute(3, "next"), "$$$END$$$");
}

TEST_F(ApplyChapterTest, IndexOutsideTheTableWritesNothing) {
    ChapterFields fields{"/x", "/x", "/x", TextCaption(), ""};
    EXPECT_THROW(ApplyChapter(*book_, 5, fields), std::out_of_range);
    EXPECT_THROW(ApplyChapter(*book_, 0, fields), std::out_of_range);
    book_->TagCount = 0;  // a load that failed or was cancelled
    EXPECT_THROW(ApplyChapter(*book_, 1, fields), std::out_of_range);
    EXPECT_EQ(book_->Tags[1].Id, "/start");
    EXPECT_EQ(Attribute(1, "id"), "start");
}

// A failing document operation stops Apply: what was written before stays.
TEST_F(ApplyChapterTest, FailureKeepsEarlierWrites) {
    // The document element holds elements, so its text cannot be set.
    book_->Tags[1].Node = book_->XMLDocument1.DocumentElement();
    ChapterFields fields{"/new", "/s", "/end", QuestionCaption(), "text\r\n"};
    EXPECT_THROW(ApplyChapter(*book_, 1, fields), XmlError);
    EXPECT_EQ(book_->Tags[1].Id, "/new");
    EXPECT_EQ(book_->Tags[1].Next, "/end");
    EXPECT_TRUE(book_->Tags[1].IsQuestion);
    EXPECT_EQ(book_->Tags[1].Text, Utf8ToCp1251("Начало\n"));
    EXPECT_EQ(Attribute(1, "type"), "Question");
}

struct PictureCase {
    const char* name;
    const char* splashDir;
    const char* chosen;
    std::optional<std::string> field;
};

TEST(PicturePicker, PathRelativeToSplashDir) {
    const PictureCase cases[] = {
        {"letter case of ASCII ignored", "C:\\Book\\pics", "C:\\Book\\Pics\\forest\\a.png",
         "/forest/a.png"},
        {"trailing separator", "C:\\Book\\pics\\", "C:\\Book\\Pics\\forest\\a.png", "forest/a.png"},
        {"host paths", "/home/u/book/pics", "/home/u/book/pics/a.png", "/a.png"},
        {"outside the folder", "/home/u/book/pics", "/home/u/other/a.png", std::nullopt},
        {"folder further in the name", "C:\\Book\\pics", "D:\\C:\\Book\\pics\\a.png", std::nullopt},
        {"no picture folder", "", "C:\\a.png", std::nullopt},
        {"Cyrillic never matches across case", "C:\\Книга", "C:\\книга\\a.png", std::nullopt},
        {"Cyrillic in the same case", "C:\\Книга", "C:\\Книга\\рис.png", "/рис.png"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> field =
            PictureFieldText(Utf8ToCp1251(c.chosen), Utf8ToCp1251(c.splashDir));
        if (field) field = Cp1251ToUtf8(*field);
        EXPECT_EQ(field, c.field);
    }
}

TEST(PicturePicker, MessageNamesTheFolder) {
    EXPECT_EQ(Cp1251ToUtf8(PictureOutsideSplashDirMessage("C:\\pics")),
              "Файл должен лежать в директории: C:\\pics,если вас это не устраивает попробуйте "
              "изменить директорию в настройках проекта");
    EXPECT_NE(Cp1251ToUtf8(PictureOutsideSplashDirMessage("")).find("директории: ,если"),
              std::string::npos);
}

}  // namespace
}  // namespace xq
