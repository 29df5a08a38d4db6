/*
 * Exercises the NCX editing and XML layer. Small NCX documents are built from string helpers and
 * written to a fresh temporary toc.ncx. Then an edit is run on them: removing or retargeting
 * links, a table-of-contents round trip, or play-order numbering. Orders re-parses each result
 * with wxXmlDocument and flattens every play order into "id=value" strings in document order, so
 * each case states its expected outcome as one vector. Further cases load text directly through
 * NcxXmlFile to check the serializer's prolog, escaping, indentation and encoding conversion, and
 * its refusal of a label split into a huge number of pieces.
 */
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "MainUI/NcxFileEdits.h"
#include "MainUI/NcxXmlFile.h"
#include "MainUI/TableOfContents.h"
#include "support/TestSupport.h"

namespace {

// The body goes after docTitle inside the ncx root, so callers pass navMap, pageList and navList
// markup; the declaration names UTF-8 and the text is assembled as UTF-8.
std::string Ncx(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
           "<docTitle><text>T</text></docTitle>" +
        body + "</ncx>\n";
}

// The label text repeats the id, so every point has a distinct label. Inner, in practice further
// Point calls, lands after content, so it becomes child navPoints nested one level deeper.
std::string Point(const std::string& id, const std::string& order, const std::string& src,
                  const std::string& inner = "")
{
    return "<navPoint id=\"" + id + "\" playOrder=\"" + order + "\"><navLabel><text>" + id +
        "</text></navLabel><content src=\"" + src + "\"/>" + inner + "</navPoint>";
}

// Only a pageTarget gets a type attribute; any other kind, navTarget here, is written without one.
// The label again repeats the id.
std::string Target(const std::string& kind, const std::string& id, const std::string& order, const std::string& src)
{
    const std::string type = kind == "pageTarget" ? " type=\"normal\"" : "";
    return "<" + kind + " id=\"" + id + "\"" + type + " playOrder=\"" + order + "\"><navLabel><text>" + id +
        "</text></navLabel><content src=\"" + src + "\"/></" + kind + ">";
}

// "id=playOrder" of every element that has a play order, in document order.
std::vector<std::string> Orders(const std::string& text)
{
    std::vector<std::string> orders;
    wxXmlDocument document;
    wxStringInputStream input(wxString::FromUTF8(text));
    // An unparseable result records a failure and yields an empty list, so the comparison against
    // the expected orders fails too instead of dereferencing a null root.
    if (!document.Load(input) || !document.GetRoot()) {
        ADD_FAILURE() << "not XML:\n" << text;
        return orders;
    }
    // Pre-order, depth-first walk: a parent's pair is pushed before its children's, matching how
    // the expected vectors list nested points. The root itself is never checked, and text or
    // comment nodes never carry the attribute.
    std::function<void(const wxXmlNode*)> walk = [&](const wxXmlNode* node) {
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            if (child->HasAttribute("playOrder")) {
                orders.push_back((child->GetAttribute("id") + "=" + child->GetAttribute("playOrder")).utf8_string());
            }
            walk(child);
        }
    };
    walk(document.GetRoot());
    return orders;
}

class NcxFileEditsTest : public ::testing::Test
{
protected:
    // Declared before m_path on purpose: members initialize in declaration order, and m_path's
    // initializer calls m_dir.Join, so swapping them would join onto an unconstructed directory.
    TestSupport::ScopedTempDir m_dir;
    wxString m_path = m_dir.Join("toc.ncx");
};

} // namespace

TEST_F(NcxFileEditsTest, RemovingAFileLeavesAPlayOrderWithoutGapsAndNoTargetIntoIt)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<std::string> orders;
        std::vector<std::string> gone; // texts the file must no longer hold
    };
    // Page targets point at a, b and c with values 1, 3 and 5, so in the first and third cases
    // they share values with the points on the same files.
    const std::string pages = "<pageList>" + Target("pageTarget", "p1", "1", "Text/a.xhtml") +
        Target("pageTarget", "p2", "3", "Text/b.xhtml") + Target("pageTarget", "p3", "5", "Text/c.xhtml") +
        "</pageList>";
    // First case traced: removing a.xhtml drops a and p1, and the remaining values 3 and 5 become
    // 1 and 2 wherever they occur, so b and p2 both get 1 and c and p3 both get 2. In the fourth
    // case c's "x" is skipped, and a=1, d=4 close up to 1 and 2.
    const std::vector<Case> cases = {
        {"first, points sharing a value keep sharing",
         "<navMap>" + Point("a", "1", "Text/a.xhtml") + Point("b", "3", "Text/b.xhtml") +
             Point("c", "5", "Text/c.xhtml") + "</navMap>" + pages,
         {"b=1", "c=2", "p2=1", "p3=2"},
         {"Text/a.xhtml"}},
        {"a point below the removed one moves up and keeps its turn",
         "<navMap>" + Point("a", "1", "Text/a.xhtml") +
             Point("b", "2", "Text/b.xhtml", Point("b1", "4", "Text/c.xhtml#s")) + Point("c", "6", "Text/c.xhtml") +
             "</navMap>",
         {"a=1", "b1=2", "c=3"},
         {"Text/b.xhtml"}},
        {"a nav list left without targets goes, a page list with some stays",
         "<navMap>" + Point("a", "1", "Text/a.xhtml") + Point("b", "3", "Text/b.xhtml") +
             Point("c", "5", "Text/c.xhtml") + "</navMap>" + pages + "<navList><navLabel><text>Figures</text>" +
             "</navLabel>" + Target("navTarget", "f", "3", "Text/b.xhtml#fig") + "</navList>",
         {"a=1", "c=2", "p1=1", "p3=2"},
         {"Text/b.xhtml", "navList", "Figures"}},
        {"a play order that is not a number is left as it was",
         "<navMap>" + Point("a", "1", "Text/a.xhtml") + Point("b", "2", "Text/b.xhtml") +
             Point("c", "x", "Text/c.xhtml") + Point("d", "4", "Text/d.xhtml") + "</navMap>",
         {"a=1", "c=x", "d=2"},
         {"Text/b.xhtml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::WriteBytes(m_path, Ncx(c.body));
        // The first text in gone doubles as the file passed for removal; later entries are markup
        // expected to vanish with it, such as the emptied navList and its label.
        const std::string removed = c.gone.front();
        ASSERT_TRUE(NcxFileEdits::RemoveLinksTo(m_path, wxString::FromUTF8(removed)));
        const std::string after = TestSupport::ReadBytes(m_path);
        EXPECT_EQ(Orders(after), c.orders) << after;
        for (const std::string& text : c.gone) {
            EXPECT_EQ(after.find(text), std::string::npos) << text << "\n" << after;
        }
    }

    // A file that names nothing removed is not written at all.
    const std::string untouched = Ncx("<navMap>" + Point("a", "1", "Text/a.xhtml") + Point("c", "3", "Text/c.xhtml") +
                                      "</navMap>");
    TestSupport::WriteBytes(m_path, untouched);
    // Removing a file that no entry names still reports success.
    ASSERT_TRUE(NcxFileEdits::RemoveLinksTo(m_path, "Text/b.xhtml"));
    EXPECT_EQ(TestSupport::ReadBytes(m_path), untouched);
}

TEST_F(NcxFileEditsTest, EveryNcxWriteKeepsTextWithMarkupAsItStandsAndLaysOutTheRest)
{
    // Labels with markup, blanks between two pieces of it, and a comment in element content.
    const std::string marked = "<text>5.1.1 The <tt>lb config</tt> command</text>";
    const std::string spaced = "<text><b>x</b> <i>y</i></text>";
    // The source mixes a label with inline markup, a label whose only text between two elements is
    // one blank, a comment inside navMap and a plain point c, so each write path meets all three.
    const std::string source =
        Ncx("<navMap>\n<!-- kept -->\n<navPoint id=\"a\" playOrder=\"1\"><navLabel>" + marked +
            "</navLabel><content src=\"Text/a.xhtml\"/></navPoint><navPoint id=\"b\" playOrder=\"2\"><navLabel>" +
            spaced + "</navLabel><content src=\"Text/b.xhtml\"/></navPoint>" + Point("c", "3", "Text/c.xhtml") +
            "</navMap>");
    struct Case
    {
        const char* name;
        std::function<bool()> write;
    };
    const std::vector<Case> cases = {
        {"rename", [&] { return NcxFileEdits::RetargetLinks(m_path, "Text/c.xhtml", "Text/z.xhtml"); }},
        {"delete", [&] { return NcxFileEdits::RemoveLinksTo(m_path, "Text/c.xhtml"); }},
        {"table-of-contents edit",
         [&] {
             std::vector<TocEntry> entries;
             // The round trip expects exactly the three entries a, b and c; any other count makes
             // the lambda report failure, which the ASSERT below turns into a failed case. Only
             // the third title changes, so the labels with markup must survive a rewrite they took
             // no part in.
             if (!TableOfContents::ReadEntriesFromNcx(entries, m_path) || entries.size() != 3) {
                 return false;
             }
             entries[2].title = "Edited";
             return TableOfContents::WriteEntriesToNcx(entries, m_path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::WriteBytes(m_path, source);
        ASSERT_TRUE(c.write());
        const std::string after = TestSupport::ReadBytes(m_path);
        // The marked-up labels must appear exactly as in the source, inner markup and the single
        // blank included. The checks below demand two-space indentation per depth: navMap at depth
        // 1, the comment and navPoint at 2, navLabel at 3, text at 4.
        EXPECT_NE(after.find(marked), std::string::npos) << after;
        EXPECT_NE(after.find(spaced), std::string::npos) << after;
        EXPECT_NE(after.find("\n  <navMap>\n    <!-- kept -->\n    <navPoint "), std::string::npos) << after;
        EXPECT_NE(after.find("\n      <navLabel>\n        <text>"), std::string::npos) << after;

        // The labels read back whole, markup's text included.
        std::vector<TocEntry> entries;
        ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_path));
        // After the delete case only a and b remain, hence at least two entries rather than three.
        ASSERT_GE(entries.size(), 2u);
        // A title is the label's text with the markup's own text joined in, so <tt>lb config</tt>
        // gives its characters and the tags vanish.
        EXPECT_EQ(entries[0].title, "5.1.1 The lb config command");
        EXPECT_EQ(entries[1].title, "x y");
    }
}

TEST(NcxXmlFile, TheWrittenDocumentKeepsItsPrologAndEscapesWhatItMust)
{
    const wxString text = wxString::FromUTF8(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
        "<!-- before -->\n"
        "<ncx a=\"&quot;&amp;&lt;\"><docTitle><text>Caf\xc3\xa9 &amp; &lt;b&gt; \"q\"</text></docTitle>"
        "<navMap><navInfo><text><![CDATA[<raw>]]></text></navInfo><?pi data?></navMap></ncx>\n");
    wxXmlDocument document;
    ASSERT_TRUE(NcxXmlFile::LoadText(document, text));
    // The expected output keeps the declaration, doctype and comment lines verbatim, lowercase
    // "utf-8" included. Quote, ampersand and less-than are escaped in attributes; ampersand,
    // less-than and greater-than are escaped in text, while double quotes in text stay raw. CDATA
    // and the processing instruction are kept, and each element holding only text stays on one
    // line.
    EXPECT_EQ(NcxXmlFile::Serialize(document),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
              "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
              "<!-- before -->\n"
              "<ncx a=\"&quot;&amp;&lt;\">\n"
              "  <docTitle>\n"
              "    <text>Caf\xc3\xa9 &amp; &lt;b&gt; \"q\"</text>\n"
              "  </docTitle>\n"
              "  <navMap>\n"
              "    <navInfo>\n"
              "      <text><![CDATA[<raw>]]></text>\n"
              "    </navInfo>\n"
              "    <?pi data?>\n"
              "  </navMap>\n"
              "</ncx>\n");
}

TEST(NcxXmlFile, AFileInAMultiByteEncodingIsReadAsItsCharactersAndWrittenAsUtf8)
{
    const std::string label = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0"; // 第一章, UTF-8
    // Each encoding is produced from the same UTF-8 text whose declaration names it, so loading
    // has to honour the declaration to recover the label.
    for (const char* encoding : {"Shift_JIS", "EUC-JP"}) {
        SCOPED_TRACE(encoding);
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
            "\"?>\n<ncx><docTitle><text>" + label + "</text></docTitle></ncx>\n";
        std::string bytes;
        ASSERT_TRUE(TestSupport::Reencode(text, "UTF-8", encoding, bytes));
        // A fresh directory per encoding, so the second iteration never reads the first one's
        // file.
        TestSupport::ScopedTempDir dir;
        TestSupport::WriteBytes(dir.Join("toc.ncx"), bytes);
        wxXmlDocument document;

        ASSERT_TRUE(NcxXmlFile::Load(document, dir.Join("toc.ncx")));

        // The root is ncx, its first child docTitle, and that child's first child the text element
        // whose content must equal the label.
        EXPECT_EQ(document.GetRoot()->GetChildren()->GetChildren()->GetNodeContent(), wxString::FromUTF8(label));
        const std::string written = NcxXmlFile::Serialize(document);
        // rfind from position 0 can only match at the start, so this checks that the output begins
        // with a UTF-8 declaration whatever the source encoding was.
        EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << written;
        EXPECT_NE(written.find("<text>" + label + "</text>"), std::string::npos) << written;
    }
}

TEST_F(NcxFileEditsTest, AnNcxWhoseLabelTheReaderWouldTakeMinutesOverDoesNotLoad)
{
    // 900 KB cut by a reference every 11 characters: each piece is added to the text so far.
    std::string label;
    // 81819 pieces of the 11-character "word &amp; " make 900,009 bytes of label text holding
    // 81819 entity references.
    for (int piece = 0; piece < 81819; ++piece) {
        label += "word &amp; ";
    }
    const std::string text = Ncx("<navMap>" + Point("a", "1", "ch1.xhtml") + "<navPoint id=\"b\"><navLabel><text>" +
                                 label + "</text></navLabel><content src=\"ch2.xhtml\"/></navPoint></navMap>");
    TestSupport::WriteBytes(m_path, text);
    wxXmlDocument fromText;
    // Both entry points, loading from memory and loading from the file, must refuse the document.
    EXPECT_FALSE(NcxXmlFile::LoadText(fromText, wxString::FromUTF8(text)));
    wxXmlDocument fromFile;
    EXPECT_FALSE(NcxXmlFile::Load(fromFile, m_path));
}

TEST(NcxPlayOrder, EveryTargetGetsItsPlaceInTheReadingOrderOnceWithoutGaps)
{
    // The spine reads a, b, c; the ids of each chapter in document order.
    NcxFileEdits::ReadingOrder order;
    // The spine lists three files; ids supplies each file's ids in document order, and the lambda
    // returns an empty list for a file the map lacks.
    order.spine = wxSplit("a.xhtml,b.xhtml,c.xhtml", ',');
    // wxSplit on ",s1,s2" yields three items, the first empty, so a.xhtml's list starts with an
    // empty string.
    const std::map<wxString, wxArrayString> ids = {{"a.xhtml", wxSplit(",s1,s2", ',')},
                                                   {"b.xhtml", wxSplit("t", ',')},
                                                   {"c.xhtml", wxSplit(wxString::FromUTF8("z,\xc3\xa9"), ',')}};
    order.ids = [&ids](const wxString& fileName) {
        const auto found = ids.find(fileName);
        return found == ids.end() ? wxArrayString() : found->second;
    };
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<std::string> orders;
    };
    // Case two traced: the places in reading order are a, a#s1, b, b#t, c, c#é, numbered 1 to 6.
    // p3's "Text/./b.xhtml" resolves to b and gets 3, p4's percent-escaped fragment matches é and
    // gets 6, and g's "c%2Exhtml" names c.xhtml and gets 5, as point c does. In case three a and b
    // take 1 and 2, then bq, x and w get 3, 4 and 5. In case four "x" stays, and b and the missing
    // c are numbered 1 and 2.
    const std::vector<Case> cases = {
        {"points listed out of reading order",
         "<navMap>" + Point("b", "1", "Text/b.xhtml") + Point("as2", "2", "Text/a.xhtml#s2") +
             Point("a", "3", "Text/a.xhtml", Point("as1", "4", "Text/a.xhtml#s1")) + "</navMap>",
         {"b=4", "as2=3", "a=1", "as1=2"}},
        {"page and nav targets share the values of points to the same place, written alike or not",
         "<navMap>" + Point("a", "1", "Text/a.xhtml") + Point("c", "2", "Text/c.xhtml") + "</navMap><pageList>" +
             Target("pageTarget", "p1", "1", "Text/a.xhtml") + Target("pageTarget", "p2", "2", "Text/a.xhtml#s1") +
             Target("pageTarget", "p3", "3", "Text/./b.xhtml") + Target("pageTarget", "p4", "9", "Text/c.xhtml#%C3%A9") +
             "</pageList><navList>" + Target("navTarget", "f", "2", "Text/b.xhtml#t") +
             Target("navTarget", "g", "8", "Text/c%2Exhtml") + "</navList>",
         {"a=1", "c=5", "p1=1", "p2=2", "p3=3", "p4=6", "f=4", "g=5"}},
        {"what the book does not place comes after, as it first appears",
         "<navMap>" + Point("x", "1", "Text/x.xhtml") + Point("bq", "2", "Text/b.xhtml#nosuch") +
             Point("b", "3", "Text/b.xhtml") + Point("w", "4", "http://example.org/") + Point("a", "5", "Text/a.xhtml") +
             "</navMap>",
         {"x=4", "bq=3", "b=2", "w=5", "a=1"}},
        {"a value that is not a number stays, a missing one is given",
         "<navMap>" + Point("a", "x", "Text/a.xhtml") + Point("b", "7", "Text/b.xhtml") +
             "<navPoint id=\"c\"><navLabel><text>c</text></navLabel><content src=\"Text/c.xhtml\"/></navPoint>" +
             "</navMap>",
         {"a=x", "b=1", "c=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlDocument document;
        ASSERT_TRUE(NcxXmlFile::LoadText(document, wxString::FromUTF8(Ncx(c.body))));
        // Numbering changes the loaded tree in place; serializing it and re-parsing through Orders
        // checks what a written file would hold.
        NcxFileEdits::NumberPlayOrders(*document.GetRoot(), order);
        EXPECT_EQ(Orders(NcxXmlFile::Serialize(document)), c.orders);
    }
}
