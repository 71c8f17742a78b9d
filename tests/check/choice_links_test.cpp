// The choice-link grammar, from the case table the phone reader's tests
// read as well.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "check/ChoiceLinks.h"
#include "check/LinkTargets.h"
#include "check/StoryGraph.h"
#include "model/ChapterIds.h"
#include "platform/Encoding.h"

namespace xq {
namespace {

// Splits on tabs. An empty field between two tabs is kept, but one after a final tab is lost, and
// an empty line gives no fields at all. Callers skip empty lines before they use the first field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

// A target the table marks as ending the book; the mark is taken off.
constexpr std::string_view kEndsBook = " (ends the book)";
// Returns whether the mark was there and shortens the target in place. "$$$END$$$ (ends the book)"
// is 25 characters and the mark 16, so 9 remain; a target without the mark is left as it is.
bool TakeEndMark(std::string& target) {
    // The length is tested first: with a shorter target the subtraction would wrap round, and
    // compare would throw for a position past the end.
    if (target.size() < kEndsBook.size() ||
        target.compare(target.size() - kEndsBook.size(), kEndsBook.size(), kEndsBook) != 0)
        return false;
    target.resize(target.size() - kEndsBook.size());
    return true;
}

std::string WithLineBreaks(std::string text) {
    // The table holds one case a line, so a line break inside a case is written as <LF>. Each pass
    // puts one character in place of four, so the loop ends once no mark is left.
    for (size_t at; (at = text.find("<LF>")) != std::string::npos;) text.replace(at, 4, "\n");
    return text;
}

TEST(ChoiceLinks, SharedCaseTable) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    int cases = 0, number = 0;
    for (std::string line; std::getline(table, line);) {
        // Counts skipped lines as well, so the number in a failure message is the line of the
        // table file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        ++cases;
        const std::vector<std::string> fields = Fields(line);
        // A case needs its text and at least one more field, either "not a link" or the first
        // caption. Stopping here keeps the reads of fields[1] below within range.
        ASSERT_GE(fields.size(), 2u) << "line " << number;
        const LinkScan scan = ScanChoiceLinks(Utf8ToCp1251(WithLineBreaks(fields[0])));
        // The table's book has no chapters: the marker alone ends it.
        const StoryGraph noChapters;
        // A flat list of caption, target, caption, target, in the same layout as the table's
        // fields after the first, so that the two can be compared directly.
        std::vector<std::string> found;
        std::vector<bool> endsFound;
        for (const ChoiceLink& link : scan.Links) {
            found.push_back(Cp1251ToUtf8(link.Caption));
            found.push_back(Cp1251ToUtf8(link.Target));
            // The target is put into its stored form before the graph is asked, as a chapter id
            // would be.
            endsFound.push_back(noChapters.EndsBook(StoredId(link.Target)));
        }
        std::vector<std::string> expected =
            fields[1] == "not a link" ? std::vector<std::string>{}
                                      : std::vector<std::string>(fields.begin() + 1, fields.end());
        std::vector<bool> endsExpected;
        // Targets stand at the odd places of the list. The mark has to come off before the lists
        // are compared below, because the scan returns targets without it.
        for (size_t i = 1; i < expected.size(); i += 2)
            endsExpected.push_back(TakeEndMark(expected[i]));
        EXPECT_EQ(found, expected) << "line " << number << ": " << fields[0];
        EXPECT_EQ(endsFound, endsExpected) << "line " << number << ": " << fields[0];
    }
    EXPECT_GT(cases, 0);  // the table was read at all
}

// The spans come from the same walk as the links: on every case of the
// shared table their caption and target pieces are the table's links, and
// the plain spans are the markup the scan calls suspicious.  UTF-8 and
// Windows-1251 bytes scan alike.
TEST(ChoiceLinks, SpansFollowTheSharedCaseTable) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = Fields(line);
        const std::string utf8 = WithLineBreaks(fields[0]);
        std::vector<std::string> expected =
            fields[1] == "not a link" ? std::vector<std::string>{}
                                      : std::vector<std::string>(fields.begin() + 1, fields.end());
        // Only the removal matters here. Whether a target ends the book is checked in the test
        // above, so the result is not used.
        for (size_t i = 1; i < expected.size(); i += 2) TakeEndMark(expected[i]);
        // The same case is scanned twice, as UTF-8 and as Windows-1251. Offsets are in bytes, so a
        // Cyrillic caption has different ones in each form; the pieces are therefore cut from the
        // scanned text first and converted to UTF-8 after that.
        for (const bool isUtf8 : {true, false}) {
            const std::string text = isUtf8 ? utf8 : Utf8ToCp1251(utf8);
            auto piece = [&](size_t start, size_t end) {
                const std::string bytes = text.substr(start, end - start);
                return isUtf8 ? bytes : Cp1251ToUtf8(bytes);
            };
            std::vector<std::string> found, plain;
            for (const LinkSpan& span : ScanLinkSpans(text)) {
                // Both bounds are asserted before any piece is cut, since substr throws for a
                // start past the end of the text.
                ASSERT_LE(span.Start, span.End) << "line " << number;
                ASSERT_LE(span.End, text.size()) << "line " << number;
                // A plain span is markup that is no link. It goes into its own list and skips the
                // checks for closing brackets, which unclosed markup can't meet.
                if (span.Plain) {
                    plain.push_back(piece(span.Start, span.End));
                    continue;
                }
                EXPECT_EQ(text.substr(span.Start, 2), "[[") << "line " << number;
                EXPECT_EQ(text.substr(span.End - 2, 2), "]]") << "line " << number;
                // Without a caption of its own a link shows its target, and ScanChoiceLinks gives
                // that as the caption. A span has an empty caption piece instead, so the target is
                // put in for the comparison.
                const bool noCaption = span.CaptionStart == span.CaptionEnd;
                found.push_back(noCaption ? piece(span.TargetStart, span.TargetEnd)
                                          : piece(span.CaptionStart, span.CaptionEnd));
                found.push_back(piece(span.TargetStart, span.TargetEnd));
                // Equal arrow offsets mean a link written without an arrow, as in "[[forest]]".
                if (span.ArrowStart != span.ArrowEnd) {
                    EXPECT_EQ(text.substr(span.ArrowStart, span.ArrowEnd - span.ArrowStart), "->")
                        << "line " << number;
                }
            }
            EXPECT_EQ(found, expected) << "line " << number << ": " << fields[0];
            std::vector<std::string> suspicious;
            for (const std::string& markup : ScanChoiceLinks(text).Suspicious)
                suspicious.push_back(isUtf8 ? markup : Cp1251ToUtf8(markup));
            EXPECT_EQ(plain, suspicious) << "line " << number << ": " << fields[0];
        }
    }
}

// Where each piece stands, blanks and a second arrow included.
TEST(ChoiceLinks, SpanOffsets) {
    // Offsets are half-open, the end being one past the last byte. In "[[ a->b -> c ]]" the
    // caption is 3 to 7, "a->b", because the rightmost arrow, at 8 to 10, splits the link; the
    // target is 11 to 12 and the blanks belong to no piece. Unclosed markup runs to the end of its
    // line, and its inner offsets all equal that end: "[[b" in the last case is 6 to 9.
    const struct {
        const char* text;
        std::vector<std::array<size_t, 8>> spans;  // start, end, caption, arrow, target
        std::vector<bool> plain;
    } cases[] = {
        {"[[Go->forest]]", {{0, 14, 2, 4, 4, 6, 6, 12}}, {false}},
        {"x [[forest]]", {{2, 12, 4, 4, 4, 4, 4, 10}}, {false}},
        {"[[ a->b -> c ]]", {{0, 15, 3, 7, 8, 10, 11, 12}}, {false}},
        {"[[Go->]]", {{0, 8, 2, 4, 4, 6, 6, 6}}, {true}},
        {"ab\n[[Go", {{3, 7, 7, 7, 7, 7, 7, 7}}, {true}},
        {"[[a]] [[b\nc]]", {{0, 5, 2, 2, 2, 2, 2, 3}, {6, 9, 9, 9, 9, 9, 9, 9}}, {false, true}},
    };
    for (const auto& c : cases) {
        const std::vector<LinkSpan> spans = ScanLinkSpans(c.text);
        // Stops the test when the counts differ, since the loop below indexes the expected spans
        // by the number found.
        ASSERT_EQ(spans.size(), c.spans.size()) << c.text;
        for (size_t i = 0; i < spans.size(); ++i) {
            const LinkSpan& s = spans[i];
            // The order must match the rows of the table above: the whole span, then caption,
            // arrow and target, each as start and end.
            const std::array<size_t, 8> got = {s.Start,      s.End,      s.CaptionStart,
                                               s.CaptionEnd, s.ArrowStart, s.ArrowEnd,
                                               s.TargetStart, s.TargetEnd};
            EXPECT_EQ(got, c.spans[i]) << c.text << " span " << i;
            EXPECT_EQ(s.Plain, c.plain[i]) << c.text << " span " << i;
        }
    }
}

// Markup the phone shows as text although a link was likely meant.
TEST(ChoiceLinks, SuspiciousMarkup) {
    // Three kinds are expected: an opening with no closing on its line, an arrow with nothing
    // after it, and brackets around blanks. Good links and text without brackets give an empty
    // list.
    const struct {
        const char* text;
        std::vector<std::string> suspicious;
    } cases[] = {
        {"[[Go->forest", {"[[Go->forest"}},
        {"[[Go->]] and [[ ]]", {"[[Go->]]", "[[ ]]"}},
        {"[[a]] [[b", {"[[b"}},
        {"[[a]]\n[[b]]", {}},
        {"no markup at all", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanChoiceLinks(c.text).Suspicious, c.suspicious) << c.text;
}

// Rename finds links by the same grammar the reader uses: on every case
// of the shared table, renaming each target finds exactly the links the
// scan finds, and changes nothing else.
TEST(ChoiceLinks, RewriteFollowsTheSharedCaseTable) {
    std::ifstream table(XQ_LINK_TABLE);
    ASSERT_TRUE(table) << XQ_LINK_TABLE;
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::string text = Utf8ToCp1251(WithLineBreaks(Fields(line)[0]));
        const LinkScan before = ScanChoiceLinks(text);
        // Starts at a value no number of links can equal, so a rewrite that left the count unset
        // would fail the comparison below.
        int count = -1;
        const std::string renamed = RewriteChoiceTargets(
            text, [](std::string_view target) { return "new" + std::string(target); }, &count);
        const LinkScan after = ScanChoiceLinks(renamed);
        EXPECT_EQ(count, static_cast<int>(before.Links.size())) << "line " << number;
        // The new targets must still scan as the same number of links. Stopping on a difference
        // also keeps the paired indexing below in range.
        ASSERT_EQ(after.Links.size(), before.Links.size()) << "line " << number;
        for (size_t i = 0; i < after.Links.size(); ++i)
            EXPECT_EQ(after.Links[i].Target, "new" + before.Links[i].Target) << "line " << number;
        // A callback that declines every target must give the text back byte for byte, blanks and
        // line breaks included. The count is optional and is left out here.
        EXPECT_EQ(RewriteChoiceTargets(text, [](std::string_view) { return std::nullopt; }), text)
            << "line " << number;
    }
}

TEST(ChoiceLinks, RewriteReplacesOnlyTheNamedTargetAsWritten) {
    // Every target "old" (any separator is the callback's business) becomes "NEW".
    auto rename = [](std::string_view target) -> std::optional<std::string> {
        // The callback gets the target without its surrounding blanks but with the separator as
        // written, so both spellings have to be named. Returning nullopt leaves that link alone.
        if (target == "old" || target == "a\\old") return std::string("NEW");
        return std::nullopt;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"[[old]]", "[[NEW]]"},
        {"[[Go->old]]", "[[Go->NEW]]"},
        {"[[ Go ->  old  ]]", "[[ Go ->  NEW  ]]"},    // blanks stay
        {"[[a->b->old]]", "[[a->b->NEW]]"},            // the rightmost arrow splits
        {"[[old->other]]", "[[old->other]]"},          // a caption is no target
        {"[[older]] [[gold]]", "[[older]] [[gold]]"},  // whole targets only
        {"[[a\\old]]", "[[NEW]]"},
        {"x [[old]] y [[old]]\r\nz [[old]]", "x [[NEW]] y [[NEW]]\r\nz [[NEW]]"},
        {"[[old", "[[old"},          // unclosed: not a link
        {"[[old\n]]", "[[old\n]]"},  // links never span lines
        {"[[Go->]] old", "[[Go->]] old"},
        {"plain old text", "plain old text"},
        {"", ""},
        {"\n[[old]]\n", "\n[[NEW]]\n"},
    };
    for (const auto& [text, renamed] : cases)
        EXPECT_EQ(RewriteChoiceTargets(text, rename), renamed) << text;
}

// The stored form has a slash in front and slashes between parts, so both ways of writing a target
// name the same chapter.
TEST(ChoiceLinks, TargetsNameChaptersInTheTablesForm) {
    EXPECT_EQ(StoredId("road\\fork"), "/road/fork");
    EXPECT_EQ(StoredId("road/fork"), "/road/fork");
    EXPECT_EQ(StoredId("start"), "/start");
}

}  // namespace
}  // namespace xq

namespace xq {
namespace {

// The editor and the book check ask one question of a target.
TEST(LinkTargets, TargetLeadsNowhereComparesInTheTablesForm) {
    auto hasChapter = [](const std::string& id) { return id == "/road/fork" || id == "/start"; };
    // The end marker leads somewhere in either letter case although hasChapter doesn't know it.
    // Chapter ids are compared whole and by case, so "Start", "road" and "fork" all fail, and so
    // does "/start", because a target is written without the leading slash.
    const std::pair<const char*, bool> cases[] = {
        {"road\\fork", false}, {"road/fork", false}, {"start", false},
        {"$$$END$$$", false},  {"$$$end$$$", false}, {"Start", true},
        {"road", true},        {"/start", true},     {"fork", true},
    };
    for (const auto& [target, nowhere] : cases)
        EXPECT_EQ(TargetLeadsNowhere(target, hasChapter), nowhere) << target;
}

TEST(LinkTargets, WrittenInTheBooksSeparator) {
    TBook book;
    // The chapters are placed at Tags[1] and Tags[2], counted from 1, so index 0 plays no part in
    // the expected answers.
    book.TagCount = 2;
    book.Tags[1].IsQuestion = true;
    book.Tags[1].Text = "[[a->road\\left]]\n[[b->road\\right]]";
    book.Tags[2].Text = "[[c->x/y]] [[d->x/z]] [[e->x/w]]";  // a text chapter: no choices
    // The question's two targets use a backslash. The three with a slash stand in a text chapter,
    // where links are no choices, and must not count.
    EXPECT_EQ(BookTargetSeparator(book), '\\');
    EXPECT_EQ(WrittenTarget("/road/fork", '\\'), "road\\fork");
    // Once the second chapter is a question too, the book has three targets with a slash against
    // two with a backslash, and the answer changes to the slash.
    book.Tags[2].IsQuestion = true;
    EXPECT_EQ(BookTargetSeparator(book), '/');
    EXPECT_EQ(WrittenTarget("/road/fork", '/'), "road/fork");
    // An id of one part only loses its leading slash, whichever separator is asked for.
    EXPECT_EQ(WrittenTarget("/start", '\\'), "start");
    // A book without any links has nothing to go by, and the answer falls back to the slash.
    EXPECT_EQ(BookTargetSeparator(TBook()), '/');
}

}  // namespace
}  // namespace xq
