/*
 * Follows a chapter's data between the loaded table, the fields of an editor and the XML document.
 * The plain tests cover single steps: cutting text into memo lines and joining it again,
 * recognising the question caption, shortening ids for writing, and turning a chosen picture's
 * path into a field. The ApplyChapter tests run on a project file written to a temporary folder
 * and loaded from there; one of them also saves and loads it again. Expected Cyrillic text is
 * converted from UTF-8 first, because the table holds Windows-1251 bytes.
 */
#include "project/Editing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "model/ChapterIds.h"
#include "packager/PackagePaths.h"
#include "project/Loader.h"

namespace xq {
namespace {

using Lines = std::vector<std::string>;

// One text and the lines it must split into. The text is a plain C string, so a case ends at its
// first NUL.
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
        // PrintToString escapes the text, so a failing case shows its breaks as \n and \r.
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
        // "a\r\nb\r\n" splits into "a\r" and "b\r"; the CRs stay in the lines until StripCR, which
        // also takes the one in the middle of "lone\rCR".
        Lines shown = MemoLines(MemoPlainText(FillMemoLines(text)));
        EXPECT_EQ(StripCR(MemoWholeText(shown)), applied);
    }
}

// The whole caption must match once case is ignored: a trailing space is enough to fail. The
// English word fails too, although "Question" is what ApplyChapter writes to the type attribute.
TEST(QuestionTest, CyrillicWordInAnyCaseOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"Вопрос", true},    {"ВОПРОС", true}, {"вопрос", true},   {"вОпРоС", true},
        {"Текст", false},    {"", false},      {"Вопрос ", false},  // nothing is trimmed
        {"Question", false},
    };
    for (const auto& [utf8, question] : cases)
        EXPECT_EQ(IsQuestionCaption(Utf8ToCp1251(utf8)), question) << utf8;
    // These letters need mappings of their own: most Cyrillic pairs in Windows-1251 lie 0x20
    // apart, but ё is 0xB8 and Ё 0xA8, і is 0xB3 and І 0xB2.
    EXPECT_EQ(Cp1251Upper(Utf8ToCp1251("ёжик і ї abc")), Utf8ToCp1251("ЁЖИК І Ї ABC"));
}

// Exactly one leading slash goes: "//x" keeps its second, "/" becomes an empty id, and an end
// marker comes out the same with or without the slash.
TEST(WrittenId, LeavesOutTheSlashLoadingAdds) {
    const std::pair<const char*, const char*> cases[] = {
        {"/start", "start"},
        {"/road/fork", "road/fork"},
        {"//x", "/x"},
        {"/", ""},
        {"plain", "plain"},
        {"$$$END$$$", "$$$END$$$"},
        {"/$$$END$$$", "$$$END$$$"},
    };
    for (const auto& [shown, written] : cases) EXPECT_EQ(WrittenId(shown), written) << shown;
}

// Gives each test its own folder, project file and loaded book. Chapters count from 1: 1 is plain
// text, 2 is a question with a backslash in its id, 3 has a lower-case end marker and no text, and
// 4 starts with an empty line.
class ApplyChapterTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.File("book.xml");
        // Loading drops one LF right after the start tag, so "\nНачало\n" is "Начало\n" in the
        // table. That is why chapter 4 has two: the second one is its empty first line.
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
        // A fatal failure in SetUp skips the test body, so the tests may index chapters 1 to 4
        // unchecked.
        ASSERT_EQ(book_->TagCount, 4);
    }
    // Starts from a new book, so no value of the earlier load can satisfy a later check.
    // References into the old table are invalid afterwards. The messages are cleared so that those
    // seen later belong to this load.
    void Reload() {
        book_ = std::make_unique<TBook>();
        view_.messages.clear();
        LoadProject(*book_, view_, path_);
    }
    void SaveAndReload() {
        book_->XMLDocument1.SetEncoding("windows-1251");
        book_->XMLDocument1.Save(path_);
        Reload();
        // The success message must be the sole one. A failed assertion returns from this helper
        // but not from the calling test, which therefore checks the table's size again.
        ASSERT_EQ(view_.messages, Lines{"Information: All is ok!"});
    }
    // Reads the document element instead of the table, so a test can tell the two apart. The
    // fallback text keeps an absent attribute distinct from an empty one.
    std::string Attribute(int k, const char* name) {
        return TXMLDocument::GetAttribute(book_->Tags[k].Node, name).value_or("<missing>");
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<TBook> book_;
    test::RecordingView view_;
};

TEST_F(ApplyChapterTest, WritesTableAndElement) {
    // The lower-case caption and the CR LF line ends make the checks below cover case folding and
    // CR removal as well as plain copying.
    ChapterFields fields{"/start", "/pics/new.png", "/end", Utf8ToCp1251("вопрос"),
                         Utf8ToCp1251("Новый\r\nтекст\r\n")};
    ApplyChapter(*book_, 1, fields);

    const TMyTag& tag = book_->Tags[1];
    EXPECT_EQ(tag.Id, "/start");
    EXPECT_EQ(tag.Splash, "/pics/new.png");
    EXPECT_EQ(tag.Next, "/end");
    EXPECT_TRUE(tag.IsQuestion);
    EXPECT_EQ(tag.Text, Utf8ToCp1251("Новый\nтекст\n"));
    // The table keeps the leading slash the editor showed; the attributes are written without it.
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
        // Records the values before ApplyChapter changes the entry. The vector counts from 0 and
        // chapters from 1, hence shown[k - 1] below.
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
        // The memo's whole text may carry CRs, which ApplyChapter removes, so they are stripped
        // here before comparing.
        EXPECT_EQ(tag.Text, StripCR(shown[k - 1].MemoText));
    }
    // The type is rewritten even when the combo box was left alone.
    EXPECT_EQ(Attribute(1, "type"), "None");
    // Spelling is made uniform as well: the file had "question" here and "$$$end$$$" in chapter 3.
    EXPECT_EQ(Attribute(2, "type"), "Question");
    EXPECT_EQ(Attribute(3, "next"), "$$$END$$$");
}

TEST_F(ApplyChapterTest, IndexOutsideTheTableWritesNothing) {
    ChapterFields fields{"/x", "/x", "/x", TextCaption(), ""};
    EXPECT_THROW(ApplyChapter(*book_, 5, fields), std::out_of_range);
    EXPECT_THROW(ApplyChapter(*book_, 0, fields), std::out_of_range);
    // Tags[1] still holds its chapter; the count alone makes index 1 invalid. The limit is thus
    // TagCount, not the room in the table.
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
    // When setting the text throws, id, link, question flag and type attribute are already new,
    // while the table's text is still the old one. A caller must not take the exception to mean
    // that nothing changed.
    EXPECT_THROW(ApplyChapter(*book_, 1, fields), XmlError);
    EXPECT_EQ(book_->Tags[1].Id, "/new");
    EXPECT_EQ(book_->Tags[1].Next, "/end");
    EXPECT_TRUE(book_->Tags[1].IsQuestion);
    EXPECT_EQ(book_->Tags[1].Text, Utf8ToCp1251("Начало\n"));
    // Attribute goes through Tags[1].Node, which now is the document element, so this reads the
    // type written onto the book element, not the chapter's.
    EXPECT_EQ(Attribute(1, "type"), "Question");
}

// The picker's field for a chosen file: its place in the folder the
// packager reads pictures from.
TEST(PicturePicker, PlaceInsideThePictureFolder) {
    test::TempDir dir;
    for (const char* file : {"book/pics/forest/a.png", "book/pics/рис.png", "book/pics2/a.png",
                             "book/other/a.png", "book/pics/caf\u00e9\u263a.png"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(file)).parent_path());
        test::WriteBytes(dir.File(file), "png");
    }
    // The link serves in both roles below, as the way to the chosen file and as the picture
    // folder. Comparing the paths as text would fail in both cases.
    std::filesystem::create_symlink(dir.File("book/pics"), dir.File("book/link"));
    // An empty field means the file can't be used as a picture of this project.
    const struct {
        const char* name;
        std::string splashDir;
        std::string chosen;  // below the test's folder
        std::optional<std::string> field;
    } cases[] = {
        {"relative folder", "pics", "book/pics/forest/a.png", "/forest/a.png"},
        {"relative with a separator at the end", "pics/", "book/pics/forest/a.png",
         "/forest/a.png"},
        {"absolute folder", dir.File("book/pics"), "book/pics/forest/a.png", "/forest/a.png"},
        {"Cyrillic name", "pics", "book/pics/рис.png", "/рис.png"},
        {"chosen through a link", "pics", "book/link/forest/a.png", "/forest/a.png"},
        {"folder reached through a link", "link", "book/pics/forest/a.png", "/forest/a.png"},
        {"outside the folder", "pics", "book/other/a.png", std::nullopt},
        {"a folder whose name starts alike", "pics", "book/pics2/a.png", std::nullopt},
        {"the folder itself", "pics", "book/pics", std::nullopt},
        {"a file that is not there", "pics", "book/pics/gone.png", std::nullopt},
        {"a name Windows-1251 can't hold", "pics", "book/pics/caf\u00e9\u263a.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBook book;
        // The project file itself is not created; its path gives the folder a relative picture
        // folder starts from. "pics" becomes book/pics, and the chosen book/pics/forest/a.png
        // leaves "/forest/a.png".
        book.ProjectFilePath = dir.File("book/book.xml");
        book.SplashDir = Utf8ToCp1251(c.splashDir);
        // The chosen path goes in as UTF-8, while the folder and the resulting field are
        // Windows-1251. The result is converted back for comparison only if there is one.
        std::optional<std::string> field = PictureFieldFor(book, dir.File(c.chosen));
        if (field) field = Cp1251ToUtf8(*field);
        EXPECT_EQ(field, c.field);
    }
}

TEST(PicturePicker, MessageNamesTheFolder) {
    EXPECT_EQ(Cp1251ToUtf8(PictureOutsideSplashDirMessage("C:\\pics")),
              "Файл должен лежать в директории: C:\\pics,если вас это не устраивает попробуйте "
              "изменить директорию в настройках проекта");
    // An empty folder leaves a gap in the sentence; the words around it stay.
    EXPECT_NE(Cp1251ToUtf8(PictureOutsideSplashDirMessage("")).find("директории: ,если"),
              std::string::npos);
}

}  // namespace
}  // namespace xq
