/*
 * Exercises TXMLDocument from raw bytes through to saved bytes: loading in several encodings,
 * refusing bad input, reading text and attributes, editing and saving. Text crosses the class's
 * interface in Windows-1251, while the literals here are UTF-8, so non-ASCII expectations pass
 * through Utf8ToCp1251. A refused load throws XmlError, whose Details() give the file name and the
 * reason, and leaves the object without a document. The edit and save tests either compare the
 * saved bytes directly or load them into a second document and read them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "xml/XmlDocument.h"

namespace xq {
namespace {

using test::Cp1251Xml;

// Gives UTF-16 little-endian bytes with the byte order mark in front; a caller that wants none
// cuts the first two bytes off.
std::string Utf16Le(const std::string& utf8) {
    std::u16string wide;
    // Test strings are ASCII or Cyrillic (two-byte UTF-8) only.
    for (size_t i = 0; i < utf8.size();) {
        // Unsigned on purpose: where char is signed, a byte such as 0xD0 would be negative and
        // pass the test for ASCII below.
        unsigned char c = utf8[i];
        if (c < 0x80) {
            wide += char16_t(c);
            i += 1;
        } else {
            // Joins five bits of the lead byte with six of the next: D0 9F gives (0x10 << 6) |
            // 0x1F = 0x041F, "П". A three-byte character would come out wrong, and a lead byte at
            // the very end would have no partner.
            wide += char16_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
            i += 2;
        }
    }
    std::string bytes = "\xFF\xFE";
    for (char16_t u : wide) {
        // Low byte first, to agree with the FF FE mark: 0x041F is written as 1F 04.
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

std::string FirstChapterText(TXMLDocument& doc) {
    XmlNode root = doc.DocumentElement();
    for (XmlNode n = TXMLDocument::FirstChild(root); n; n = TXMLDocument::NextSibling(n))
        if (TXMLDocument::IsElement(n)) return doc.GetText(n);
    return "<none>";
}

// Every encoding that loading must read gives the same Windows-1251 text.
TEST(XmlDocumentLoad, ReadsEveryEncodingIntoWindows1251) {
    // Held as UTF-8, so it can be used unchanged for the UTF-8 case and for the one without a
    // declaration, where XML's default applies. The other cases convert it to match what they
    // declare.
    const std::string body = "<book><chapter>Привет, мир</chapter></book>";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"windows-1251", Cp1251Xml(body)},
        {"WINDOWS-1251", Utf8ToCp1251("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>" + body)},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
        {"no declaration", body},
        {"UTF-16 BOM", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        doc.LoadFromMemory(c.bytes);
        EXPECT_EQ(FirstChapterText(doc), Utf8ToCp1251("Привет, мир"));
    }
}

// Every character of the code page, under each name the file may give it,
// in a text long enough to span several of the reader's blocks.
TEST(XmlDocumentLoad, ReadsEveryWindows1251Character) {
    // Starts at 0x80 because the lower half is plain ASCII. 0x98 is left out as the one byte
    // Windows-1251 does not assign, which leaves 127 characters; a file holding it is refused in a
    // later test.
    std::string upper;
    for (int b = 0x80; b < 0x100; ++b)
        if (b != 0x98) upper += static_cast<char>(b);
    // Grows by 132 bytes a round, 5 for "Text " and 127 for the upper half, and so stops at
    // 200,112 bytes. As 132 is no power of two, the characters fall at shifting offsets within the
    // reader's blocks.
    std::string text;
    while (text.size() < 200'000) text += "Text " + upper;
    for (const char* name : {"windows-1251", "CP1251"}) {
        SCOPED_TRACE(name);
        TXMLDocument doc;
        // The text is already in Windows-1251 bytes, so it is inserted as it is; converting the
        // whole string from UTF-8 would spoil it.
        doc.LoadFromMemory(std::string("<?xml version=\"1.0\" encoding=\"") + name +
                           "\"?><book><chapter>" + text + "</chapter></book>");
        // A plain truth check keeps a failure from printing two strings of 200,000 bytes.
        EXPECT_TRUE(FirstChapterText(doc) == text);
    }
}

// The details name the file, where the parser stopped and its reason.
TEST(XmlDocumentLoad, RefusesMalformedAndUnsafeFilesWithTheReason) {
    // Details are compared in full, so the parser's wording and position count too. In the
    // unclosed case the input has 22 characters and the error is found after the last one, hence
    // column 23. In the nested entities, a is ten letters and nine further levels each multiply by
    // ten, so &j; would stand for 10,000,000,000 letters if it were expanded.
    struct Case {
        const char* name;
        std::string bytes;
        std::string details;
    } cases[] = {
        {"not XML", "just some text", "line 1, column 1: Start tag expected, '<' not found"},
        {"unclosed", "<book><chapter></book>",
         "line 1, column 23: Opening and ending tag mismatch: chapter line 1 and book"},
        {"truncated", "<book>\n  <chapter>text\n",
         "line 3, column 1: Premature end of data in tag chapter line 2"},
        {"empty", "", "line 1, column 1: Document is empty"},
        {"byte 0x98 is no Windows-1251 character",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><book>a\x98</book>",
         "input conversion failed due to input error, bytes 0x98 0x3C 0x2F 0x62"},
        {"external entity",
         "<!DOCTYPE book [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<book>&x;</book>",
         "line 2: The file refers to the external entity 'file:///etc/passwd'; such entities are "
         "never read"},
        {"external parameter entity",
         "<!DOCTYPE book [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><book/>",
         "line 1: The internal DTD uses a parameter entity"},
        // Entity expansion is bounded: this must fail fast, not eat memory.
        {"billion laughs",
         "<!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
         "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
         "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
         "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
         "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\"><!ENTITY j "
         "\"&i;&i;&i;&i;&i;&i;&i;&i;&i;&i;\">]>"
         "<b>&j;</b>",
         "line 1, column 4: Detected an entity reference loop"},
        // libxml2 keeps no longer text node without XML_PARSE_HUGE, which
        // would also lift the bounds on entity expansion.
        {"a chapter over the XML reader's limit",
         "<book>\n<chapter id=\"big\">" + std::string(10'000'001, 'a') + "</chapter>\n</book>",
         "line 2: The text of <chapter id='big'> holds more than 10000000 bytes, the most the XML "
         "reader takes in one element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocument doc;
        try {
            // The name serves the message alone, as the bytes come from memory. Its "é" has no
            // Windows-1251 form, so the check also shows that the path is reported unconverted.
            doc.LoadFromMemory(c.bytes, "/books/café/book.xml");
            ADD_FAILURE() << "loaded";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.Details(), "/books/café/book.xml: " + c.details);
        }
        // A refused load must not leave a half-read tree behind: the document counts as absent,
        // and asking for its root throws instead of giving a null node.
        EXPECT_FALSE(doc.HasDocument());
        EXPECT_THROW(doc.DocumentElement(), XmlError);
    }
}

// The other side of the limit from the refused chapter of 10,000,001 bytes above. The two sizes
// together pin the bound exactly, so a change to either the limit or its comparison shows up.
TEST(XmlDocumentLoad, AChapterAtTheXmlReadersLimitLoads) {
    TXMLDocument doc;
    doc.LoadFromMemory(
        "<book><chapter id=\"big\">" + std::string(10'000'000, 'a') + "</chapter></book>", "b.xml");
    EXPECT_EQ(doc.GetText(TXMLDocument::FirstChild(doc.DocumentElement())).size(), 10'000'000u);
}

// " a1='1' a2='2' ..." with count attributes.
std::string Attributes(int count, const std::string& value = "1") {
    std::string out;
    // The leading space lets the result follow an element name directly. Numbered names keep the
    // attributes distinct, since a repeated name would itself be malformed XML. Values sit in
    // single quotes, which lets the whole text go inside a double-quoted entity literal; a value
    // must therefore hold no single quote.
    for (int i = 1; i <= count; ++i) out += " a" + std::to_string(i) + "='" + value + "'";
    return out;
}

// The attributes with each "=" written as a character reference.
std::string Hidden(std::string attributes) {
    // Ends because the replacement contains no "=" itself. Each one removed leaves an "&" behind,
    // which is why 257 hidden attributes still exceed a limit that counts both signs.
    for (size_t at; (at = attributes.find('=')) != std::string::npos;)
        attributes.replace(at, 1, "&#61;");
    return attributes;
}

// libxml2 2.9 spends time quadratic in the attributes of one element; the
// guard before it refuses a start tag with too many, wherever the scan
// could be led to miss it, and lets everything else through.

// Loads the bytes as "b.xml": they load when refusal is empty, else the
// load is refused with exactly that reason.
void ExpectLoadOutcome(const std::string& bytes, const std::string& refusal) {
    TXMLDocument doc;
    if (refusal.empty()) {
        // The single-argument form of the check for success: there is no message to compare, so
        // the function returns before the part that expects a refusal.
        EXPECT_NO_THROW(doc.LoadFromMemory(bytes, "b.xml"));
        return;
    }
    try {
        doc.LoadFromMemory(bytes, "b.xml");
        // Reached when the bytes load after all. Without it, a missing refusal would pass
        // unnoticed, because the comparison sits in the catch block.
        ADD_FAILURE() << "loaded";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.Details(), "b.xml: " + refusal);
    }
}

TEST(XmlDocumentLoad, RefusesStartTagsWithTooManyAttributes) {
    const std::string tooMany = "line 2: An element has more than 256 attributes";
    // Markup in an entity's text becomes a tag where the entity is used, so the bound applies to
    // the literal in the DTD. "&" counts along with "=" because a character reference can stand
    // for the "=". A literal such as "x=y" holds one and loads.
    const std::string dtdLiteral =
        "line 1: A literal of the internal DTD holds more than 256 '=' or '&'";
    // Utf16Le adds the byte order mark, and this declaration must agree with it: a UTF-16 file
    // that names an 8-bit encoding is refused for that reason instead.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    struct Case {
        const char* name;
        std::string bytes;
        std::string refusal;  // empty: loads
    } cases[] = {
        {"256 attributes", "<book>\n<chapter" + Attributes(256) + "/></book>", ""},
        {"257 attributes", "<book>\n<chapter" + Attributes(257) + "/></book>", tooMany},
        {"50,000 attributes", "<book>\n<chapter" + Attributes(50000) + "/></book>", tooMany},
        {"in UTF-16", Utf16Le(head + "<book>\n<chapter" + Attributes(257) + "/></book>"), tooMany},
        {"values holding '>' do not end the tag",
         "<book>\n<chapter" + Attributes(257, ">") + "/></book>", tooMany},
        {"quotes inside a comment do not open a value",
         "<!-- \" ' -->\n<book" + Attributes(257) + "/>", tooMany},
        {"after a CDATA section holding markup",
         "<book><![CDATA[<a x=']]>\n<c" + Attributes(257) + "/></book>", tooMany},
        {"'=' inside a value counts not", "<book a='" + std::string(1000, '=') + "'/>", ""},
        {"'=' in text, comments, CDATA and PIs counts not",
         "<book>" + std::string(300, '=') + "<!--" + Attributes(300) + "--><![CDATA[" +
             Attributes(300) + "]]><?pi" + Attributes(300) + "?></book>",
         ""},
        {"an entity's text", "<!DOCTYPE b [<!ENTITY e \"<a" + Attributes(257) + "/>\">]><b>&e;</b>",
         dtdLiteral},
        {"an entity's text with character references",
         "<!DOCTYPE b [<!ENTITY e \"&#60;a" + Hidden(Attributes(257)) + "/>\">]><b>&e;</b>",
         dtdLiteral},
        {"an entity of plain text", "<!DOCTYPE b [<!ENTITY e \"x=y\">]><b>&e;</b>", ""},
        {"an entity inside a comment of the DTD", "<!DOCTYPE b [<!-- <!ENTITY % p 'x'> -->]><b/>",
         ""},
        {"parameter entity", "<!DOCTYPE b [<!ENTITY % p '<!ENTITY e \"x\">'> %p;]><b/>",
         "line 1: The internal DTD uses a parameter entity"},
        {"a few attribute defaults", "<!DOCTYPE b [<!ATTLIST b x CDATA 'y'>]><b/>", ""},
        {"too many attribute defaults",
         "<!DOCTYPE b [<!ATTLIST b" +
             [] {
                 std::string defs;
                 // Makes x0 to x32, which is 33 defaults and one more than the 32 allowed.
                 for (int i = 0; i < 33; ++i) defs += " x" + std::to_string(i) + " CDATA 'y'";
                 return defs;
             }() +
             ">]><b/>",
         "line 1: The internal DTD declares more than 32 attribute defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLoadOutcome(c.bytes, c.refusal);
    }
}

// The guard reads bytes as ASCII or UTF-16 code units; an encoding in
// which markup could hide from it is refused, the usual ones load.
TEST(XmlDocumentLoad, RefusesEncodingsTheGuardCannotRead) {
    // The bytes stay ASCII whatever name is given, so these cases test the declared name alone.
    // The cases on UTF-16, UCS-4 and EBCDIC bytes change the bytes themselves.
    auto declared = [](const std::string& name) {
        return "<?xml version=\"1.0\" encoding=\"" + name + "\"?><book/>";
    };
    // Begins with the closing quote of the encoding's name, which each case opens just before it.
    const std::string supported =
        "' is not supported (UTF-8, UTF-16 and 8-bit encodings such as windows-1251 are)";
    struct Case {
        const char* name;
        // The UCS-4 case passes an explicit length because its bytes include zeros; built from the
        // bare literal, the string would end at the first of them.
        std::string bytes;
        std::string refusal;  // empty: loads
    } cases[] = {
        {"ISO-8859-5", declared("ISO-8859-5"), ""},
        {"koi8-r", declared("koi8-r"), ""},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + declared("utf-8"), ""},
        {"UTF-16 without BOM", Utf16Le(declared("UTF-16")).substr(2), ""},
        {"UTF-7", declared("UTF-7"), "line 1: The encoding 'UTF-7" + supported},
        {"Shift_JIS", declared("Shift_JIS"), "line 1: The encoding 'Shift_JIS" + supported},
        {"EBCDIC declared", declared("cp037"), "line 1: The encoding 'cp037" + supported},
        {"EBCDIC by its bytes", std::string("\x4C\x6F\xA7\x94\x93\x40", 6),
         "line 1: The encoding EBCDIC is not supported"},
        {"UCS-4", std::string("<\0\0\0?\0\0\0", 8), "line 1: The encoding UCS-4 is not supported"},
        {"UTF-16 declaring an 8-bit encoding", Utf16Le(declared("windows-1251")),
         "line 1: The file is in UTF-16 but declares the encoding 'windows-1251'"},
        {"a declaration too long to see its encoding",
         "<?xml version=\"1.0\"" + std::string(5000, ' ') + "encoding=\"UTF-7\"?><book/>",
         "line 1: The XML declaration is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLoadOutcome(c.bytes, c.refusal);
    }
}

// The callback given to LoadFromMemory is asked about each element directly under the root while
// parsing goes on; returning false ends the load.
TEST(XmlDocumentLoad, TopElementCheckSeesTheRootsChildrenAndStopsTheParse) {
    const std::string bytes =
        "<!DOCTYPE book [<!ENTITY e \"<fromEntity/>\">]>\n<book>\n<a/>\n<b><nested/></b>&e;\n"
        "<q:c xmlns:q=\"urn:q\"/></book>";
    std::vector<std::string> seen;
    TXMLDocument doc;
    doc.LoadFromMemory(bytes, "b.xml", [&](std::string_view name, long line) {
        seen.push_back(std::string(name) + "@" + std::to_string(line));
        return true;
    });
    // The nested element and the one that comes from the entity are not reported, and q:c arrives
    // without its prefix. Lines count from 1, with the DOCTYPE on the first.
    EXPECT_EQ(seen, (std::vector<std::string>{"a@3", "b@4", "c@5"}));

    // Stopped at b, the parser never meets the broken markup after it.
    seen.clear();
    try {
        doc.LoadFromMemory("<book><a/>\n<b/><broken", "b.xml", [&](std::string_view name, long) {
            seen.push_back(std::string(name));
            return name != "b";
        });
        ADD_FAILURE() << "loaded";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.Details(), "b.xml: line 2: The load was stopped");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // The same object held a loaded book from the first half of the test, so a stopped load drops
    // the earlier document as well.
    EXPECT_FALSE(doc.HasDocument());
}

// XML turns both CR LF and a lone CR into LF, so "\r\nb\r" reads as "\nb\n". Reference 1071 is
// U+042F, "Я", and comes back as its single Windows-1251 byte. The entity's text joins the text
// around it, so GetText still sees one piece.
TEST(XmlDocumentLoad, InternalEntitiesAndLineEnds) {
    TXMLDocument doc;
    doc.LoadFromMemory(
        "<!DOCTYPE book [<!ENTITY hero \"Ivan\">]><book><c>a &amp; &hero;\r\nb\rc "
        "&#1071;</c></book>");
    EXPECT_EQ(FirstChapterText(doc), "a & Ivan\nb\nc " + Utf8ToCp1251("Я"));
}

TEST(XmlDocumentLoad, MissingFileFailsWithTheSystemsReason) {
    test::TempDir dir;
    TXMLDocument doc;
    // Gives the object a document first, so that the last check shows a failed Load discarding it
    // even though no byte of the new file could be read.
    doc.LoadFromMemory("<book/>");
    try {
        doc.Load(dir.File("nope.xml"));
        ADD_FAILURE() << "loaded";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.Details(), dir.File("nope.xml") + ": No such file or directory");
    }
    EXPECT_FALSE(doc.HasDocument());
}

// Dropping blank text is what lets sibling steps go from element to element in indented files. In
// b it also leaves the CDATA section as the one child, so GetText returns its two spaces and not
// the line breaks around it. Blanks at the ends of real text, as in c, stay.
TEST(XmlDocumentText, WhitespaceOnlyTextIsDroppedButCdataKept) {
    TXMLDocument doc;
    doc.LoadFromMemory("<book>\n  <a>   </a>\n  <b>\n<![CDATA[  ]]>\n</b> <c> x </c></book>");
    XmlNode a = TXMLDocument::FirstChild(doc.DocumentElement());
    ASSERT_TRUE(TXMLDocument::IsElement(a));  // the indentation before <a> is gone
    EXPECT_EQ(TXMLDocument::FirstChild(a), nullptr);
    EXPECT_EQ(doc.GetText(a), "");
    XmlNode b = TXMLDocument::NextSibling(a);
    EXPECT_EQ(doc.GetText(b), "  ");
    XmlNode c = TXMLDocument::NextSibling(b);
    EXPECT_EQ(doc.GetText(c), " x ");
    EXPECT_EQ(TXMLDocument::NextSibling(c), nullptr);
}

// An empty element reads as "", and a single text or CDATA child gives its content. An element
// child, a comment between texts, a processing instruction or text beside CDATA makes GetText
// throw rather than return part of the content.
TEST(XmlDocumentText, GetTextFailsUnlessOneTextChild) {
    TXMLDocument doc;
    doc.LoadFromMemory(
        "<book><e/><t>x</t><cd><![CDATA[<b>]]></cd><el><i/></el><cm>a<!--c-->b</cm><pi><?p?></pi>"
        "<two>a<![CDATA[b]]></two></book>");
    XmlNode n = TXMLDocument::FirstChild(doc.DocumentElement());
    EXPECT_EQ(doc.GetText(n), "");
    n = TXMLDocument::NextSibling(n);
    EXPECT_EQ(doc.GetText(n), "x");
    n = TXMLDocument::NextSibling(n);
    EXPECT_EQ(doc.GetText(n), "<b>");
    // The names must follow the order in the XML above, as each round moves on by one sibling. The
    // assert on the name stops the test if the two get out of step.
    for (const char* name : {"el", "cm", "pi", "two"}) {
        n = TXMLDocument::NextSibling(n);
        ASSERT_EQ(TXMLDocument::LocalName(n), name);
        EXPECT_THROW(doc.GetText(n), XmlError) << name;
    }
}

// nullopt means that the attribute is absent, while an attribute present with no value gives an
// empty string; callers can tell the two apart. The element's prefix is dropped but its letter
// case is kept.
TEST(XmlDocumentAttributes, MissingIsNotEmptyAndNamesAreLocal) {
    TXMLDocument doc;
    doc.LoadFromMemory("<book xmlns:q=\"urn:q\"><q:Chapter id=\"\" x=\"1\"/></book>");
    XmlNode ch = TXMLDocument::FirstChild(doc.DocumentElement());
    EXPECT_EQ(TXMLDocument::LocalName(ch), "Chapter");
    EXPECT_EQ(TXMLDocument::GetAttribute(ch, "id"), std::optional<std::string>(""));
    EXPECT_EQ(TXMLDocument::GetAttribute(ch, "next"), std::nullopt);
    EXPECT_EQ(TXMLDocument::GetAttribute(ch, "ID"),
              std::nullopt);  // attribute names keep their case
}

// The saved form: UTF-16 LE with BOM, "UTF-16" declaration with the loaded
// version and standalone, LF line ends, no indentation, everything kept.
TEST(XmlDocumentSave, SavedFormKeepsEverythingOnOneLine) {
    TXMLDocument doc;
    doc.LoadFromMemory(Cp1251Xml(
        "<!-- top -->\n<book>\n  <project name=\"Книга\" dir=\"C:\\\"/>\n"
        "  <?keep me?>\n  <!-- note -->\n"
        "  <chapter type=\"None\" id=\"a\" next=\"b\" splash=\"\"><![CDATA[x <y>\nz]]></chapter>\n"
        "  <chapter id=\"b\">Текст &amp; \"кавычки\"\r\nконец</chapter>\n</book>\n"));
    // Setting windows-1251 still gives UTF-16 output, as the bytes below show, whereas the tests
    // that set UTF-8 get UTF-8.
    doc.SetEncoding("windows-1251");
    std::string saved = doc.SaveToMemory();
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");

    // Decode back for readable assertions.
    TXMLDocument reread;
    // Nothing is read from this document; it shows that the saved bytes load again without an
    // error.
    reread.LoadFromMemory(saved);
    std::string utf8;
    {
        std::u16string wide;
        // Starts after the two bytes of the mark and needs a whole pair each time, so an odd byte
        // at the end would be ignored rather than read past.
        for (size_t i = 2; i + 1 < saved.size(); i += 2)
            wide += char16_t((unsigned char)saved[i] | ((unsigned char)saved[i + 1] << 8));
        for (char16_t u : wide) {
            if (u < 0x80)
                utf8 += char(u);
            else {
                // The reverse of Utf16Le, for code units below 0x800: 0x041A, "К", gives 0xC0 |
                // 0x10 = D0 and 0x80 | 0x1A = 9A.
                utf8 += char(0xC0 | (u >> 6));
                utf8 += char(0x80 | (u & 0x3F));
            }
        }
    }
    EXPECT_EQ(
        utf8,
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<!-- top -->\n"
        "<book><project name=\"Книга\" dir=\"C:\\\"/><?keep me?><!-- note -->"
        "<chapter type=\"None\" id=\"a\" next=\"b\" splash=\"\"><![CDATA[x <y>\nz]]></chapter>"
        "<chapter id=\"b\">Текст &amp; \"кавычки\"\nконец</chapter></book>\n");
}

TEST(XmlDocumentSave, StandaloneAndVersionAreKept) {
    TXMLDocument doc;
    doc.LoadFromMemory("<?xml version=\"1.0\" standalone=\"yes\"?><book/>");
    doc.SetEncoding("UTF-8");
    EXPECT_EQ(doc.SaveToMemory(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<book/>\n");
}

// Replacing a value leaves the attribute in its place, and a new one goes last, so an edit does
// not reorder the rest of the tag. Values are handed over in Windows-1251 and appear here in the
// encoding chosen for the save.
TEST(XmlDocumentEdit, SetAttributeInPlaceOrAppended) {
    TXMLDocument doc;
    doc.LoadFromMemory("<book><c id=\"a\" next=\"b\" type=\"x\"/></book>");
    XmlNode c = TXMLDocument::FirstChild(doc.DocumentElement());
    doc.SetAttribute(c, "next", Utf8ToCp1251("дальше"));
    doc.SetAttribute(c, "splash", "p.png");
    doc.SetEncoding("UTF-8");
    EXPECT_EQ(doc.SaveToMemory(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<book><c id=\"a\" next=\"дальше\" type=\"x\" splash=\"p.png\"/></book>\n");
}

TEST(XmlDocumentEdit, SetTextKeepsKindAndReadsBack) {
    TXMLDocument doc;
    doc.LoadFromMemory("<book><e/><t>old</t><cd><![CDATA[old]]></cd><bad><i/></bad></book>");
    // All four nodes are fetched before the first edit and used after it, so SetText on one
    // element must leave its siblings' nodes valid.
    XmlNode e = TXMLDocument::FirstChild(doc.DocumentElement());
    XmlNode t = TXMLDocument::NextSibling(e);
    XmlNode cd = TXMLDocument::NextSibling(t);
    XmlNode bad = TXMLDocument::NextSibling(cd);
    // Text is passed unescaped; saving escapes "&" and "<", and reading back returns the plain
    // characters. This element had no text child, so one has to be made.
    doc.SetText(e, "new & <text>");
    doc.SetText(t, Utf8ToCp1251("строка\nдве"));
    // "]]>" cannot stand in one CDATA section: it must still read back whole.
    doc.SetText(cd, "a]]>b");
    // An element with a child element is refused, in line with GetText, instead of losing that
    // child.
    EXPECT_THROW(doc.SetText(bad, "x"), XmlError);

    TXMLDocument reread;
    reread.LoadFromMemory(doc.SaveToMemory());
    XmlNode n = TXMLDocument::FirstChild(reread.DocumentElement());
    EXPECT_EQ(reread.GetText(n), "new & <text>");
    n = TXMLDocument::NextSibling(n);
    EXPECT_EQ(reread.GetText(n), Utf8ToCp1251("строка\nдве"));
    n = TXMLDocument::NextSibling(n);
    // The split sections merge again when read.
    EXPECT_EQ(reread.GetText(n), "a]]>b");
}

TEST(XmlDocumentSave, FailedSaveLeavesOldFileAndDocument) {
    // Paths that cannot be written even as root: a folder that is a file,
    // and a folder that does not exist.
    test::TempDir dir;
    std::string path = dir.File("book.xml");
    test::WriteBytes(path, "old contents");
    TXMLDocument doc;
    doc.LoadFromMemory("<book/>");
    // Goes through the existing book as if it were a folder, so an error in handling the path
    // could damage that very file; its contents are checked afterwards.
    EXPECT_THROW(doc.Save(path + "/inside-a-file.xml"), XmlError);
    EXPECT_THROW(doc.Save(dir.File("missing-folder/book.xml")), XmlError);
    EXPECT_EQ(test::ReadBytes(path), "old contents");
    // Unlike a failed load, a failed save keeps the document in memory, so the work can still be
    // saved elsewhere.
    EXPECT_TRUE(doc.HasDocument());

    TXMLDocument empty;
    // Here the path could be written, and the missing document is what makes Save throw. The old
    // file must not be emptied before that is noticed.
    EXPECT_THROW(empty.Save(path), XmlError);
    EXPECT_EQ(test::ReadBytes(path), "old contents");
}

// Mode 0640 is set before saving and must still be there afterwards, though the contents are
// wholly new; a file created afresh would get its rights from the process's defaults.
TEST(XmlDocumentSave, SaveReplacesFileAndKeepsItsMode) {
    test::TempDir dir;
    std::string path = dir.File("book.xml");
    test::WriteBytes(path, "old");
    ::chmod(path.c_str(), 0640);
    TXMLDocument doc;
    doc.LoadFromMemory("<book/>");
    doc.SetEncoding("UTF-8");
    doc.Save(path);
    EXPECT_EQ(test::ReadBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book/>\n");
    struct stat st;
    // An assert, since st holds no meaningful values if stat fails.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode carries beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace xq
