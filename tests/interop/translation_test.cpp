// A book's translation through gettext catalogues: the template, the
// translated book, hostile catalogues, and the round with gettext's own
// msgmerge and msgfmt.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BookSupport.h"
#include "TestSupport.h"
#include "check/StoryGraph.h"
#include "interop/Catalogue.h"
#include "interop/TranslatedBook.h"
#include "platform/Files.h"

namespace xq {
namespace {

using test::LoadedBook;
using test::Reloaded;
using test::RunCommand;
using test::TempDir;
using test::WriteBytes;

// Two equal captions in one chapter, a link inside a sentence, a link
// without a caption, quotes, a backslash and a tab that the PO syntax
// escapes, and lines ended by CR LF.
const std::string kBook = test::Cp1251Xml(R"(<book>
<project name="Road" dir="out" splashdir="pics"/>
<chapter id="start" type="Text" splash="forest.png" next="road\fork">
Утро. "Пора" в путь	\ сказал он.
Второй строкой.
</chapter>
<chapter id="road\fork" type="Question" splash="" next="$$$END$$$">&#13;
Развилка. Или [[назад->start]].&#13;
[[Налево->road\river]]&#13;
[[Налево->road/hills]]&#13;
[[road/hills]]&#13;
</chapter>
<chapter id="road/river" type="Text" splash="river.png" next="end">Река.</chapter>
<chapter id="road/hills" type="Question" splash="" next="end">
Горы.
[[Вниз->end]]
</chapter>
<chapter id="end" type="Text" splash="" next="$$$END$$$">Конец.</chapter>
</book>
)");

// Identifies a catalogue entry by context and source text alone. Translation, place and comment
// are left out, so a template still equals the one read back from its file when only those differ.
struct Entry {
    std::string Context, Source;
    bool operator==(const Entry& o) const { return Context == o.Context && Source == o.Source; }
};
// gtest prints a failed comparison of entry lists through this operator; it has to stay in the
// namespace of Entry to be found.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.Context << ": \"" << e.Source << "\"}";
}

// Keeps the catalogue's order, so a comparison of two results also fails when the same entries
// come in another order.
std::vector<Entry> EntriesOf(const Catalogue& catalogue) {
    std::vector<Entry> entries;
    for (const CatalogueEntry& e : catalogue.Entries) entries.push_back({e.Context, e.Source});
    return entries;
}

// The book as the phone plays it: ids, where each chapter leads, pictures.
struct Shape {
    // Kept as the book stores them, without conversion to UTF-8, since shapes are only compared
    // with one another.
    std::vector<std::string> Ids, Splashes, NextLinks;
    // The graph BuildStoryGraph makes of the book. It stands beside NextLinks because the choices
    // of a Question chapter sit in its text, where the next attribute does not show them.
    std::vector<std::vector<int>> Leads;
    bool operator==(const Shape& o) const {
        return Ids == o.Ids && Splashes == o.Splashes && NextLinks == o.NextLinks && Leads == o.Leads;
    }
};
// Tests take one shape before TranslateBook, which changes the book in place, and one after
// Reloaded; equal shapes mean the translation touched only what is read.
Shape ShapeOf(const TBook& book) {
    Shape shape;
    // Chapters are numbered from 1 to TagCount inclusive, so in kBook Tags[2] is the fork.
    for (int k = 1; k <= book.TagCount; ++k) {
        shape.Ids.push_back(book.Tags[k].Id);
        shape.Splashes.push_back(book.Tags[k].Splash);
        shape.NextLinks.push_back(book.Tags[k].Next);
    }
    shape.Leads = BuildStoryGraph(book).Next;
    return shape;
}

// A catalogue of the book's template with every entry translated by `translate`.
Catalogue Filled(const Catalogue& pot, const std::string& language,
                 std::string (*translate)(const std::string&)) {
    // Works on a copy: contexts, sources and places stay those of the template, which is what lets
    // TranslateBook match the entries to the book again.
    Catalogue po = pot;
    po.Language = language;
    for (CatalogueEntry& e : po.Entries) e.Translation = translate(e.Source);
    return po;
}

// Keeps the whole source behind a plain ASCII prefix, so the expected result follows from the
// source ("назад" gives "EN назад"), a caption stays on one line and no link markup is added.
std::string Marked(const std::string& source) { return "EN " + source; }

// Writes the catalogue as we write every catalogue and checks it with msgfmt.
std::string Written(const TempDir& dir, const std::string& name, const Catalogue& catalogue) {
    // The path is returned so that a caller can hand the checked file straight to ReadCatalogue or
    // msgmerge.
    const std::string path = dir.File(name);
    WriteBytes(path, CatalogueText("Road", catalogue));
    const auto check = RunCommand("msgfmt --check -o /dev/null '" + path + "'");
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_EQ(check.status, 0) << check.err;
    return path;
}

// Takes the id in its stored form, such as "/road/river" for the chapter written road/river, and
// converts the text to UTF-8 to match the literals here. The index is used unchecked, so the id
// must be one the book has.
std::string TextOf(const TBook& book, const char* id) {
    return Cp1251ToUtf8(book.Tags[TagIndexOf(book, id)].Text);
}

TEST(TranslationTemplate, OffersWhatTheReaderReadsAndNothingElse) {
    auto book = LoadedBook(kBook);
    const Catalogue pot = TranslationTemplate(*book);
    // Each chapter gives its text first and then its captions in link order. The link inside the
    // fork's sentence is choice 1 and its caption also stays in the sentence, while links on lines
    // of their own leave the text. The two "Налево" share a source and are told apart only by
    // their contexts, choice 2 and choice 3.
    EXPECT_EQ(EntriesOf(pot), (std::vector<Entry>{
                                  {"/start", "Утро. \"Пора\" в путь\t\\ сказал он.\nВторой строкой."},
                                  {"/road/fork", "Развилка. Или назад."},
                                  {"/road/fork, choice 1", "назад"},
                                  {"/road/fork, choice 2", "Налево"},
                                  {"/road/fork, choice 3", "Налево"},
                                  // no caption: the reader shows the target as written
                                  {"/road/fork, choice 4", "road/hills"},
                                  {"/road/river", "Река."},
                                  {"/road/hills", "Горы."},
                                  {"/road/hills, choice 1", "Вниз"},
                                  {"/end", "Конец."},
                              }));
    for (const CatalogueEntry& e : pot.Entries) {
        EXPECT_EQ(e.Source.find("[["), std::string::npos) << e.Source;
        EXPECT_EQ(e.Source.find("->"), std::string::npos) << e.Source;
        EXPECT_EQ(e.Source.find(".png"), std::string::npos) << e.Source;
        // The fork's lines end in CR LF in the book, but a source holds bare line feeds.
        EXPECT_EQ(e.Source.find('\r'), std::string::npos) << e.Source;
        EXPECT_TRUE(e.Translation.empty());
    }
    // Entry 2 is the first caption of the second chapter, after the texts of start and fork. The
    // two places lie four lines apart, as the two chapters do in kBook.
    EXPECT_EQ(pot.Entries[0].Place, "book.xml:4");
    EXPECT_EQ(pot.Entries[2].Place, "book.xml:8");
    EXPECT_EQ(pot.Entries[2].Comment, "The caption of choice 1.");
    TempDir dir;
    // The round through a file covers the escapes: the quotes, tab and backslash of the first text
    // must come back as they were.
    const Catalogue back = ReadCatalogue(Written(dir, "book.pot", pot));
    EXPECT_EQ(EntriesOf(back), EntriesOf(pot));
}

TEST(TranslateBook, ChangesTheTextsAndKeepsEveryIdLinkAndPicture) {
    auto book = LoadedBook(kBook);
    const Shape before = ShapeOf(*book);
    TempDir dir;
    const Catalogue po =
        ReadCatalogue(Written(dir, "en.po", Filled(TranslationTemplate(*book), "en_GB", Marked)));
    const TranslationReport report = TranslateBook(*book, po);
    // Five chapter texts and five captions: four in the fork, one in the hills.
    EXPECT_EQ(report.Translated, 10);
    // The streamed message is evaluated only when the check fails, and then there is a first line
    // to index.
    EXPECT_TRUE(TranslationReportLines(report).empty()) << TranslationReportLines(report)[0];
    // The header says en_GB; the territory is dropped.
    EXPECT_EQ(report.Language, "en");

    auto translated = Reloaded(*book);
    EXPECT_EQ(ShapeOf(*translated), before);
    EXPECT_EQ(translated->Language, "en");
    EXPECT_EQ(translated->ProjectName, "Road");
    EXPECT_EQ(translated->SplashDir, "pics");
    // The template's source had no line break at its end, yet the translated chapter ends with
    // one, as the original chapter does.
    EXPECT_EQ(TextOf(*translated, "/start"),
              "EN Утро. \"Пора\" в путь\t\\ сказал он.\nВторой строкой.\n");
    // A link inside the sentence is read the same: the sentence shows its
    // caption and the choice follows on a line of its own.
    EXPECT_EQ(Cp1251ToUtf8(ShownQuestionText(translated->Tags[2].Text)),
              "EN Развилка. Или назад.\r\n");
    // Reads the links from the stored text, to show that each target is still spelled as the
    // author wrote it, road\river with its backslash included.
    std::vector<std::string> captions;
    for (const ChoiceLink& link : ScanChoiceLinks(translated->Tags[2].Text).Links)
        captions.push_back(Cp1251ToUtf8(link.Caption) + " -> " + Cp1251ToUtf8(link.Target));
    // The last link had no caption in the book. Translated, it gains one, "EN road/hills", and
    // still leads to road/hills.
    EXPECT_EQ(captions, (std::vector<std::string>{"EN назад -> start", "EN Налево -> road\\river",
                                                  "EN Налево -> road/hills",
                                                  "EN road/hills -> road/hills"}));
    // A second round with the translated book's own template finds the same pieces.
    EXPECT_EQ(TranslationTemplate(*translated).Entries.size(), 10u);
}

TEST(TranslateBook, KeepsTheSourceTextWhereTheCatalogueCannotStandInForIt) {
    // One catalogue entry and what must come of it. An empty Listed skips the search of the report
    // and a null KeptId skips the comparison of texts; the shape of the book is compared in every
    // case.
    struct Case {
        const char* What;
        std::string Entries;  // PO entries after the header
        std::string Listed;   // the line of the report that names it
        const char* KeptId;   // the chapter that keeps its source text
    };
    // "Left]] [[x->end" would close its link early and open a second one, so it is refused, while
    // an arrow outside brackets makes no link. An entry whose context still exists but whose
    // source differs counts as gone from the book. In the fuzzy case the nine texts missing from
    // the file and the one fuzzy entry make up the ten, and the report names them together.
    const std::vector<Case> cases = {
        {"a caption holding ]]", "msgctxt \"/road/fork, choice 2\"\nmsgid \"Налево\"\nmsgstr \"Left]] [[x->end\"\n",
         "/road/fork, choice 2: the translation would change the link markup (refused; the source text is kept)",
         "/road/fork"},
        {"a text bringing a link", "msgctxt \"/road/river\"\nmsgid \"Река.\"\nmsgstr \"River [[go->end]]\"\n",
         "/road/river: the translation would change the link markup (refused; the source text is kept)",
         "/road/river"},
        {"an arrow in a text", "msgctxt \"/end\"\nmsgid \"Конец.\"\nmsgstr \"The end -> start\"\n", "", nullptr},
        {"a caption of two lines", "msgctxt \"/road/hills, choice 1\"\nmsgid \"Вниз\"\nmsgstr \"Down\\nnow\"\n",
         "/road/hills, choice 1: a caption is one line (refused; the source text is kept)", "/road/hills"},
        {"a plural form",
         "msgctxt \"/road/river\"\nmsgid \"Река.\"\nmsgid_plural \"Реки.\"\nmsgstr[0] \"River.\"\nmsgstr[1] \"Rivers.\"\n",
         "/road/river: a plural form; a book has none (refused; the source text is kept)", "/road/river"},
        {"a character Windows-1251 lacks", "msgctxt \"/end\"\nmsgid \"Конец.\"\nmsgstr \"終わり\"\n",
         "/end: the translation has characters Windows-1251 cannot hold (refused; the source text is kept)",
         "/end"},
        {"a chapter that no longer exists", "msgctxt \"/road/gone\"\nmsgid \"Ушла.\"\nmsgstr \"Gone.\"\n",
         "/road/gone: the book has no such text any more (entry left out)", nullptr},
        {"a text that changed since", "msgctxt \"/end\"\nmsgid \"Конец книги.\"\nmsgstr \"The end.\"\n",
         "/end: the book has no such text any more (entry left out)", "/end"},
        {"a fuzzy entry", "#, fuzzy\nmsgctxt \"/end\"\nmsgid \"Конец.\"\nmsgstr \"The end.\"\n",
         "9 untranslated, 1 fuzzy: /start, /road/fork, /road/fork, choice 1, /road/fork, choice 2, "
         "/road/fork, choice 3, /road/fork, choice 4, /road/river, /road/hills, /road/hills, choice 1, "
         "/end (the source text is kept)",
         "/end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        const std::string po = dir.File("en.po");
        WriteBytes(po,
                   "msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n"
                   "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" +
                       c.Entries);
        // A fresh book for each case, because TranslateBook changes the one it is given.
        auto book = LoadedBook(kBook);
        // Has to be read before the translation, or it would be compared with itself.
        const std::string source = c.KeptId ? TextOf(*book, c.KeptId) : "";
        const Shape before = ShapeOf(*book);
        const TranslationReport report = TranslateBook(*book, ReadCatalogue(po));
        const std::vector<std::string> lines = TranslationReportLines(report);
        if (!c.Listed.empty()) {
            // Looks for the exact line anywhere in the report, since the texts a case leaves
            // untranslated may add lines of their own.
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.Listed), lines.end())
                << testing::PrintToString(lines);
        }
        auto translated = Reloaded(*book);
        // Holds for refused, stale and accepted entries alike.
        EXPECT_EQ(ShapeOf(*translated), before);
        if (c.KeptId) {
            EXPECT_EQ(TextOf(*translated, c.KeptId), source);
        }
    }
}

TEST(ReadCatalogue, RefusesWhatIsNotAReadableUtf8Catalogue) {
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Reason;  // part of the FileError's reason
    };
    const std::vector<Case> cases = {
        {"another charset",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=KOI8-R\\n\"\n\nmsgid \"a\"\nmsgstr \"\\xc1\"\n",
         "the catalogue is in KOI8-R, not UTF-8"},
        {"a lying UTF-8 header",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"a\"\nmsgstr \"\xc1\xc2\"\n",
         "line 5: invalid multibyte sequence"},
        {"a broken file", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"b\n",
         "end-of-line within string"},
        {"no catalogue at all", "<html></html>\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        WriteBytes(dir.File("x.po"), c.Bytes);
        try {
            ReadCatalogue(dir.File("x.po"));
            // Reached only when nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.Reason();
        }
    }
    EXPECT_THROW(ReadCatalogue("/nonexistent/en.po"), FileError);
}

TEST(TranslateBook, TakesTheBookLanguageFromTheHeader) {
    // Pairs of the catalogue's language and the book's language afterwards. The book starts as ru:
    // en_US becomes en, while de and an empty header leave ru in place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en", "en"}, {"en_US", "en"}, {"ru_RU", "ru"}, {"de", "ru"}, {"", "ru"}};
    for (const auto& [header, language] : cases) {
        SCOPED_TRACE(header);
        auto book = LoadedBook(test::Cp1251Xml(
            "<book><project name=\"Road\" dir=\"out\" splashdir=\"pics\" language=\"ru\"/>"
            "<chapter id=\"a\" type=\"Text\" splash=\"\" next=\"$$$END$$$\">A.</chapter></book>"));
        // Has no entries at all, so the language is taken from the header even when no text is
        // translated.
        Catalogue catalogue;
        catalogue.Language = header;
        TranslateBook(*book, catalogue);
        EXPECT_EQ(Reloaded(*book)->Language, language);
    }
}

// gettext's msgmerge carries a catalogue over to a changed book: the
// unchanged texts keep their translations, the changed one comes back
// fuzzy and the translated book keeps its source text.
TEST(TranslationRound, MsgmergeKeepsTranslationsAndMarksChangedTextsFuzzy) {
    TempDir dir;
    auto book = LoadedBook(kBook);
    const std::string old =
        Written(dir, "en.po", Filled(TranslationTemplate(*book), "en", Marked));
    std::string changedBytes = kBook;
    // kBook holds Windows-1251 bytes, so the words sought must be converted too; otherwise find
    // would return npos and replace would throw.
    const std::string from = Utf8ToCp1251("Развилка.");
    // Changes the sentence of one chapter only, so exactly one source, that of /road/fork, differs
    // from the old catalogue.
    changedBytes.replace(changedBytes.find(from), from.size(), Utf8ToCp1251("Развилка дорог."));
    auto changed = LoadedBook(changedBytes);
    Catalogue pot = TranslationTemplate(*changed);
    const std::string newPot = Written(dir, "book.pot", pot);
    const std::string merged = dir.File("merged.po");
    // The order matters: the old translations come first, then the new template that decides which
    // entries the result has.
    const auto run = RunCommand("msgmerge --quiet -o '" + merged + "' '" + old + "' '" + newPot + "'");
    // Fatal, because everything below reads the merged file.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RunCommand("msgfmt --check -o /dev/null '" + merged + "'").status, 0);

    const Catalogue catalogue = ReadCatalogue(merged);
    for (const CatalogueEntry& e : catalogue.Entries) {
        // Fuzzy for the changed text and for no other, the captions of the same chapter included.
        EXPECT_EQ(e.Fuzzy, e.Context == "/road/fork") << e.Context;
        if (e.Context != "/road/fork") {
            EXPECT_EQ(e.Translation, "EN " + e.Source);
        }
    }
    // Applied to the changed book, the one the merged catalogue was made for; in the first book
    // the fork's new source would not be found.
    const TranslationReport report = TranslateBook(*changed, catalogue);
    EXPECT_EQ(report.Fuzzy, std::vector<std::string>{"/road/fork"});
    EXPECT_TRUE(report.Stale.empty());
    auto translated = Reloaded(*changed);
    EXPECT_EQ(Cp1251ToUtf8(ShownQuestionText(translated->Tags[2].Text)),
              "Развилка дорог. Или назад.\r\n");
    // Links counts from 0, so this is choice 2. Its caption is translated although the sentence of
    // the same chapter keeps its source: each entry is taken or left on its own.
    EXPECT_EQ(ScanChoiceLinks(translated->Tags[2].Text).Links[1].Caption, Utf8ToCp1251("EN Налево"));
    EXPECT_EQ(TextOf(*translated, "/road/river"), "EN Река.");
}

// The command line: the template by OUT's extension, the translated book
// written as every output is, never over the input or another book.
TEST(TranslateCommand, WritesTheTemplateAndTheBookAndRefusesToReplaceABook) {
    TempDir dir;
    const std::string book = dir.File("book.xml"), pot = dir.File("book.pot");
    WriteBytes(book, kBook);
    const std::string cli = XQ_CLI;
    auto run = RunCommand(cli + " export '" + book + "' '" + pot + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RunCommand("msgfmt --check -o /dev/null '" + pot + "'").status, 0);
    const std::string po = dir.File("en.po");
    // Translates one text of the ten, which gives the counts of 1 and 9 expected in the output
    // below.
    WriteBytes(po, "msgid \"\"\nmsgstr \"Language: en\\nContent-Type: text/plain; charset=UTF-8\\n\"\n\n"
                   "msgctxt \"/end\"\nmsgid \"Конец.\"\nmsgstr \"The end.\"\n");

    const std::string out = dir.File("book-en.xml");
    run = RunCommand(cli + " translate '" + book + "' '" + po + "' '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // Untranslated texts are only a warning on standard output; the command still exits with 0 and
    // writes the book.
    EXPECT_NE(run.out.find("Warning: 9 untranslated: /start, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Translated 1 of 10 texts into en to "), std::string::npos) << run.out;
    auto translated = LoadedBook(test::ReadBytes(out));
    EXPECT_EQ(TextOf(*translated, "/end"), "The end.");
    EXPECT_EQ(translated->Language, "en");

    // The run above must come first, because it leaves the book-en.xml that the first target finds
    // in its way. The other two are the command's own inputs. Each must end in status 1, an error
    // naming the target, and a file unchanged byte for byte.
    for (const std::string& target : {out, book, po}) {
        SCOPED_TRACE(target);
        const std::string before = test::ReadBytes(target);
        run = RunCommand(cli + " translate '" + book + "' '" + po + "' '" + target + "'");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("xml2quillet-cli: " + target + ": "), std::string::npos) << run.err;
        EXPECT_EQ(test::ReadBytes(target), before);
    }
}

}  // namespace
}  // namespace xq
