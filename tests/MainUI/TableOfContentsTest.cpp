/*
 * Tests for the table-of-contents panel and its static NCX helpers. A fixture puts the panel in a
 * shown frame, writes NCX text to a temporary file, refreshes the panel from that file, and reads
 * the tree back as indented "title <src>" rows for comparison. The builders Ncx, DocTitle and
 * Point compose NCX text, and Point nests child points through its inner argument. The tests cover
 * building the tree, clearing it on every refresh, a depth limit, selection events, the
 * LinkFileName decoding, loading an imported EPUB, and reading and writing entries with
 * renumbering.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "MainUI/TableOfContents.h"
#include "ResourceObjects/HTMLResource.h"
#include "support/EngineWait.h"
#include "support/TestSupport.h"

// Lets gtest print TocEntry values as title, link and level when an EXPECT_EQ on entry vectors
// fails, instead of dumping raw bytes.
static void PrintTo(const TocEntry& entry, std::ostream* out)
{
    *out << "{" << entry.title.utf8_string() << " | " << entry.link.utf8_string() << " | "
         << entry.level.utf8_string() << "}";
}

namespace {

// The window id the panel is created with. The selection test binds the frame's tree-selection
// handler to this id only, so both places must use the same value.
const int TocId = 3;

// A whole NCX with the given docTitle element (may be empty) and navMap content.
std::string Ncx(const std::string& docTitle, const std::string& navMap)
{
    // docTitle is inserted unchanged between head and navMap. Passing "" gives an NCX with no
    // docTitle, and the tests then expect the root text to be empty.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\"\n"
           "   \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
           "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
           "<head>\n  <meta name=\"dtb:uid\" content=\"urn:uuid:1\" />\n</head>\n" +
        docTitle + "\n<navMap>\n" + navMap + "</navMap>\n</ncx>\n";
}

std::string DocTitle(const std::string& title)
{
    // The title is inserted as raw markup with no escaping, so test titles must not contain XML
    // special characters.
    return "<docTitle><text>" + title + "</text></docTitle>";
}

// One navPoint; `inner` goes after its label and content.
std::string Point(const std::string& title, const std::string& src, const std::string& inner = "")
{
    // Every point gets the same id "p" and playOrder "1". The write tests rely on this to check
    // that written files renumber every point and keep no id="p".
    return "<navPoint id=\"p\" playOrder=\"1\"><navLabel><text>" + title + "</text></navLabel>"
           "<content src=\"" + src + "\"/>" + inner + "</navPoint>\n";
}

/// A shown frame holding the panel under the identifier the main frame gives it.
class TableOfContentsTest : public ::testing::Test
{
protected:
    // The frame is shown and laid out so the tree control is realized; the selection test still
    // waits until the tree can take focus.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "toc", wxDefaultPosition, wxSize(300, 500));
        m_toc = new TableOfContents(m_frame, TocId);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_toc, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
    }

    void TearDown() override
    {
        // Destroy on a top-level frame defers the deletion. Yield runs pending events so the frame
        // is gone before the next test builds its own.
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    void ShowFile(const std::string& ncx)
    {
        // The same path is overwritten on every call, even with an empty string, so each refresh
        // reads only the latest text.
        TestSupport::WriteBytes(m_ncxPath, ncx);
        m_toc->RefreshFromFile(m_ncxPath);
    }

    // The visible rows, depth first: two blanks of indent per level, the
    // title and the src the item keeps.
    std::vector<wxString> Rows() const
    {
        // The root item itself is not a row; only its descendants are listed, starting at depth 0.
        std::vector<wxString> rows;
        wxTreeCtrl* tree = m_toc->GetTreeCtrl();
        if (tree->GetRootItem().IsOk()) {
            CollectRows(tree->GetRootItem(), 0, rows);
        }
        return rows;
    }

    // Walks the items in pre-order and recurses before moving to the next sibling. For example,
    // Partie is followed by "  Chapitre" and "    Section" and only then by "  Chapitre 2". Each
    // recursion level has its own cookie, so the parent's iteration is not disturbed. An item with
    // no src shows as "<>".
    void CollectRows(const wxTreeItemId& parent, int depth, std::vector<wxString>& rows) const
    {
        wxTreeCtrl* tree = m_toc->GetTreeCtrl();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie)) {
            rows.push_back(wxString(' ', 2 * depth) + tree->GetItemText(item) + " <" + m_toc->GetItemSrc(item) +
                           ">");
            CollectRows(item, depth + 1, rows);
        }
    }

    wxString RootText() const
    {
        wxTreeCtrl* tree = m_toc->GetTreeCtrl();
        // "<no root>" keeps a missing root apart from a root whose text is empty, which is what an
        // NCX without a docTitle gives.
        return tree->GetRootItem().IsOk() ? tree->GetItemText(tree->GetRootItem()) : wxString("<no root>");
    }

    // Declared before m_ncxPath because members are initialized in declaration order, and
    // m_ncxPath is built from m_dir.
    TestSupport::ScopedTempDir m_dir;
    wxString m_ncxPath = m_dir.Join("toc.ncx");
    wxFrame* m_frame = nullptr;
    TableOfContents* m_toc = nullptr;
};

TEST_F(TableOfContentsTest, TreeShowsEveryNavPointAtEveryDepthUnderTheDocTitle)
{
    struct Case
    {
        const char* name;
        std::string ncx;
        wxString root;
        std::vector<wxString> rows;
    };
    // Partie holds Chapitre (which holds Section) and Chapitre 2; Annexe sits at the top level
    // beside Partie.
    const std::string nested =
        Point("Partie", "Text/part.xhtml",
              Point("Chapitre", "Text/ch1.xhtml#c1", Point("Section", "Text/ch1.xhtml#s1")) +
                  Point("Chapitre 2", "Text/ch2.xhtml")) +
        Point("Annexe", "annexe.xhtml");
    const std::vector<wxString> nestedRows = {"Partie <Text/part.xhtml>", "  Chapitre <Text/ch1.xhtml#c1>",
                                              "    Section <Text/ch1.xhtml#s1>", "  Chapitre 2 <Text/ch2.xhtml>",
                                              "Annexe <annexe.xhtml>"};
    // navInfo and navLabel at the top of the navMap must not become rows. A content element placed
    // before its label still gives the point its src, and a point with no content shows with an
    // empty src.
    const std::vector<Case> cases = {
        {"nested", Ncx(DocTitle("Le livre"), nested), "Le livre", nestedRows},
        {"no docTitle", Ncx("", nested), "", nestedRows},
        {"navMap opening with navInfo and navLabel",
         Ncx(DocTitle("Le livre"),
             "<navInfo><text>i</text></navInfo><navLabel><text>Sommaire</text></navLabel>\n" + nested),
         "Le livre", nestedRows},
        {"content before label, no src",
         Ncx(DocTitle("B"), "<navPoint><content src=\"a.xhtml\"/><navLabel><text>A</text></navLabel></navPoint>"
                            "<navPoint><navLabel><text>Sans lien</text></navLabel></navPoint>"),
         "B", {"A <a.xhtml>", "Sans lien <>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFile(c.ncx);
        EXPECT_EQ(RootText(), c.root);
        EXPECT_EQ(Rows(), c.rows);
        wxTreeCtrl* tree = m_toc->GetTreeCtrl();
        wxTreeItemIdValue cookie;
        wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
        // Only cases whose first top-level item has children check expansion, so the nested cases
        // require Partie to be expanded.
        if (first.IsOk() && tree->ItemHasChildren(first)) {
            EXPECT_TRUE(tree->IsExpanded(first));
        }
    }
}

TEST_F(TableOfContentsTest, EveryRefreshStartsFromAnEmptyTree)
{
    ShowFile(Ncx(DocTitle("Premier"), Point("Un", "Text/un.xhtml") + Point("Deux", "Text/deux.xhtml")));
    // ASSERT stops the test here: the later emptiness checks only mean something if this first
    // load filled the tree.
    ASSERT_EQ(Rows().size(), 2u);

    // A second file replaces the earlier rows instead of adding to them, and its missing docTitle
    // gives an empty root.
    ShowFile(Ncx("", Point("Autre", "Text/autre.xhtml")));
    EXPECT_EQ(RootText(), "");
    EXPECT_EQ(Rows(), std::vector<wxString>{"Autre <Text/autre.xhtml>"});

    // The malformed case leaves a text element unclosed; the empty case writes a zero-byte file.
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"malformed", Ncx(DocTitle("Cassé"), "<navPoint><navLabel><text>x</navLabel></navPoint>")},
        {"empty", ""},
    };
    for (const auto& [name, text] : broken) {
        SCOPED_TRACE(name);
        // A good file is loaded before each broken one, so an empty tree afterwards shows the tree
        // was cleared and not merely left unfilled.
        ShowFile(Ncx(DocTitle("Premier"), Point("Un", "Text/un.xhtml")));
        ShowFile(text);
        EXPECT_TRUE(Rows().empty());
        // Once the tree is cleared, no selection text remains either.
        EXPECT_EQ(m_toc->GetSelectedText(), "");
    }
    ShowFile(Ncx(DocTitle("Premier"), Point("Un", "Text/un.xhtml")));
    // A path that does not exist clears the tree just as a broken file does.
    m_toc->RefreshFromFile(m_dir.Join("missing.ncx"));
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TableOfContentsTest, ADeepNcxShowsEveryLevelWithinTheBoundAndNothingBeyondIt)
{
    // Builds `levels` points, each nested in the one before, by putting all the openings first and
    // all the closings after.
    const auto nested = [](int levels) {
        std::string open;
        std::string close;
        for (int level = 1; level <= levels; ++level) {
            open += "<navPoint><navLabel><text>L" + std::to_string(level) + "</text></navLabel>"
                    "<content src=\"Text/ch.xhtml\"/>";
            close += "</navPoint>";
        }
        return open + close + "\n";
    };
    // Within the bound: every level is a row, each under the one before.
    ShowFile(Ncx(DocTitle("Profond"), nested(900)));
    wxTreeCtrl* tree = m_toc->GetTreeCtrl();
    int levels = 0;
    wxString deepest;
    wxTreeItemIdValue cookie;
    // Follows the first child downward; each level has exactly one child, so the loop counts the
    // depth of the chain.
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetFirstChild(item, cookie)) {
        ++levels;
        deepest = tree->GetItemText(item);
    }
    EXPECT_EQ(levels, 900);
    EXPECT_EQ(deepest, "L900");

    // Far beyond it the NCX shows as one that does not load, and the panel goes on.
    ShowFile(Ncx(DocTitle("Trop profond"), nested(100000)));
    EXPECT_TRUE(Rows().empty());
    ShowFile(Ncx(DocTitle("Premier"), Point("Un", "Text/un.xhtml")));
    EXPECT_EQ(Rows(), std::vector<wxString>{"Un <Text/un.xhtml>"});
}

TEST_F(TableOfContentsTest, SelectingAnItemGivesItsOwnLinkEvenWhenTitlesRepeat)
{
    // Both points share the title "Chapitre", so only the src can tell which one was selected.
    ShowFile(Ncx(DocTitle("Livre"), Point("Chapitre", "Text/un.xhtml") + Point("Chapitre", "Text/Deux%20bis.xhtml#d")));
    wxString eventSrc, selectedSrc, selectedText;
    // The handler is bound on the frame and filtered by TocId, so it runs only for selection
    // events carrying the panel's id. It records the src from the event item and from the
    // selection getters.
    m_frame->Bind(wxEVT_TREE_SEL_CHANGED, [&](wxTreeEvent& event) {
        eventSrc = m_toc->GetItemSrc(event.GetItem());
        selectedSrc = m_toc->GetSelectedSrc();
        selectedText = m_toc->GetSelectedText();
    }, TocId);
    // Waits until the tree can take focus before selecting, so that the selection change takes
    // place in a realized control.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return m_toc->GetTreeCtrl()->IsFocusable(); }));

    wxTreeCtrl* tree = m_toc->GetTreeCtrl();
    wxTreeItemIdValue cookie;
    // Called only to start the cookie so that the next call returns the second top-level item.
    tree->GetFirstChild(tree->GetRootItem(), cookie);
    wxTreeItemId second = tree->GetNextChild(tree->GetRootItem(), cookie);
    tree->SelectItem(second);

    EXPECT_EQ(eventSrc, "Text/Deux%20bis.xhtml#d");
    EXPECT_EQ(selectedSrc, "Text/Deux%20bis.xhtml#d");
    EXPECT_EQ(selectedText, "Chapitre");
    // The selected src reduces to its bare file name: the directory and fragment are dropped and
    // %20 decodes to a space.
    EXPECT_EQ(TableOfContents::LinkFileName(selectedSrc), "Deux bis.xhtml");
}

TEST(TableOfContentsLinkFileName, CutsTheFragmentDecodesAndKeepsTheLastSegment)
{
    // The fragment is cut before percent-decoding, so an encoded %23 survives as a literal '#' in
    // the name. UTF-8 byte escapes decode to a single character each. A link that is only a
    // fragment, or an empty link, gives "".
    const std::vector<std::pair<wxString, wxString>> cases = {
        {"text/ch001.xhtml#premier", "ch001.xhtml"},
        {"Text/Chapter%201.html", "Chapter 1.html"},
        {"ch2.xhtml", "ch2.xhtml"},
        {"../Text/a%23b.xhtml#x", "a#b.xhtml"},
        {"Text/%C3%A9t%C3%A9.xhtml", "\u00e9t\u00e9.xhtml"},
        {"#only", ""},
        {"", ""},
    };
    for (const auto& [link, name] : cases) {
        EXPECT_EQ(TableOfContents::LinkFileName(link), name) << link;
    }
}

TEST_F(TableOfContentsTest, ImportedBookShowsItsNcxAndItsEntriesLeadToItsChapters)
{
    ImporterFactory factory;
    Importer* importer = factory.ImporterForPath(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
    ASSERT_NE(importer, nullptr);
    // Only books the factory recognizes load; the ASSERTs stop here if the corpus file is missing
    // or unreadable.
    BookPtr book = importer->LoadBook();
    ASSERT_TRUE(book);
    m_toc->SetBook(book);

    // SetBook shows the NCX the book was imported with; its docTitle becomes the root text.
    EXPECT_EQ(RootText(), "Petit livre d\u2019essai");
    const std::vector<wxString> rows = {
        "Petit livre d\u2019essai <Text/title_page.xhtml>", "Premier chapitre <Text/ch001.xhtml#premier>",
        "Deuxi\u00e8me chapitre <Text/ch002.xhtml#deux>",   "  Une section <Text/ch002.xhtml#section-a>",
        "Troisi\u00e8me chapitre <Text/ch003.xhtml#trois>",
    };
    EXPECT_EQ(Rows(), rows);

    std::vector<TocEntry> entries;
    // The entries drop the leading "Text/" that the tree rows keep, for example
    // Text/ch001.xhtml#premier becomes ch001.xhtml#premier. Levels are kept as the strings "1" and
    // "2".
    ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, book->GetSourceNcxPath()));
    const std::vector<TocEntry> expected = {
        {"Petit livre d\u2019essai", "title_page.xhtml", "1"},
        {"Premier chapitre", "ch001.xhtml#premier", "1"},
        {"Deuxi\u00e8me chapitre", "ch002.xhtml#deux", "1"},
        {"Une section", "ch002.xhtml#section-a", "2"},
        {"Troisi\u00e8me chapitre", "ch003.xhtml#trois", "1"},
    };
    EXPECT_EQ(entries, expected);

    wxArrayString chapters;
    for (HTMLResource* chapter : book->GetFolderKeeper().ListHtmlResources(false)) {
        chapters.Add(chapter->GetFilename());
    }
    // Each entry's link, reduced by LinkFileName, must name one of the book's HTML resources.
    for (const TocEntry& entry : entries) {
        EXPECT_NE(chapters.Index(TableOfContents::LinkFileName(entry.link)), wxNOT_FOUND) << entry.link;
    }
    // An empty book pointer clears the tree.
    m_toc->SetBook(BookPtr());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TableOfContentsTest, EntriesAreReadTwoLevelsDeepEachPointOnItsOwn)
{
    // Only the first two levels are read, so "Trop profond" is left out. "Text/ch1.xhtml" loses
    // its prefix, but "Text/" alone and "../Text/ch3.xhtml" are kept as they are. A point with no
    // label (orphan) and one with an empty src (Sans lien, Vide) give no entry, yet Vide's child
    // Enfant is still read at level 2.
    TestSupport::WriteBytes(
        m_ncxPath,
        Ncx(DocTitle("Livre"),
            Point("Un", "Text/ch1.xhtml", Point("Un.a", "ch2.xhtml#s1", Point("Trop profond", "Text/deep.xhtml"))) +
                Point("Dossier seul", "Text/") + Point("Ailleurs", "../Text/ch3.xhtml") +
                "<navPoint><content src=\"Text/orphan.xhtml\"/></navPoint>\n" + Point("Sans lien", "") +
                "<navPoint><content src=\"Text/ch4.xhtml\"/><navLabel><text>Quatre</text></navLabel></navPoint>\n" +
                Point("Vide", "", Point("Enfant", "Text/ch5.xhtml"))));
    std::vector<TocEntry> entries;
    ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_ncxPath));
    const std::vector<TocEntry> expected = {
        {"Un", "ch1.xhtml", "1"},           {"Un.a", "ch2.xhtml#s1", "2"}, {"Dossier seul", "Text/", "1"},
        {"Ailleurs", "../Text/ch3.xhtml", "1"}, {"Quatre", "ch4.xhtml", "1"},  {"Enfant", "ch5.xhtml", "2"},
    };
    EXPECT_EQ(entries, expected);

    // On every failure the call returns false and leaves the caller's vector exactly as it was
    // passed in.
    const std::vector<TocEntry> before = {{"Gardé", "a.xhtml", "1"}};
    const std::vector<std::pair<const char*, wxString>> unreadable = {
        {"empty path", ""}, {"missing file", m_dir.Join("missing.ncx")}, {"malformed", m_dir.Join("bad.ncx")}};
    TestSupport::WriteBytes(m_dir.Join("bad.ncx"), "<ncx><navMap><navPoint></navMap></ncx>");
    for (const auto& [name, path] : unreadable) {
        SCOPED_TRACE(name);
        std::vector<TocEntry> kept = before;
        EXPECT_FALSE(TableOfContents::ReadEntriesFromNcx(kept, path));
        EXPECT_EQ(kept, before);
    }
}

TEST_F(TableOfContentsTest, WrittenNavMapReadsBackAsTheSameRows)
{
    struct Case
    {
        const char* name;
        std::vector<TocEntry> written;
        std::vector<TocEntry> readBack;
        std::vector<wxString> rows;
    };
    // On reading back, "Text/" is stripped and the title markup characters come back intact. In
    // the second case X, written at level 2, reads back at level 1, and Y, written at 3, reads
    // back at 2, one level under X.
    const std::vector<Case> cases = {
        {"two levels",
         {{"A & <b>", "Text/a.xhtml", "1"}, {"B \"q\"", "Text/b.xhtml#s", "2"}, {"C", "Text/c.xhtml", "2"},
          {"D", "Text/d.xhtml", "1"}},
         {{"A & <b>", "a.xhtml", "1"}, {"B \"q\"", "b.xhtml#s", "2"}, {"C", "c.xhtml", "2"}, {"D", "d.xhtml", "1"}},
         {"A & <b> <Text/a.xhtml>", "  B \"q\" <Text/b.xhtml#s>", "  C <Text/c.xhtml>", "D <Text/d.xhtml>"}},
        {"first entry below level 1",
         {{"X", "Text/x.xhtml", "2"}, {"Y", "Text/y.xhtml", "3"}, {"Z", "Text/z.xhtml", "1"}},
         {{"X", "x.xhtml", "1"}, {"Y", "y.xhtml", "2"}, {"Z", "z.xhtml", "1"}},
         {"X <Text/x.xhtml>", "  Y <Text/y.xhtml>", "Z <Text/z.xhtml>"}},
        {"no entries", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old points go, three levels of them; the navMap's label stays first.
        TestSupport::WriteBytes(m_ncxPath,
                                Ncx(DocTitle("Livre"), "<navLabel><text>Sommaire</text></navLabel>\n" +
                                                           Point("Vieux", "Text/old.xhtml",
                                                                 Point("V2", "Text/old.xhtml#2",
                                                                       Point("V3", "Text/old.xhtml#3")))));
        ASSERT_TRUE(TableOfContents::WriteEntriesToNcx(c.written, m_ncxPath));

        std::vector<TocEntry> entries;
        ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_ncxPath));
        EXPECT_EQ(entries, c.readBack);
        m_toc->RefreshFromFile(m_ncxPath);
        // Writing replaces only the navMap's points; the docTitle stays and is still the root
        // text.
        EXPECT_EQ(RootText(), "Livre");
        EXPECT_EQ(Rows(), c.rows);

        // Every point is numbered by its place in the list, both levels together.
        wxXmlDocument written;
        ASSERT_TRUE(written.Load(m_ncxPath));
        wxXmlNode* navMap = written.GetRoot()->GetChildren();
        while (navMap && navMap->GetName() != "navMap") {
            navMap = navMap->GetNext();
        }
        ASSERT_NE(navMap, nullptr);
        EXPECT_EQ(navMap->GetChildren()->GetName(), "navLabel");
        int number = 0;
        // Numbering counts top-level points and their direct children together in document order,
        // so ids run navPoint-1, navPoint-2 and so on, and the total equals the number of written
        // entries.
        for (wxXmlNode* point = navMap->GetChildren()->GetNext(); point; point = point->GetNext()) {
            EXPECT_EQ(point->GetAttribute("id"), wxString::Format("navPoint-%d", ++number));
            EXPECT_EQ(point->GetAttribute("playOrder"), wxString::Format("%d", number));
            for (wxXmlNode* child = point->GetChildren(); child; child = child->GetNext()) {
                if (child->GetName() == "navPoint") {
                    EXPECT_EQ(child->GetAttribute("id"), wxString::Format("navPoint-%d", ++number));
                    EXPECT_EQ(child->GetAttribute("playOrder"), wxString::Format("%d", number));
                }
            }
        }
        EXPECT_EQ(number, static_cast<int>(c.written.size()));
    }
}

TEST_F(TableOfContentsTest, ReadEntriesGoBackWithTheirOwnSrcAndTheirDeeperPoints)
{
    TestSupport::WriteBytes(
        m_ncxPath,
        Ncx(DocTitle("Livre"),
            Point("Un", "Text/ch1.xhtml",
                  Point("Un.a", "text/ch2.xhtml#s1",
                        Point("Profond", "Text/deep.xhtml", Point("Plus profond", "Text/deeper.xhtml")) +
                            Point("Profond 2", "Text/deep2.xhtml"))) +
                Point("Deux", "Text/Caf%C3%A9.xhtml")));
    std::vector<TocEntry> entries;
    ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_ncxPath));
    // Un, Un.a and Deux are the only entries. Profond and Profond 2, the points under Un.a, ride
    // along in its deeperPoints, and Plus profond stays inside Profond.
    ASSERT_EQ(entries.size(), 3u);
    // src keeps the point's original text, including the lowercase "text/", which the link alone
    // would not give back.
    EXPECT_EQ(entries[1].src, "text/ch2.xhtml#s1");
    EXPECT_EQ(entries[1].deeperPoints.size(), 2u);
    EXPECT_TRUE(entries[0].deeperPoints.empty());

    // The editor hands unchanged rows back with "Text/" before their link;
    // their own src is what gets written, and a new row writes its link.
    for (TocEntry& entry : entries) {
        // The changed link must not be written for these entries; the check against "Text/Text/"
        // below confirms that their own src was used.
        entry.link = "Text/" + entry.link;
    }
    // A new entry has no src, so its link is what gets written.
    entries.push_back(TocEntry("Trois", "Text/Trois%20%C3%A9.xhtml", "1"));
    ASSERT_TRUE(TableOfContents::WriteEntriesToNcx(entries, m_ncxPath));

    m_toc->RefreshFromFile(m_ncxPath);
    const std::vector<wxString> rows = {
        "Un <Text/ch1.xhtml>",           "  Un.a <text/ch2.xhtml#s1>", "    Profond <Text/deep.xhtml>",
        "      Plus profond <Text/deeper.xhtml>", "    Profond 2 <Text/deep2.xhtml>", "Deux <Text/Caf%C3%A9.xhtml>",
        "Trois <Text/Trois%20%C3%A9.xhtml>"};
    // The deeper points come back at their full depth, down to the fourth level under Un.
    EXPECT_EQ(Rows(), rows);

    // Every point written, kept ones included, has its own id and play order, in reading order.
    const std::string written = TestSupport::ReadBytes(m_ncxPath);
    // Un, Un.a, Profond, Plus profond, Profond 2, Deux and Trois make seven points, numbered 1 to
    // 7 in reading order across all depths.
    for (int number = 1; number <= 7; ++number) {
        const std::string id = "id=\"navPoint-" + std::to_string(number) + "\" playOrder=\"" +
                               std::to_string(number) + "\"";
        EXPECT_NE(written.find(id), std::string::npos) << id << "\n" << written;
    }
    EXPECT_EQ(written.find("navPoint-8"), std::string::npos) << written;
    // No point keeps the shared id "p" from the source file.
    EXPECT_EQ(written.find("id=\"p\""), std::string::npos) << written;
    EXPECT_EQ(written.find("Text/Text/"), std::string::npos) << written;
}

TEST_F(TableOfContentsTest, WritingIntoAnUnusableFileChangesNothing)
{
    const std::vector<TocEntry> entries = {{"A", "Text/a.xhtml", "1"}};
    const std::string broken = "<ncx><navMap><navPoint></navMap></ncx>";
    TestSupport::WriteBytes(m_ncxPath, broken);
    // Neither writing nor clearing the navMap touches a file that does not parse; the bytes stay
    // identical.
    EXPECT_FALSE(TableOfContents::WriteEntriesToNcx(entries, m_ncxPath));
    EXPECT_FALSE(TableOfContents::ClearNavMap(m_ncxPath));
    EXPECT_EQ(TestSupport::ReadBytes(m_ncxPath), broken);

    // Writing to a missing path fails and does not create the file.
    EXPECT_FALSE(TableOfContents::WriteEntriesToNcx(entries, m_dir.Join("missing.ncx")));
    EXPECT_FALSE(TestSupport::PathExists(m_dir.Join("missing.ncx")));
    EXPECT_FALSE(TableOfContents::WriteEntriesToNcx(entries, ""));

    // Without a navMap there is nowhere to write: the call says so and the file stays as it was.
    const std::string withoutNavMap = "<ncx><docTitle><text>T</text></docTitle></ncx>";
    TestSupport::WriteBytes(m_ncxPath, withoutNavMap);
    bool noNavMap = false;
    // The optional out flag tells the caller that the failure came from the missing navMap and not
    // from an unreadable file.
    EXPECT_FALSE(TableOfContents::WriteEntriesToNcx(entries, m_ncxPath, &noNavMap));
    EXPECT_TRUE(noNavMap);
    EXPECT_EQ(TestSupport::ReadBytes(m_ncxPath), withoutNavMap);
    std::vector<TocEntry> read;
    // Reading the same file still succeeds and gives no entries, and a refresh still shows the
    // docTitle as the root.
    EXPECT_TRUE(TableOfContents::ReadEntriesFromNcx(read, m_ncxPath));
    EXPECT_TRUE(read.empty());
    m_toc->RefreshFromFile(m_ncxPath);
    EXPECT_EQ(RootText(), "T");
}

} // namespace
