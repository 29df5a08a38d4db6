/*
 * Drives the main frame end to end to check that the table of contents stays in step in three
 * places: the panel, the working NCX file and a saved EPUB. It checks this after TOC dialog edits,
 * resource renames and chapter deletions. Each test opens or creates a book through the
 * TocFollowsBook fixture and acts through commands and queued dialog answers. It then compares the
 * panel's flattened titles, the NCX's id-to-playOrder map and the saved archive's entries against
 * expected values. Books and copies go into the fixture's temp folder under distinct names, and
 * several loops clear the modified flag before the next case opens another book.
 */
#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/statusbr.h>
#include <wx/xml/xml.h>

#include "BookModel/FolderKeeper.h"
#include "Dialogs/DlgContents.h"
#include "Exporters/EpubCheckRunner.h"
#include "Importers/EpubTestSupport.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "MainUI/TableOfContents.h"
#include "MainUI/TocEntry.h"
#include "support/DialogDriver.h"
#include "support/TestSupport.h"
#include "Zip/ZipReadBack.h"

// The table of contents as the user sees it in the panel and in the saved
// book, after an edit in the editor, a rename and a delete.
namespace {

// Window ids the tests click in the TOC dialog: the first is clicked to end the dialog after the
// steps, the second removes the selected grid row.
const wxWindowID TocOkButton = 12;
const wxWindowID TocDeleteButton = 7;

std::string NcxHead()
{
    // The shared NCX prologue up to and including docTitle; callers append a navMap, pageList or
    // navList and the closing ncx tag, or only the closing tag to get an NCX with no navMap.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
                       "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
                       "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                       "  <head>\n    <meta name=\"dtb:uid\" content=\"") +
        EpubTest::kUuid +
        "\"/>\n    <meta name=\"dtb:depth\" content=\"1\"/>\n"
        "    <meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
        "    <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n  </head>\n"
        "  <docTitle><text>Test Book</text></docTitle>\n";
}

// Three chapters, each with its navPoint, a page target at its start that
// shares the navPoint's play order and one further in with its own; the
// second and third also with a figure in a navList.
EpubTest::BookFiles ThreeChapterBook()
{
    // Adds a third chapter to the standard files' manifest and spine by text replacement, so the
    // anchor strings searched for must occur in the standard content.opf.
    EpubTest::BookFiles files = EpubTest::BookFiles::Standard();
    files.Set("OEBPS/Images/pic.png", EpubTest::kPng);
    files.Replace("OEBPS/content.opf", "    <item id=\"css\"",
                  "    <item id=\"ch3\" href=\"Text/ch3.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"css\"");
    files.Replace("OEBPS/content.opf", "    <itemref idref=\"ch2\"/>\n",
                  "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch3\"/>\n");
    // The ids p1b, p2b and p3b are the fragments that each chapter's second page target points at.
    files.Set("OEBPS/Text/ch1.xhtml", EpubTest::Chapter("One", "<p>First</p><p id=\"p1b\">1b</p>"));
    files.Set("OEBPS/Text/ch2.xhtml", EpubTest::Chapter("Two", "<h1 id=\"two\">Second</h1><p id=\"p2b\">2b</p>"));
    files.Set("OEBPS/Text/ch3.xhtml", EpubTest::Chapter("Three", "<p>Third</p><p id=\"p3b\">3b</p>"));
    // Worked numbers: each chapter start has one play order shared by its navPoint, its first page
    // target and its figure (1, 3, 5), and each fragment page takes the next one (2, 4, 6); the
    // deletion and edit tests derive their expected renumbering from this layout.
    files.Set("OEBPS/toc.ncx",
              NcxHead() +
                  "  <navMap>\n"
                  "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
                  "<content src=\"Text/ch1.xhtml\"/></navPoint>\n"
                  "    <navPoint id=\"n2\" playOrder=\"3\"><navLabel><text>Two</text></navLabel>"
                  "<content src=\"Text/ch2.xhtml\"/></navPoint>\n"
                  "    <navPoint id=\"n3\" playOrder=\"5\"><navLabel><text>Three</text></navLabel>"
                  "<content src=\"Text/ch3.xhtml\"/></navPoint>\n"
                  "  </navMap>\n"
                  "  <pageList>\n"
                  "    <navLabel><text>Pages</text></navLabel>\n"
                  "    <pageTarget id=\"p1\" type=\"normal\" value=\"1\" playOrder=\"1\"><navLabel><text>1</text>"
                  "</navLabel><content src=\"Text/ch1.xhtml\"/></pageTarget>\n"
                  "    <pageTarget id=\"p1b\" type=\"normal\" value=\"2\" playOrder=\"2\"><navLabel><text>2</text>"
                  "</navLabel><content src=\"Text/ch1.xhtml#p1b\"/></pageTarget>\n"
                  "    <pageTarget id=\"p2\" type=\"normal\" value=\"3\" playOrder=\"3\"><navLabel><text>3</text>"
                  "</navLabel><content src=\"Text/ch2.xhtml\"/></pageTarget>\n"
                  "    <pageTarget id=\"p2b\" type=\"normal\" value=\"4\" playOrder=\"4\"><navLabel><text>4</text>"
                  "</navLabel><content src=\"Text/ch2.xhtml#p2b\"/></pageTarget>\n"
                  "    <pageTarget id=\"p3\" type=\"normal\" value=\"5\" playOrder=\"5\"><navLabel><text>5</text>"
                  "</navLabel><content src=\"Text/ch3.xhtml\"/></pageTarget>\n"
                  "    <pageTarget id=\"p3b\" type=\"normal\" value=\"6\" playOrder=\"6\"><navLabel><text>6</text>"
                  "</navLabel><content src=\"Text/ch3.xhtml#p3b\"/></pageTarget>\n"
                  "  </pageList>\n"
                  "  <navList>\n"
                  "    <navLabel><text>Figures</text></navLabel>\n"
                  "    <navTarget id=\"f2\" playOrder=\"3\"><navLabel><text>Fig. 2</text></navLabel>"
                  "<content src=\"Text/ch2.xhtml\"/></navTarget>\n"
                  "    <navTarget id=\"f3\" playOrder=\"5\"><navLabel><text>Fig. 3</text></navLabel>"
                  "<content src=\"Text/ch3.xhtml\"/></navTarget>\n"
                  "  </navList>\n"
                  "</ncx>\n");
    return files;
}

// Element id to play order, for every element of the NCX file that has both.
std::map<wxString, wxString> PlayOrders(const wxString& ncxPath)
{
    std::map<wxString, wxString> orders;
    wxXmlDocument document;
    // On a missing or unparsable file the failure is recorded and an empty map is returned, so the
    // caller's equality check also fails instead of dereferencing a null root.
    if (!document.Load(ncxPath) || !document.GetRoot()) {
        ADD_FAILURE() << "no NCX at " << ncxPath;
        return orders;
    }
    // Walks the element tree with an explicit stack, visiting children last first; the order does
    // not matter for a map, but an element with a repeated id overwrites the earlier one, so the
    // expected maps assume unique ids.
    std::vector<wxXmlNode*> pending = {document.GetRoot()};
    while (!pending.empty()) {
        wxXmlNode* node = pending.back();
        pending.pop_back();
        if (node->HasAttribute("playOrder")) {
            orders[node->GetAttribute("id")] = node->GetAttribute("playOrder");
        }
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            // Only element nodes are pushed; text and comment nodes carry no attributes.
            if (child->GetType() == wxXML_ELEMENT_NODE) {
                pending.push_back(child);
            }
        }
    }
    return orders;
}

// Lists the titles below parent in pre-order, each item followed by all of its descendants, so
// nested entries come out as one flat list; the parent's own text is left out, and an invalid id
// gives an empty list.
std::vector<wxString> PanelTitles(wxTreeCtrl& tree, const wxTreeItemId& parent)
{
    std::vector<wxString> titles;
    if (!parent.IsOk()) {
        return titles;
    }
    wxTreeItemIdValue cookie;
    // The cookie holds the iteration state between GetFirstChild and GetNextChild; the recursive
    // call declares its own, so the outer iteration is not disturbed.
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
        titles.push_back(tree.GetItemText(item));
        for (const wxString& below : PanelTitles(tree, item)) {
            titles.push_back(below);
        }
    }
    return titles;
}

// The bytes of the entry inside a saved book; empty when it has none.
std::string EntryOf(const wxString& archive, const std::string& name)
{
    // The whole archive is read, and the first entry with exactly this name wins.
    for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(archive)) {
        if (entry.name == name) {
            return entry.data;
        }
    }
    // The empty result makes a later find() return npos, which would pass an EXPECT_EQ against
    // npos, so this recorded failure is what reports a missing entry.
    ADD_FAILURE() << "no " << name << " in " << archive;
    return std::string();
}

// Builds a main frame for each test and wraps the steps the tests repeat: opening files, sending
// commands, answering the TOC dialog and saving.
class TocFollowsBook : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The frame must exist before any test body touches m_frame.
        MakeFrame();
    }

    void Open(const wxString& path)
    {
        m_frame->LoadFile(path);
        // A failed ASSERT here returns only from this helper; the caller goes on and checks
        // whatever the frame then holds.
        ASSERT_TRUE(WaitForTabs(1));
        // Runs the events still pending from the load before the caller reads the frame.
        wxTheApp->Yield(true);
    }

    void OpenBook(const EpubTest::BookFiles& files)
    {
        // Each call writes a new file (book1.epub, book2.epub and so on), so a case in a loop does
        // not overwrite the book still open from the previous case.
        const wxString path = m_folder.Join(wxString::Format("book%d.epub", ++m_books));
        files.Write(path);
        Open(path);
    }

    std::vector<wxString> Panel() const
    {
        // Reads the live tree control rather than the book, so the result is what the user sees.
        wxTreeCtrl* tree = m_frame->GetTableOfContents()->GetTreeCtrl();
        return PanelTitles(*tree, tree->GetRootItem());
    }

    // The TOC command with the steps run in the editor's own modal loop; OK ends it.
    void EditToc(std::function<void(DlgContents&)> steps)
    {
        // The callback runs inside the dialog's modal loop; the dynamic_cast to a reference throws
        // std::bad_cast if a dialog of another class shows up.
        m_dialogs.QueueInLoop([steps](wxDialog& dialog) {
            steps(dynamic_cast<DlgContents&>(dialog));
            // If the steps already closed the dialog, OK is not clicked.
            if (dialog.IsModal()) {
                TestSupport::Click(dialog, TocOkButton);
            }
            // Should OK leave the dialog open, it is cancelled so that the modal loop ends and the
            // test goes on.
            if (dialog.IsModal()) {
                dialog.EndModal(wxID_CANCEL);
            }
        });
        // EditToc is a ribbon button command, so the event must be a ribbon click, not a menu
        // event.
        Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);
        wxTheApp->Yield(true);
    }

    void Retitle(int row, const wxString& title)
    {
        // Column 1 of the grid is the one typed into; rows count from 0, the first entry.
        EditToc([=](DlgContents& dialog) { TestSupport::TypeIntoGridCell(*dialog.GetGrid(), row, 1, title); });
    }

    wxString SaveAs(const wxString& name)
    {
        const wxString target = m_folder.Join(name);
        // The target goes onto m_paths before the command is sent. The status text is read right
        // after Send without waiting, so the save must finish within Send.
        m_paths.push_back(target);
        Send(CommandId::MenuSaveAs, wxEVT_MENU);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
        return target;
    }

    void ExpectEpubcheckPasses(const wxString& book)
    {
        wxString why;
        // Without the external checker the test is skipped; GTEST_SKIP returns only from this
        // helper, so the calling body continues.
        if (!EpubCheckRunner::Available(why)) {
            GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
        }
        // CheckAll gives one report per path; the one for this book is picked out by its path.
        const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &book))[book];
        // A report that was never checked fails here rather than passing with zero errors.
        ASSERT_TRUE(report.checked);
        EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
    }

    TestSupport::ScopedTempDir m_folder;
    // Counts OpenBook calls in this test; some loops also use it to name their saved copies.
    int m_books = 0;
};

} // namespace

TEST_F(TocFollowsBook, ATocEditInABookNotImportedFromAnEpubIsKeptThroughSaveAndReopen)
{
    struct Case
    {
        const char* name;
        std::function<void()> start;
    };
    // Two ways to get a book that was not read from an EPUB file: a new book and an imported HTML
    // page.
    const std::vector<Case> cases = {
        {"File > New", [this] { Send(CommandId::MenuNew, wxEVT_MENU); }},
        {"an HTML page", [this] { m_frame->LoadFile(TestSupport::SharedPath("corpus/html-page/page.html")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing from the book before it is unsaved.
        const BookPtr before = m_frame->GetBook();
        c.start();
        // Waiting for a book other than before keeps the test from acting on the previous book
        // while the new one is still loading.
        ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() && m_frame->GetBook() != before; }));
        ASSERT_TRUE(WaitForTabs(1));
        // Messages from loading are dropped, so the check after Retitle sees only what the edit
        // produced.
        m_dialogs.ClearMessages();

        // A non-ASCII letter and an ampersand check that the title survives XML escaping and UTF-8
        // encoding in the NCX.
        const wxString retitled = wxString::FromUTF8("Début & fin");
        Retitle(0, retitled);
        EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        EXPECT_EQ(Panel(), std::vector<wxString>{retitled});

        // The first letter of the case name picks the file: "File > New" gives new.epub and "an
        // HTML page" gives page.epub.
        const wxString saved = SaveAs(wxString::Format("%s.epub", c.name[0] == 'F' ? "new" : "page"));
        const BookPtr edited = m_frame->GetBook();
        m_frame->LoadFile(saved);
        // The wait is against the book before reopening, so it ends only once the saved file has
        // been loaded as a new book.
        ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() != edited; }));
        ASSERT_TRUE(WaitForTabs(1));
        std::vector<TocEntry> reopened;
        // Reads the reopened book's NCX from disk, and exactly one entry must come back.
        ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(reopened, m_frame->GetBook()->GetSourceNcxPath()));
        ASSERT_EQ(reopened.size(), 1u);
        EXPECT_EQ(reopened[0].title, retitled);
        EXPECT_EQ(Panel(), std::vector<wxString>{retitled});
    }
}

TEST_F(TocFollowsBook, ALabelWithMarkupComesBackByteForByteThroughATocEditOfAnotherEntry)
{
    // Inline markup inside the label text of the first entry.
    const std::string marked = "<text>A <tt>b</tt> c</text>";
    EpubTest::BookFiles files = EpubTest::BookFiles::Standard();
    files.Replace("OEBPS/toc.ncx", "<text>One</text>", marked);
    OpenBook(files);
    // The panel flattens the markup to its text content, "A b c".
    EXPECT_EQ(Panel(), (std::vector<wxString>{"A b c", "Two"}));

    // Only entry 1 is edited; entry 0's markup must not be rebuilt from its flattened panel title.
    Retitle(1, "Second");
    const std::string working = TestSupport::ReadBytes(m_frame->GetBook()->GetSourceNcxPath());
    EXPECT_NE(working.find(marked), std::string::npos) << working;
    EXPECT_NE(working.find("<text>Second</text>"), std::string::npos) << working;
    EXPECT_EQ(Panel(), (std::vector<wxString>{"A b c", "Second"}));

    const wxString saved = SaveAs("marked.epub");
    // The marked label is checked again inside the saved archive.
    const std::string inBook = EntryOf(saved, "OEBPS/toc.ncx");
    EXPECT_NE(inBook.find(marked), std::string::npos) << inBook;
}

TEST_F(TocFollowsBook, DeletingAChapterLeavesAnNcxWithoutGapsOrTargetsIntoIt)
{
    struct Case
    {
        const char* deleted;
        std::map<wxString, wxString> orders;
        std::vector<wxString> panel;
    };
    // Worked numbers for deleting ch1: n1, p1 and p1b go and the remaining play orders close up.
    // n2, p2 and f2 move from 3 to 1, p2b from 4 to 2, n3, p3 and f3 from 5 to 3, and p3b from 6
    // to 4. The ids keep their names here; for ch2, its figure f2 goes with it.
    const std::vector<Case> cases = {
        {"ch1.xhtml",
         {{"n2", "1"}, {"n3", "3"}, {"p2", "1"}, {"p2b", "2"}, {"p3", "3"}, {"p3b", "4"}, {"f2", "1"}, {"f3", "3"}},
         {"Two", "Three"}},
        {"ch2.xhtml",
         {{"n1", "1"}, {"n3", "3"}, {"p1", "1"}, {"p1b", "2"}, {"p3", "3"}, {"p3b", "4"}, {"f3", "3"}},
         {"One", "Three"}},
        {"ch3.xhtml",
         {{"n1", "1"}, {"n2", "3"}, {"p1", "1"}, {"p1b", "2"}, {"p2", "3"}, {"p2b", "4"}, {"f2", "3"}},
         {"One", "Two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        // The book of the previous case is the one that must be replaced.
        const BookPtr before = m_frame->GetBook();
        OpenBook(ThreeChapterBook());
        ASSERT_NE(m_frame->GetBook(), before);
        m_dialogs.ClearMessages();
        // The yes answer is queued before Delete so that the confirmation finds it waiting.
        m_dialogs.Queue(wxID_YES);
        Delete("Text", c.deleted);
        EXPECT_EQ(m_dialogs.Messages().size(), 1u); // the question, no failure
        // The chapter must be gone from the book's folder keeper, not only from the TOC.
        EXPECT_EQ(m_frame->GetBook()->GetFolderKeeper().FindResourceByFilename(c.deleted), nullptr);
        // The working NCX must have no gaps and no targets left into the deleted file.
        EXPECT_EQ(PlayOrders(m_frame->GetBook()->GetSourceNcxPath()), c.orders);
        EXPECT_EQ(Panel(), c.panel);

        const wxString saved = SaveAs(wxString::Format("without-%s.epub", c.deleted));
        const std::string ncx = EntryOf(saved, "OEBPS/toc.ncx");
        // The file name may not appear anywhere in the saved NCX, fragment links included.
        EXPECT_EQ(ncx.find(c.deleted), std::string::npos) << ncx;
        ExpectEpubcheckPasses(saved);
        // Clears the modified flag so that the next case's OpenBook starts from a book not marked
        // modified.
        m_frame->GetBook()->SetModified(false);
    }
}

TEST_F(TocFollowsBook, ThePanelOfAnImportedBookShowsItsOwnEntriesAfterARenameAndADelete)
{
    OpenBook(ThreeChapterBook());
    const std::vector<wxString> all = {"One", "Two", "Three"};
    ASSERT_EQ(Panel(), all);

    // Renames ch2.xhtml to "second" through the resource tree; the titles in the panel must not
    // change.
    EXPECT_FALSE(EndEdit("Text", "ch2.xhtml", "second"));
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(Panel(), all);
    // The renamed entry leads to its chapter.
    wxTreeCtrl* tree = m_frame->GetTableOfContents()->GetTreeCtrl();
    wxTreeItemIdValue cookie;
    // The first call only starts the iteration; GetNextChild then yields the second top-level
    // entry, Two.
    tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId second = tree->GetNextChild(tree->GetRootItem(), cookie);
    // The entry's link now names second.xhtml, with the extension kept through the rename.
    EXPECT_EQ(TableOfContents::LinkFileName(m_frame->GetTableOfContents()->GetItemSrc(second)), "second.xhtml");

    m_dialogs.Queue(wxID_YES);
    // Deleting ch3 removes its entry, Three, from the panel.
    Delete("Text", "ch3.xhtml");
    EXPECT_EQ(Panel(), (std::vector<wxString>{"One", "Two"}));
}

TEST_F(TocFollowsBook, ATocEditAgainstAnNcxWithoutNavMapIsReportedAndLeavesEverythingAsItWas)
{
    OpenBook(ThreeChapterBook());
    const BookPtr book = m_frame->GetBook();
    // NcxHead plus the closing tag: a prologue with no navMap at all.
    const std::string withoutNavMap = NcxHead() + "</ncx>\n";
    // The book's own NCX is a separate file from the working source NCX, and its bytes are kept to
    // show the failed edit leaves it alone.
    const std::string ownBefore = TestSupport::ReadBytes(book->GetNcxPath());
    EditToc([&](DlgContents& dialog) {
        TestSupport::TypeIntoGridCell(*dialog.GetGrid(), 0, 1, "Lost title");
        // The working NCX loses its navMap while the dialog is open.
        TestSupport::WriteBytes(book->GetSourceNcxPath(), withoutNavMap);
    });
    // Exactly one message, and it must name both the working file's path and the missing element.
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.Messages()[0].Contains(book->GetSourceNcxPath())) << m_dialogs.Messages()[0];
    EXPECT_TRUE(m_dialogs.Messages()[0].Contains("navMap")) << m_dialogs.Messages()[0];
    // The failed edit does not rewrite the broken working file, and the title typed in reaches
    // neither the other NCX nor the panel.
    EXPECT_EQ(TestSupport::ReadBytes(book->GetSourceNcxPath()), withoutNavMap);
    EXPECT_EQ(TestSupport::ReadBytes(book->GetNcxPath()), ownBefore);
    EXPECT_EQ(Panel(), (std::vector<wxString>{"One", "Two", "Three"}));
}

TEST_F(TocFollowsBook, AfterATocEditEveryPointPageAndFigureHasThePlayOrderOfItsPlaceInTheBook)
{
    // The pages and figures keep their values, those of the places they lead to.
    const std::map<wxString, wxString> targets = {{"p1", "1"}, {"p1b", "2"}, {"p2", "3"}, {"p2b", "4"},
                                                  {"p3", "5"}, {"p3b", "6"}, {"f2", "3"},  {"f3", "5"}};
    struct Case
    {
        const char* name;
        std::function<void(DlgContents&)> steps;
        std::map<wxString, wxString> points;
        std::vector<wxString> panel;
    };
    // After a TOC edit, the navPoints get the ids navPoint-1, navPoint-2 and so on, in order. Each
    // keeps the play order of its chapter start, 1, 3 or 5. Deleting row 1 (Two) leaves navPoint-1
    // at 1 and navPoint-2 at 5, which is Three's play order.
    const std::vector<Case> cases = {
        {"an entry retitled",
         [](DlgContents& dialog) { TestSupport::TypeIntoGridCell(*dialog.GetGrid(), 1, 1, "Second"); },
         {{"navPoint-1", "1"}, {"navPoint-2", "3"}, {"navPoint-3", "5"}},
         {"One", "Second", "Three"}},
        {"an entry deleted",
         [](DlgContents& dialog) {
             // Row 1 is Two, the second entry, which the delete button then removes.
             dialog.GetGrid()->SelectRow(1);
             TestSupport::Click(dialog, TocDeleteButton);
         },
         {{"navPoint-1", "1"}, {"navPoint-2", "5"}},
         {"One", "Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBook(ThreeChapterBook());
        m_dialogs.ClearMessages();
        EditToc(c.steps);
        EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        // insert never overwrites, and no navPoint id occurs among the targets. So the expected
        // map holds the eight targets plus the points: eleven entries for the retitle case and ten
        // for the delete.
        std::map<wxString, wxString> orders = targets;
        orders.insert(c.points.begin(), c.points.end());
        EXPECT_EQ(PlayOrders(m_frame->GetBook()->GetSourceNcxPath()), orders);
        EXPECT_EQ(Panel(), c.panel);

        // m_books gives each case's copy its own name, edited-1.epub and then edited-2.epub.
        const wxString saved = SaveAs(wxString::Format("edited-%d.epub", m_books));
        // After saving, the book's own NCX must hold the same play orders as the working one.
        EXPECT_EQ(PlayOrders(m_frame->GetBook()->GetNcxPath()), orders);
        ExpectEpubcheckPasses(saved);
        m_frame->GetBook()->SetModified(false);
    }
}

TEST_F(TocFollowsBook, DeletingTheChapterOfTheOnlyEntryLeadsTheEntryToTheFirstChapterLeft)
{
    struct Case
    {
        const char* name;
        std::string secondTitle; // the title element of ch2.xhtml
        wxString entry;          // the title the entry gets
    };
    // A chapter with a title lends that title to the entry; with only whitespace in its title, the
    // entry falls back to the file name, ch2.xhtml.
    const std::vector<Case> cases = {
        {"a chapter with a title", "<title>Two</title>", "Two"},
        {"a chapter whose title is blank", "<title>\n  </title>", "ch2.xhtml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry, and one below it, both into ch1; pages in ch1 and ch2.
        EpubTest::BookFiles files = ThreeChapterBook();
        // Both entries lead into ch1, and the pages skip play order 2, which the child entry
        // takes; once ch1 is deleted only the pages p2 and p2b remain.
        std::string ncx = NcxHead() +
            "  <navMap>\n"
            "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
            "<content src=\"Text/ch1.xhtml\"/>\n"
            "      <navPoint id=\"n1b\" playOrder=\"2\"><navLabel><text>One b</text></navLabel>"
            "<content src=\"Text/ch1.xhtml#p1b\"/></navPoint>\n"
            "    </navPoint>\n"
            "  </navMap>\n"
            "  <pageList>\n"
            "    <navLabel><text>Pages</text></navLabel>\n"
            "    <pageTarget id=\"p1\" type=\"normal\" value=\"1\" playOrder=\"1\"><navLabel><text>1</text>"
            "</navLabel><content src=\"Text/ch1.xhtml\"/></pageTarget>\n"
            "    <pageTarget id=\"p2\" type=\"normal\" value=\"2\" playOrder=\"3\"><navLabel><text>2</text>"
            "</navLabel><content src=\"Text/ch2.xhtml\"/></pageTarget>\n"
            "    <pageTarget id=\"p2b\" type=\"normal\" value=\"3\" playOrder=\"4\"><navLabel><text>3</text>"
            "</navLabel><content src=\"Text/ch2.xhtml#p2b\"/></pageTarget>\n"
            "  </pageList>\n"
            "</ncx>\n";
        files.Set("OEBPS/toc.ncx", ncx);
        // Only ch2's title element is swapped, so the two cases differ in nothing else.
        files.Replace("OEBPS/Text/ch2.xhtml", "<title>Two</title>", c.secondTitle);
        OpenBook(files);
        m_dialogs.ClearMessages();
        m_dialogs.Queue(wxID_YES);
        // Deleting ch1 removes every place both entries lead to. The one entry left is pointed at
        // ch2, the first chapter remaining, and the child entry disappears from the panel.
        Delete("Text", "ch1.xhtml");
        EXPECT_EQ(m_dialogs.Messages().size(), 1u); // the question, no failure
        EXPECT_EQ(Panel(), std::vector<wxString>{c.entry});
        // Worked numbers: navPoint-1 at ch2's start takes 1, p2 shares it, and p2b follows with 2.
        const std::map<wxString, wxString> orders = {{"navPoint-1", "1"}, {"p2", "1"}, {"p2b", "2"}};
        EXPECT_EQ(PlayOrders(m_frame->GetBook()->GetSourceNcxPath()), orders);
        std::vector<TocEntry> entries;
        ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_frame->GetBook()->GetSourceNcxPath()));
        ASSERT_EQ(entries.size(), 1u);
        // The link is the bare chapter file, with no fragment.
        EXPECT_EQ(entries[0].src, "Text/ch2.xhtml");

        const wxString saved = SaveAs(wxString::Format("only-entry-%d.epub", m_books));
        ExpectEpubcheckPasses(saved);
        m_frame->GetBook()->SetModified(false);
    }
}
