/*
 * Loads small books and checks the screens PhoneReader makes of them, and where a step from each
 * one leads. The fixture's tests pass chapter markup to Load, which writes it to a file, runs
 * LoadProject over it and makes a reader from the result. Show then gives a chapter's screen, and
 * Step takes that screen with a choice's index from 0, or -1 for the left key, and gives the next.
 * Book and reader belong to the fixture and are replaced by each Load, so a returned reader must
 * not be used after another one. The caption and command tests need no book.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "TestSupport.h"
#include "platform/Encoding.h"
#include "preview/PhoneScreen.h"
#include "project/Loader.h"

namespace xq {
namespace {

using Strings = std::vector<std::string>;

// GoogleTest makes a new fixture for each test, so no files or book carry over. Members are
// destroyed in reverse order, so the reader goes before the book it was made from.
class PhoneScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are the names the chapters may use as files that exist; lost.png, used below, is
        // deliberately not written, so its chapter must show no picture.
        test::WriteBytes(dir_.File("forest.png"), test::PngBytes(96, 64));
        test::WriteBytes(dir_.File("bg.mid"), "MThd");
    }

    // A book in the temporary folder; its pictures and music are there too.
    const PhoneReader& Load(const std::string& chapters, const std::string& music = "") {
        const std::string path = dir_.File("book.xml");
        // The literals here are UTF-8 while the file declares and holds windows-1251, so what the
        // screens show has been through both conversions. The splashdir of "." lets a chapter name
        // forest.png directly.
        test::WriteBytes(path, test::Cp1251Xml("<book>\n<project name=\"Книга\" dir=\"out\" "
                                               "splashdir=\".\" bgmusic=\"" +
                                               music + "\"/>\n" + chapters + "</book>\n"));
        // A new book for each call, since the link table test loads one book per row and must not
        // see chapters of the row before.
        book_ = std::make_unique<TBook>();
        LoadProject(*book_, view_, path);
        // The last message is printed to explain a failed load; back() on an empty vector is
        // undefined, hence the check.
        EXPECT_FALSE(book_->ErrorFlag) << (view_.messages.empty() ? "" : view_.messages.back());
        reader_ = std::make_unique<PhoneReader>(*book_);
        return *reader_;
    }

    test::TempDir dir_;
    test::RecordingView view_;
    std::unique_ptr<TBook> book_;
    std::unique_ptr<PhoneReader> reader_;
};

TEST_F(PhoneScreenTest, ChapterScreensFollowTheReadersRules) {
    // The second chapter mixes a link inside a sentence with lines made of links alone: the first
    // leaves its caption in the text, the others vanish from it, and all three become choices. The
    // target c\d finds the chapter c/d. In the third, a link with a blank target is no link and
    // stays as typed.
    const PhoneReader& reader = Load(
        "<chapter id=\"a\" type=\"Text\" splash=\"forest.png\" next=\"b\">\nПервая.\n\n</chapter>\n"
        "<chapter id=\"b\" type=\"Question\" splash=\"lost.png\" next=\"$$$END$$$\">\n"
        "Куда? Можно [[назад->a]].\n[[Вперёд->c\\d]]  [[e]]\n</chapter>\n"
        "<chapter id=\"c/d\" type=\"Question\" splash=\"\" next=\"$$$end$$$\">\n"
        "Вопрос без ссылок, [[x-> ]].\n</chapter>\n",
        "bg.mid");
    // A question's left command is Выбрать only when it has choices; the third chapter is a
    // question without them and gets Далее, like a text chapter.
    const struct {
        int Chapter;
        bool Picture;
        std::string Text;
        Strings Choices;
        Strings Commands;
    } cases[] = {
        {1, true, "Первая.", {}, {"Далее", "Музыка", "Выход"}},
        {2, false, "Куда? Можно назад.", {"назад", "Вперёд", "e"}, {"Выбрать", "Музыка", "Выход"}},
        {3, false, "Вопрос без ссылок, [[x-> ]].", {}, {"Далее", "Музыка", "Выход"}},
    };
    for (const auto& c : cases) {
        const PhoneScreen screen = reader.Show(c.Chapter);
        EXPECT_EQ("Книга", screen.Title);
        EXPECT_EQ(c.Picture, !screen.Picture.empty()) << c.Chapter;
        EXPECT_EQ(c.Text, screen.Text) << c.Chapter;
        EXPECT_EQ(c.Choices, screen.Choices) << c.Chapter;
        EXPECT_EQ(!c.Choices.empty(), screen.WrapChoices) << c.Chapter;
        EXPECT_EQ(c.Commands, screen.Commands) << c.Chapter;
    }
}

TEST_F(PhoneScreenTest, StepsLeadWhereTheReaderGoes) {
    // Chapter b holds nothing but links, so its own text is empty, which is what the first row
    // expects on arriving there. Its targets cover a chapter, a missing chapter and the end
    // marker.
    const PhoneReader& reader = Load(
        "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"b\">\nA</chapter>\n"
        "<chapter id=\"b\" type=\"Question\" splash=\"\" next=\"\">\n"
        "[[back->a]]\n[[gone->no\\where]]\n[[end->$$$END$$$]]\n</chapter>\n"
        "<chapter id=\"c\" type=\"Text\" splash=\"\" next=\"$$$end$$$\">\nC</chapter>\n");
    const struct {
        int Chapter;
        int Choice;
        PhoneScreen::Kind Kind;
        std::string Shown;  // the text, or the alert
    } cases[] = {
        {1, -1, PhoneScreen::Kind::Chapter, ""},
        {2, 0, PhoneScreen::Kind::Chapter, "A"},
        {2, 1, PhoneScreen::Kind::Alert, "Нет такой главы: no\\where"},
        // A choice to the end marker ends the book, as a Next does.
        {2, 2, PhoneScreen::Kind::End, "Конец книги."},
        {3, -1, PhoneScreen::Kind::End, "Конец книги."},
    };
    for (const auto& c : cases) {
        const PhoneScreen to = reader.Step(reader.Show(c.Chapter), c.Choice);
        EXPECT_EQ(c.Kind, to.Type) << c.Chapter << "/" << c.Choice;
        // An alert carries its message in Alert, the other kinds in Text, so one column of the
        // table serves both.
        EXPECT_EQ(c.Shown, to.Type == PhoneScreen::Kind::Alert ? to.Alert : to.Text)
            << c.Chapter << "/" << c.Choice;
    }
    // With no music in the book the end screen offers just these two commands, and its left key,
    // Сначала, leads back to chapter 1.
    const PhoneScreen end = reader.Step(reader.Show(3), -1);
    EXPECT_EQ((Strings{"Сначала", "Выход"}), end.Commands);
    EXPECT_EQ(1, reader.Step(end, -1).Chapter);

    // Loading refuses a broken Next; the editor's fields may hold one.
    TMyTag edited = book_->Tags[1];
    // Changes a copy, so the loaded book keeps its good Next. The alert names the target without
    // its leading slash but with the backslash as typed.
    edited.Next = "/missing\\here";
    const PhoneScreen broken = reader.Step(reader.Show(1, edited), -1);
    EXPECT_EQ(PhoneScreen::Kind::Alert, broken.Type);
    EXPECT_EQ("Нет такой главы: missing\\here", broken.Alert);
}

// A question's Next is left over from the file (often the end marker); the
// reader never follows it, its left key chooses.
TEST_F(PhoneScreenTest, TheLeftKeyOnAQuestionOpensTheSelectedChoice) {
    // Both the question and the text chapters have the end marker as Next, so a reader that
    // followed it from the question would give an End screen, which no row expects.
    const PhoneReader& reader = Load(
        "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\nA</chapter>\n"
        "<chapter id=\"q\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">\n"
        "[[to a->a]]\n[[gone->nowhere]]\n[[to c->c]]\n</chapter>\n"
        "<chapter id=\"c\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\nC</chapter>\n");
    // Select keeps the index within the three choices: 7 becomes 2, the last, and -1 becomes 0.
    const struct {
        int Select;  // as the arrows would ask
        int Selected;
        PhoneScreen::Kind Kind;
        std::string Shown;  // the text, or the alert
    } cases[] = {
        {0, 0, PhoneScreen::Kind::Chapter, "A"},
        {1, 1, PhoneScreen::Kind::Alert, "Нет такой главы: nowhere"},
        {2, 2, PhoneScreen::Kind::Chapter, "C"},
        {7, 2, PhoneScreen::Kind::Chapter, "C"},
        {-1, 0, PhoneScreen::Kind::Chapter, "A"},
    };
    for (const auto& c : cases) {
        // Show is called again for each row because Select changes the screen; a fresh one starts
        // at choice 0.
        PhoneScreen question = reader.Show(2);
        EXPECT_EQ(0, question.Selected);
        question.Select(c.Select);
        EXPECT_EQ(c.Selected, question.Selected) << c.Select;
        const PhoneScreen to = reader.Step(question, -1);
        EXPECT_EQ(c.Kind, to.Type) << c.Select;
        EXPECT_EQ(c.Shown, to.Type == PhoneScreen::Kind::Alert ? to.Alert : to.Text) << c.Select;
    }
    // A click takes its own choice, whatever is selected.
    PhoneScreen question = reader.Show(2);
    question.Select(2);
    EXPECT_EQ("A", reader.Step(question, 0).Text);
    // A text chapter has nothing to select.
    PhoneScreen text = reader.Show(1);
    text.Select(1);
    EXPECT_EQ(0, text.Selected);
}

// The shared table of choice links (tests/data/choice_links.tsv): a choice
// whose target the table marks ends the book, any other names no chapter.
TEST_F(PhoneScreenTest, ChoicesToTheEndMarkerEndTheBookAsTheSharedTableSays) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        // Counted before any line is skipped, so the number in a failure message is the line in
        // the table file.
        ++number;
        if (line.empty() || line[0] == '#' || line.find("\tnot a link") != std::string::npos)
            continue;
        // The fields: the text, then a caption and a target per link.
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        const std::string mark = " (ends the book)";
        std::vector<bool> ends;
        // Targets stand at fields 2, 4 and so on: a row of text, caption, target, caption, target
        // has five fields and gives two entries. The length is compared first because the
        // subtraction is unsigned and would wrap for a target shorter than the mark.
        for (size_t i = 2; i < fields.size(); i += 2)
            ends.push_back(fields[i].size() >= mark.size() &&
                           fields[i].compare(fields[i].size() - mark.size(), mark.size(), mark) ==
                               0);
        std::string text = line.substr(0, line.find('\t'));
        // The table keeps a row on one line by writing <LF> for a line break. Each pass removes
        // one, and the replacement holds no new one, so the loop ends.
        for (size_t at; (at = text.find("<LF>")) != std::string::npos;) text.replace(at, 4, "\n");
        const PhoneReader& reader =
            Load("<chapter id=\"q\" type=\"Question\" splash=\"\" next=\"\">\n" + text +
                 "\n</chapter>\n");
        const PhoneScreen question = reader.Show(1);
        // Stops here on a mismatch, since the loop below uses one index for both the expected ends
        // and the screen's choices.
        ASSERT_EQ(ends.size(), question.Choices.size()) << "line " << number;
        for (size_t c = 0; c < ends.size(); ++c) {
            const PhoneScreen to = reader.Step(question, static_cast<int>(c));
            EXPECT_EQ(ends[c] ? PhoneScreen::Kind::End : PhoneScreen::Kind::Alert, to.Type)
                << "line " << number << ", choice " << c + 1;
        }
    }
}

// Captions broken as the reader breaks them for a phone that ignores the
// choice list's wrap policy, by the shared table (tests/data/caption_lines.tsv).
TEST(PhoneCaptions, LongCaptionsBreakAsTheSharedTableSays) {
    std::ifstream table(XQ_CAPTION_TABLE);
    ASSERT_TRUE(table) << XQ_CAPTION_TABLE;
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // Exactly one tab is required, so a damaged row fails with its line number instead of
        // being compared wrongly.
        ASSERT_NE(std::string::npos, tab) << "line " << number;
        ASSERT_EQ(std::string::npos, line.find('\t', tab + 1)) << "line " << number;
        const std::string caption = line.substr(0, tab);
        std::string listed = line.substr(tab + 1);
        for (size_t at; (at = listed.find("<LF>")) != std::string::npos;)
            listed.replace(at, 4, "\n");
        // CaptionAsListed is given windows-1251, one byte to a character; the result goes back to
        // UTF-8 to match the table.
        EXPECT_EQ(listed, Cp1251ToUtf8(CaptionAsListed(Utf8ToCp1251(caption))))
            << "line " << number;
    }
}

// The EPUB and the web book show a listed caption on one line: its words
// with one blank between them, never two where the phone broke it.
TEST(PhoneCaptions, OnOneLineAgain) {
    // The last two rows both have a double blank. The longer caption is broken there and comes
    // back with one blank; the short one is not broken and keeps both, so blanks are not simply
    // collapsed.
    const std::pair<const char*, const char*> cases[] = {
        {"Подняться к маяку", "Подняться к маяку"},
        {"раз два три четыре пять шесть", "раз два три четыре пять шесть"},
        {"Позвать  смотрителя", "Позвать смотрителя"},
        {"Позвать  его", "Позвать  его"},
    };
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(shown, Cp1251ToUtf8(CaptionOnOneLine(CaptionAsListed(Utf8ToCp1251(caption)))))
            << caption;
}

// Выход is typed EXIT and added last, so it never takes the left soft key.
TEST(PhoneCommands, ExitSitsLastOnTheRightKey) {
    // The first command takes the left key and the rest keep their order on the right. With Выход
    // alone the left key stays empty.
    const struct {
        Strings Commands;
        std::string Left;
        Strings Right;
    } cases[] = {
        {{"Далее", "Выход"}, "Далее", {"Выход"}},
        {{"Выбрать", "Музыка", "Выход"}, "Выбрать", {"Музыка", "Выход"}},
        {{"Сначала", "Музыка", "Выход"}, "Сначала", {"Музыка", "Выход"}},
        {{"Продолжить", "Сначала", "Выход"}, "Продолжить", {"Сначала", "Выход"}},
        {{"Выход"}, "", {"Выход"}},
    };
    for (const auto& c : cases) {
        const SoftKeys keys = PlaceCommands(c.Commands);
        EXPECT_EQ(c.Left, keys.Left) << c.Commands.front();
        EXPECT_EQ(c.Right, keys.Right) << c.Commands.front();
    }
    // CommandType gives a C string, so the characters are compared, not the pointers.
    EXPECT_STREQ("exit", CommandType("Выход"));
    EXPECT_STREQ("ok", CommandType("Далее"));
    EXPECT_STREQ("screen", CommandType("Музыка"));
}

TEST_F(PhoneScreenTest, ScreensNameTheirChapter) {
    // An Id is shown with a leading slash and forward slashes, however the file writes it:
    // road\fork becomes /road/fork.
    const PhoneReader& reader = Load(
        "<chapter id=\"road\\fork\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\n"
        "A</chapter>\n");
    EXPECT_EQ("/road/fork", reader.Show(1).Id);
    EXPECT_EQ("", reader.Step(reader.Show(1), -1).Id);  // the end screen
    TMyTag edited = book_->Tags[1];
    edited.Id = Utf8ToCp1251("/тропа");
    EXPECT_EQ("/тропа", reader.Show(1, edited).Id);
}

TEST_F(PhoneScreenTest, UnappliedFieldsAreShownAsGiven) {
    const PhoneReader& reader =
        Load("<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">\nA</chapter>\n");
    // The file has a text chapter without a picture, so the choice and the picture can only come
    // from the edited copy. Its CRLF line ends must not reach the text, and the slash before
    // forest.png must not hide the file.
    TMyTag edited = book_->Tags[1];
    edited.IsQuestion = true;
    edited.Text = "Q\r\n[[a]]\r\n";
    edited.Splash = "/forest.png";
    const PhoneScreen screen = reader.Show(1, edited);
    EXPECT_EQ("Q", screen.Text);
    EXPECT_EQ(Strings{"a"}, screen.Choices);
    EXPECT_FALSE(screen.Picture.empty());
}

}  // namespace
}  // namespace xq
