// Spelling in Russian and English with the system's Hunspell dictionaries,
// the book's own word list, and the words a chapter text offers to it.

#include "check/Spelling.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "BookSupport.h"
#include "TestSupport.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace xq {
namespace {

std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    for (const WordSpan& w : CheckableWords(text))
        words.emplace_back(text.substr(w.Offset, w.Length));
    return words;
}

using Words = std::vector<std::string>;

// One checker for the whole file: loading the Russian dictionary takes a
// moment.
SpellChecker& Checker() {
    static SpellChecker checker;
    return checker;
}

TEST(CheckableWords, ProseCaptionsAndWhatIsLeftOut) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"Корова пошла в лес.", {"Корова", "пошла", "в", "лес"}},
        {"Don't stop, teh end!", {"Don't", "stop", "teh", "end"}},
        {"Кто-то пришёл — то ли друг…", {"Кто-то", "пришёл", "то", "ли", "друг"}},
        {"Ivan’s well-known", {"Ivan’s", "well-known"}},
        // A hyphen or an apostrophe that does not join two letters is not a word's.
        {"- да -нет 'so' end-", {"да", "нет", "so", "end"}},
        // Numbers and words with digits are left out.
        {"В 1995 году x2 и 2-й раз, 3.14", {"В", "году", "и", "раз"}},
        // Links: the caption is checked, the target and the markup never.
        {"[[Пойти в лес->/лес/опушка]]", {"Пойти", "в", "лес"}},
        {"[[глава12]]", {}},
        {"[[опушка]] и [[Назад->назад]]", {"и", "Назад"}},
        {"[[a->b->c]]", {"a", "b"}},
        // "[[" without "]]" on its line is plain text; links never span lines.
        {"[[Пойти в лес", {"Пойти", "в", "лес"}},
        {"[[раз\nдва]]", {"раз", "два"}},
        // A stress mark stays inside its word; other scripts are not checked.
        {"молоко\xCC\x81 λόγος", {"молоко\xCC\x81"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WordsOf(c.text), c.words);
    }
}

TEST(CheckableWords, OffsetsPointIntoTheText) {
    const std::string text = "Он сказал: [[Иди->путь]] teh";
    const std::vector<WordSpan> words = CheckableWords(text);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[2].Offset, text.find("Иди"));
    EXPECT_EQ(words[2].Length, std::string("Иди").size());
    EXPECT_EQ(words[3].Offset, text.size() - 3);
    // Ill-formed bytes are no letters and stop nothing from being read.
    EXPECT_EQ(WordsOf("\xFF\xFEслово\x80"), Words{"слово"});
}

// Against the link table the book check and the reader share: every word
// of a caption written before "->" is checked; a word that stands only in
// targets never is; text with no link is checked whole.
TEST(CheckableWords, FollowTheSharedLinkTable) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream in(line);
        for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
        return out;
    };
    auto letterRuns = [](const std::string& s) {
        Words runs;
        std::string run;
        for (char c : s + " ") {
            if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80)) {
                run += c;
            } else if (!run.empty()) {
                runs.push_back(run);
                run.clear();
            }
        }
        return runs;
    };
    auto count = [](const Words& words, const std::string& w) {
        return std::count(words.begin(), words.end(), w);
    };
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = fields(line);
        std::string text = f[0];
        for (size_t at; (at = text.find("<LF>")) != std::string::npos;) text.replace(at, 4, "\n");
        SCOPED_TRACE(line);
        const Words checked = WordsOf(text);
        const Words all = letterRuns(text);
        if (f[1] == "not a link") {
            EXPECT_EQ(checked, all);
            continue;
        }
        Words inTargets;
        for (size_t k = 1; k + 1 < f.size(); k += 2) {
            std::string target = f[k + 1];
            const size_t mark = target.find(" (ends the book)");
            if (mark != std::string::npos) target.resize(mark);
            for (const std::string& w : letterRuns(target)) inTargets.push_back(w);
            if (f[k] != target && text.find(f[k] + "->") != std::string::npos) {
                for (const std::string& w : letterRuns(f[k])) {
                    EXPECT_GE(count(checked, w), 1) << w;
                }
            }
        }
        for (const std::string& w : inTargets) {
            if (count(all, w) == count(inTargets, w)) {
                EXPECT_EQ(count(checked, w), 0) << w;
            }
        }
    }
}

TEST(SpellChecker, RussianAndEnglishAtOnce) {
    SpellChecker& checker = Checker();
    const struct {
        const char* word;
        bool correct;
    } cases[] = {
        {"карова", false},
        {"исчо", false},
        {"teh", false},
        {"recieve", false},
        {"корова", true},
        {"Корова", true},
        {"ещё", true},
        {"пришёл", true},
        {"кто-то", true},
        {"receive", true},
        {"don't", true},
        {"Don’t", true},
        {"well-known", true},
        {"молоко\xCC\x81", true},
        // Each word by its script: a Latin "о" inside a Russian word is a slip.
        {"кoрова", false},
        {"forest", true},
        {"форест", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(checker.IsCorrect(c.word), c.correct);
        EXPECT_EQ(checker.IsCorrect(c.word), c.correct);  // the cached answer is the same
    }
    for (const char* prose : {"Мы вышли из дома рано утром и пошли по дороге к реке.",
                              "The knight rode through the dark forest at night."})
        for (const std::string& w : WordsOf(prose)) EXPECT_TRUE(checker.IsCorrect(w)) << w;
}

TEST(SpellChecker, SuggestsInTheWordsLanguage) {
    SpellChecker& checker = Checker();
    const auto has = [](const std::vector<std::string>& list, const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    const std::vector<std::string> ru = checker.Suggest("карова");
    EXPECT_TRUE(has(ru, "корова"));
    EXPECT_LE(ru.size(), 8u);
    EXPECT_TRUE(has(checker.Suggest("recieve"), "receive"));
    // A look-alike letter of the other script: the word in its own script first.
    EXPECT_EQ(checker.Suggest("кoрова").at(0), "корова");  // Latin "o"
    EXPECT_EQ(checker.Suggest("fоrest").at(0), "forest");  // Cyrillic "о"
    EXPECT_TRUE(checker.Suggest("1995").empty());
}

TEST(SpellChecker, IgnoreLastsTheSession) {
    SpellChecker checker;
    EXPECT_FALSE(checker.IsCorrect("Хоббитания"));
    checker.Ignore("Хоббитания");
    EXPECT_TRUE(checker.IsCorrect("Хоббитания"));
    EXPECT_FALSE(SpellChecker().IsCorrect("Хоббитания"));
}

TEST(SpellChecker, BookWordsAreKeptBesideTheBook) {
    EXPECT_EQ(BookWordsPathFor("dir/book.xml"), "dir/book.words.txt");
    EXPECT_EQ(BookWordsPathFor("/a.b/book"), "/a.b/book.words.txt");
    EXPECT_EQ(BookWordsPathFor("/x/my.book.xml"), "/x/my.book.words.txt");

    test::TempDir dir;
    const std::string path = BookWordsPathFor(dir.File("book.xml"));
    test::WriteBytes(path, "\xEF\xBB\xBFзюзя\r\n\nquux\n");
    {
        SpellChecker checker;
        checker.UseBookWords(path);
        EXPECT_EQ(checker.BookWordsPath(), path);
        EXPECT_TRUE(checker.IsCorrect("зюзя"));
        EXPECT_TRUE(checker.IsCorrect("Зюзя"));  // at the start of a sentence
        EXPECT_TRUE(checker.IsCorrect("Quux"));
        EXPECT_FALSE(checker.IsCorrect("бармаглот"));
        checker.AddToBookWords("бармаглот");
        checker.AddToBookWords("бармаглот");
        EXPECT_TRUE(checker.IsCorrect("бармаглот"));
        EXPECT_TRUE(checker.IsCorrect("Бармаглот"));
        // Listed with a capital, it is not accepted in lower case.
        checker.AddToBookWords("Шмыга");
        EXPECT_FALSE(checker.IsCorrect("шмыга"));
    }
    EXPECT_EQ(test::ReadBytes(path), "quux\nШмыга\nбармаглот\nзюзя\n");
    SpellChecker again;
    EXPECT_FALSE(again.IsCorrect("бармаглот"));
    again.UseBookWords(path);
    EXPECT_TRUE(again.IsCorrect("бармаглот"));
    // A missing list is an empty one; adding a word makes it.
    const std::string fresh = dir.File("new.words.txt");
    again.UseBookWords(fresh);
    EXPECT_FALSE(again.IsCorrect("бармаглот"));
    again.AddToBookWords("бармаглот");
    EXPECT_EQ(test::ReadBytes(fresh), "бармаглот\n");
}

// Dictionaries in an 8-bit encoding (the SET line of their .aff) are
// spoken to in UTF-8 all the same: words go in converted, suggestions
// come back converted.
TEST(SpellChecker, DictionariesInTheirOwnEncodings) {
    test::TempDir dir;
    auto write = [&](const std::string& name, const std::string& aff, const std::string& dic) {
        test::WriteBytes(dir.File(name + ".aff"), aff);
        test::WriteBytes(dir.File(name + ".dic"), dic);
    };
    write("en_US", "SET ISO8859-1\nTRY aefc\n", "2\ncaf\xE9\nfacade\n");                // café
    write("ru_RU", "SET KOI8-R\nTRY \xC5\xCC\xCB\xC1\xA3\n", "1\n\xA3\xCC\xCB\xC1\n");  // ёлка
    SpellChecker checker(dir.Path());
    EXPECT_TRUE(checker.IsCorrect("café"));
    EXPECT_FALSE(checker.IsCorrect("cafe"));
    EXPECT_TRUE(checker.IsCorrect("ёлка"));
    EXPECT_FALSE(checker.IsCorrect("ёлко"));
    EXPECT_EQ(checker.Suggest("cafe"), std::vector<std::string>{"café"});
    EXPECT_EQ(checker.Suggest("ёлко"), std::vector<std::string>{"ёлка"});
}

TEST(SpellChecker, FailuresSayWhy) {
    test::TempDir dir;
    try {
        SpellChecker checker(dir.Path());
        FAIL() << "no dictionary, yet it loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.File("ru_RU.aff")), std::string::npos) << e.what();
    }
    SpellChecker checker;
    EXPECT_THROW(checker.AddToBookWords("слово"), std::runtime_error);  // no list in use
    // A list in a folder that is not there cannot be written: the reason comes along.
    checker.UseBookWords(dir.File("no/such/book.words.txt"));
    try {
        checker.AddToBookWords("слово");
        FAIL() << "written into a missing folder";
    } catch (const FileError& e) {
        EXPECT_NE(e.Details().find("no/such"), std::string::npos) << e.Details();
    }
    EXPECT_FALSE(checker.IsCorrect("кароваа"));
}

// The book's word list follows the book file's rules: written at a link's
// target, refused when read-only, never replacing what is not a regular
// file; one that cannot be read stays the book's list and says why.
TEST(SpellChecker, TheWordListIsKeptAsTheBookIs) {
    const struct {
        const char* name;
        std::function<void(const std::string& list, const std::string& shared)> make;
        std::string reason;  // why adding a word fails; empty: it is added
    } cases[] = {
        {"a read-only list",
         [](const std::string& list, const std::string&) {
             test::WriteBytes(list, "слово\n");
             ::chmod(list.c_str(), 0444);
         },
         "Permission denied"},
        {"a link to a shared list: the shared list gets the word",
         [](const std::string& list, const std::string& shared) {
             test::WriteBytes(shared, "слово\n");
             ::symlink(shared.c_str(), list.c_str());
         },
         ""},
        {"a FIFO", [](const std::string& list, const std::string&) { ::mkfifo(list.c_str(), 0600); },
         "not a regular file: FIFO"},
        {"a device", [](const std::string& list,
                        const std::string&) { ::symlink("/dev/null", list.c_str()); },
         "not a regular file: character device"},
        {"a link loop",
         [](const std::string& list, const std::string&) { ::symlink(list.c_str(), list.c_str()); },
         "Too many levels of symbolic links"},
        {"a list over the size limit",
         [](const std::string& list, const std::string&) {
             test::WriteBytes(list, "");
             ::truncate(list.c_str(), static_cast<off_t>(kMaxWordListBytes) + 1);
         },
         "File too large"},
    };
    SpellChecker checker;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string list = dir.File("book.words.txt"), shared = dir.File("shared.txt");
        c.make(list, shared);
        struct stat before {};
        ::lstat(list.c_str(), &before);
        try {
            checker.UseBookWords(list);
        } catch (const FileError& e) {
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
        }
        EXPECT_EQ(checker.BookWordsPath(), list);
        try {
            checker.AddToBookWords("бармаглот");
            EXPECT_EQ(c.reason, "") << "added";
        } catch (const FileError& e) {
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
            EXPECT_NE(c.reason, "");
        }
        struct stat after {};
        ::lstat(list.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);  // the same entry, never replaced
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (c.reason.empty()) {
            EXPECT_EQ(test::ReadBytes(shared), "бармаглот\nслово\n");
        }
        EXPECT_EQ(FolderEntries(dir.Path()).size(), c.reason.empty() ? 2u : 1u);
    }
}

TEST(SpellingProblems, EachUnknownWordOncePerChapterInTextOrder) {
    const auto book = test::LoadedBook(test::Cp1251Xml(
        "<book><project name=\"Book\" dir=\"out\"/>"
        "<chapter id=\"a\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">Teh карова и teh "
        "карова.\n[[Пойти в лес->/лес/опушка]] [[Исчо раз->a]] [[глава12]] 1995 x2</chapter>"
        "<chapter id=\"b\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">карова</chapter>"
        "<chapter id=\"c\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">Всё хорошо.</chapter>"
        "</book>"));
    SpellChecker checker;
    size_t words = 0;
    const std::vector<Problem> problems = SpellingProblems(*book, checker, &words);
    const struct {
        const char* chapter;
        const char* word;
    } expected[] = {
        {"/a", "Teh"}, {"/a", "карова"}, {"/a", "teh"}, {"/a", "Исчо"}, {"/b", "карова"}};
    ASSERT_EQ(problems.size(), std::size(expected));
    for (size_t k = 0; k < problems.size(); ++k) {
        const Problem& p = problems[k];
        EXPECT_EQ(p.ChapterId, expected[k].chapter);
        EXPECT_EQ(Cp1251ToUtf8(p.Message), std::string("Unknown word: ") + expected[k].word);
        EXPECT_EQ(Cp1251ToUtf8(p.Target), expected[k].word);
        EXPECT_EQ(p.Level, Severity::Warning);
        EXPECT_EQ(p.Kind, ProblemKind::Spelling);
    }
    EXPECT_EQ(words, 13u);
    EXPECT_EQ(checker.DistinctWordsChecked(), 11u);
}

// check --all --spelling, run as a real process: one warning line per
// unknown word per chapter, the book's word list beside the file honoured,
// and nothing changed without --spelling.
TEST(CliSpelling, LinesJsonAndTheBooksWordList) {
    test::TempDir dir;
    const std::string book = dir.File("book.xml");
    test::WriteBytes(
        book, test::Cp1251Xml("<book><project name=\"Book\" dir=\"out\"/>"
                              "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"b\">Корова и "
                              "карова, teh end.</chapter>"
                              "<chapter id=\"b\" type=\"Question\" splash=\"\" next=\"$$$END$$$\">"
                              "[[Исчо раз->a]] [[Всё->$$$END$$$]] Хрюндель</chapter></book>"));
    test::WriteBytes(dir.File("book.words.txt"), "хрюндель\n");
    const std::string cli = std::string(XQ_CLI) + " ";
    const struct {
        std::string args;
        std::string out;
        int status;
    } cases[] = {
        {"check --all --spelling " + book,
         "Information: All is ok!\n"
         "Warning: /a: Unknown word: карова\n"
         "Warning: /a: Unknown word: teh\n"
         "Warning: /b: Unknown word: Исчо\n",
         0},
        {"check --all " + book, "Information: All is ok!\n", 0},
        {"check --all --spelling --json " + book,
         "{\"file\":\"" + book +
             "\",\"loaded\":true,\"messages\":[{\"title\":\"Information\",\"text\":\"All is "
             "ok!\"}],\"problems\":["
             "{\"severity\":\"warning\",\"chapter\":\"/a\",\"message\":\"Unknown word: "
             "карова\",\"target\":\"карова\",\"kind\":\"spelling\"},"
             "{\"severity\":\"warning\",\"chapter\":\"/a\",\"message\":\"Unknown word: "
             "teh\",\"target\":\"teh\",\"kind\":\"spelling\"},"
             "{\"severity\":\"warning\",\"chapter\":\"/b\",\"message\":\"Unknown word: "
             "Исчо\",\"target\":\"Исчо\",\"kind\":\"spelling\"}],"
             "\"errors\":0,\"warnings\":3,\"spelling\":{\"words\":9,\"distinct\":9}}\n",
         0},
        {"check --spelling " + book, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const test::RunResult r = test::RunCommand(cli + c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    // A list that cannot be read is named with its reason; the rest of the
    // check still runs.
    test::WriteBytes(dir.File("book.words.txt"), "");
    ASSERT_EQ(::truncate(dir.File("book.words.txt").c_str(),
                         static_cast<off_t>(kMaxWordListBytes) + 1),
              0);
    const test::RunResult large = test::RunCommand(cli + "check --all --spelling " + book);
    EXPECT_EQ(large.status, 1);
    EXPECT_NE(large.out.find("Error: The book's word list can't be read (File too large (more "
                             "than 67108864 bytes)): " +
                             dir.File("book.words.txt") + "\n"),
              std::string::npos)
        << large.out;
    EXPECT_NE(large.out.find("Warning: /a: Unknown word: teh\n"), std::string::npos) << large.out;
    // The list is read as the file stands: without it, the name is unknown too.
    std::remove(dir.File("book.words.txt").c_str());
    const test::RunResult r = test::RunCommand(cli + "check --all --spelling " + book);
    EXPECT_NE(r.out.find("Warning: /b: Unknown word: Хрюндель\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace xq
