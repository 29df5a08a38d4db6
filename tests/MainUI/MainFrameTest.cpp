/*
 * Drives the main frame through the FrameFixture and checks what a user would see. It covers
 * start-up (log line, scratchpad cleanup, window geometry, hidden panes), loading a book (both
 * panes, tab order, status text), and opening chapters from table-of-contents entries. It also
 * covers refusing a book with an unparsable package document and a start with no display. The
 * anonymous helpers flatten or search the wxTreeCtrl trees that the Book Browser and the Table of
 * Contents fill, so each test can compare row text or pick an item by its link.
 */
#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/stdpaths.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/MainApp.h"
#include "MainUI/TableOfContents.h"
#include "Platform/ScratchLock.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Tabs/ContentTab.h"
#include "Tabs/FlowTab.h"
#include "ViewEditors/PvoWebView.h"
#include "Util/AppConstants.h"
#include "Util/Log.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"
#include "support/WindowShot.h"
#include "MainUI/FrameFixture.h"

namespace {

wxString PandocBook()
{
    return TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub");
}

// Keeps the input order, so a test can compare the browser's chapter order with an expected list.
std::vector<wxString> Names(const std::vector<Resource*>& resources)
{
    std::vector<wxString> names;
    for (const Resource* resource : resources) {
        names.push_back(resource->GetFilename());
    }
    return names;
}

// Walks the tree in pre-order and gives one row per item, indented two spaces per level. The
// root's row has no indent and its children's rows start with two spaces, e.g. "  Text". An
// invalid item gives no rows, which makes an empty tree give an empty list.
std::vector<wxString> TreeRows(wxTreeCtrl& tree, const wxTreeItemId& item, int depth = 0)
{
    std::vector<wxString> rows;
    if (!item.IsOk()) {
        return rows;
    }
    rows.push_back(wxString(' ', depth * 2) + tree.GetItemText(item));
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        for (const wxString& row : TreeRows(tree, child, depth + 1)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Depth-first pre-order search that returns the first item the predicate accepts. If nothing
// matches it returns an invalid id, which callers test with IsOk(). An invalid start item is
// handed straight back without calling the predicate.
wxTreeItemId FindItem(wxTreeCtrl& tree, const wxTreeItemId& item, const std::function<bool(const wxTreeItemId&)>& match)
{
    if (!item.IsOk() || match(item)) {
        return item;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        wxTreeItemId found = FindItem(tree, child, match);
        if (found.IsOk()) {
            return found;
        }
    }
    return wxTreeItemId();
}

} // namespace

class MainWindow : public FrameFixture
{
};

TEST_F(MainWindow, StartUpLogsEmptiesTheScratchpadAndShowsTheEmptyWindow)
{
    // Two folders are seeded: one that start-up must delete and one it must keep because another
    // process holds its lock.
    const wxString scratchpad = TempFolder::GetScratchpadPath();
    const wxString oldRun = scratchpad + "/from-an-earlier-run";
    const wxString inUse = scratchpad + "/used-by-another-instance";
    wxFileName::Mkdir(oldRun + "/OEBPS", 0777, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(inUse, 0777, wxPATH_MKDIR_FULL);
    TestSupport::WriteBytes(inUse + "/content.opf", "x");
    // Another running instance holds the lock of its folder.
    const long holder = wxExecute(wxString::Format("flock -x \"%s.lock\" sleep 60", inUse), wxEXEC_ASYNC);
    ASSERT_GT(holder, 0);
    // Start-up must not begin until the lock is really held. Otherwise it could win the race and
    // delete the folder that is meant to survive.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !Platform::ScratchLock(inUse + ".lock").IsAcquired(); }));

    m_frame = MainApp::StartMainWindow();
    wxKill(holder, wxSIGKILL);

    EXPECT_TRUE(ReadUtf8TextFile(GetLogFilePath()).Contains(" [OK] InitService"));
    EXPECT_FALSE(wxFileName::Exists(oldRun));
    // The locked folder's file survives, while the unlocked earlier-run folder is gone.
    EXPECT_TRUE(wxFileName::FileExists(inUse + "/content.opf"));
    EXPECT_EQ(m_frame->GetSize(), wxSize(1080, 600));
    EXPECT_EQ(m_frame->GetTitle(), PRODUCT_FULL_NAME);
    EXPECT_TRUE(m_frame->IsShown());
    // With no book loaded, both side panes stay hidden and no tab is open.
    EXPECT_FALSE(m_frame->GetAuiManager().GetPane("Book Browser").IsShown());
    EXPECT_FALSE(m_frame->GetAuiManager().GetPane("Table Of Contents").IsShown());
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(m_frame->GetTabManager()).IsOk());
    EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), 0u);
    EXPECT_NE(m_frame->GetRibbonBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Ready");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "");
    EXPECT_EQ(m_frame->GetMinSize(), wxSize(400, 300));
}

TEST_F(MainWindow, ChapterCommandsDoNothingBeforeABookIsOpen)
{
    MakeFrame();
    Send(CommandId::Bold, wxEVT_RIBBONTOOLBAR_CLICKED);
    Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.DialogCount(), 0);
    // A book command needs a book.
    Send(CommandId::Validate, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.LastMessage(), "Please create a new file or open an EPUB file.");
}

TEST_F(MainWindow, AnOpenedBookFillsBothPanesAndOpensItsFirstChapter)
{
    MakeFrame();
    m_frame->LoadFile(PandocBook());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File loaded.");
    ASSERT_TRUE(WaitForTabs(1));

    EXPECT_TRUE(m_frame->GetAuiManager().GetPane("Book Browser").IsShown());
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane("Table Of Contents").IsShown());
    EXPECT_EQ(m_frame->GetTitle(), "pandoc-epub2-fr.epub - " + PRODUCT_FULL_NAME);
    // Field 1 of the status bar summarises the loaded book's resource counts.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Text : 5 files , Images : 2 files.");

    // Chapters missing from the spine (the navigation page) first, then the spine's order.
    std::vector<wxString> spine;
    // The spine holds paths, so only the part after the last '/' is kept, to match the browser's
    // bare filenames.
    for (const wxString& name : m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames()) {
        spine.push_back(name.AfterLast('/'));
    }
    const std::vector<wxString> chapters = Names(m_frame->GetBookBrowser()->GetTextResources());
    std::vector<wxString> expected{"nav.xhtml"};
    expected.insert(expected.end(), spine.begin(), spine.end());
    EXPECT_EQ(chapters, expected);
    EXPECT_EQ(m_frame->GetTabManager()->GetCurrentTab()->GetFilename(), chapters.front());

    wxTreeCtrl& browserTree = *m_frame->GetBookBrowser()->GetTree();
    const std::vector<wxString> browserRows = TreeRows(browserTree, browserTree.GetRootItem());
    // The leading two spaces mean each folder must be a direct child of the root, not a deeper
    // row.
    for (const char* folder : {"  Text", "  Styles", "  Images", "  Fonts", "  Misc", "  Audio", "  Video"}) {
        EXPECT_NE(std::find(browserRows.begin(), browserRows.end(), folder), browserRows.end()) << folder;
    }

    wxTreeCtrl& tocTree = *m_frame->GetTableOfContents()->GetTreeCtrl();
    const std::vector<wxString> tocRows = TreeRows(tocTree, tocTree.GetRootItem());
    EXPECT_GT(tocRows.size(), 2u);
    auto* chapter = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_NE(chapter, nullptr);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return chapter->IsPageLoaded(); }));
    // Takes the screenshot only after the web view has loaded, so the image shows the rendered
    // chapter.
    TestSupport::SaveWindowShot(*m_frame, "main-window.png", chapter->GetWebView());
}

TEST_F(MainWindow, SelectingATableOfContentsEntryOpensTheChapterOfItsOwnLink)
{
    MakeFrame();
    m_frame->LoadFile(PandocBook());
    ASSERT_TRUE(WaitForTabs(1));
    const std::vector<wxString> chapters = Names(m_frame->GetBookBrowser()->GetTextResources());
    ASSERT_GE(chapters.size(), 3u);
    // Index 2 is the second spine chapter, because the navigation page comes first in this list.
    const wxString second = chapters[2];

    TableOfContents& toc = *m_frame->GetTableOfContents();
    wxTreeCtrl& tree = *toc.GetTreeCtrl();
    // The entry is matched by the file its link points to, not by its title.
    const wxTreeItemId entry = FindItem(tree, tree.GetRootItem(), [&](const wxTreeItemId& item) {
        return TableOfContents::LinkFileName(toc.GetItemSrc(item)) == second;
    });
    ASSERT_TRUE(entry.IsOk());
    tree.SelectItem(entry);

    // Selecting the entry must open a second tab alongside the first chapter.
    ASSERT_TRUE(WaitForTabs(2));
    EXPECT_EQ(m_frame->GetTabManager()->GetCurrentTab()->GetFilename(), second);
    // The frame's own notion of the current tab must follow the tab manager's.
    EXPECT_EQ(m_frame->GetCurrentTab(), m_frame->GetTabManager()->GetCurrentTab());
}

TEST_F(MainWindow, ABookWhosePackageDocumentCannotBeReadIsRefused)
{
    MakeFrame();
    // A valid book is loaded first, so the test can show that the refused book leaves it in place.
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    const BookPtr kept = m_frame->GetBook();

    BookPtr broken(new Book);
    // The prefix "x" is never declared, so the document is not well-formed namespaced XML and
    // cannot be parsed.
    broken->GetOpfResource()->SetText(
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" x:y=\"1\"><metadata/></package>");
    EXPECT_FALSE(m_frame->SetNewBook(broken));
    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith("The package document of this book cannot be read: "))
        << m_dialogs.LastMessage();
    // On refusal the frame keeps the previous book and its single open tab.
    EXPECT_EQ(m_frame->GetBook().get(), kept.get());
    EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), 1u);
}

TEST(MainProgram, ExitStatusTellsAStartWithoutADisplay)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    // Both display variables are removed, so the child process finds no display to open its window
    // on.
    env.env.erase("DISPLAY");
    env.env.erase("WAYLAND_DISPLAY");
    wxArrayString output;
    wxArrayString errors;
    const wxString command = wxString::Format("\"%s\" some-book.epub", QUILLERY_EXECUTABLE);
    const long status = wxExecute(command, output, errors, wxEXEC_SYNC, &env);
    EXPECT_NE(status, 0);
}

TEST_F(MainWindow, EntriesWithEqualTitlesOpenTheChaptersOfTheirOwnLinks)
{
    MakeFrame();
    // Two chapters are added from a temporary folder. One has a space in its name, so its link
    // must be percent-encoded.
    TestSupport::ScopedTempDir sources;
    BookPtr book(new Book);
    for (const char* name : {"a b.xhtml", "c.xhtml"}) {
        TestSupport::WriteBytes(sources.Join(name),
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                                "<head><title>t</title></head><body><p id=\"x\">text</p></body></html>\n");
        ASSERT_NE(book->GetFolderKeeper().AddFile(sources.Join(name), true), nullptr);
    }
    // Both navPoints carry the same label, so an entry can only be told apart by its src. One link
    // also has a fragment.
    book->GetNcxResource()->SetText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
        "<docTitle><text>Livre</text></docTitle><navMap>"
        "<navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>M\u00eame</text></navLabel><content src=\"Text/c.xhtml\"/></navPoint>"
        "<navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>M\u00eame</text></navLabel><content src=\"Text/a%20b.xhtml#x\"/></navPoint>"
        "</navMap></ncx>\n");
    ASSERT_TRUE(m_frame->SetNewBook(book));
    ASSERT_TRUE(WaitForTabs(1));
    ASSERT_EQ(m_frame->GetTabManager()->GetCurrentTab()->GetFilename(), "a b.xhtml");

    TableOfContents& toc = *m_frame->GetTableOfContents();
    wxTreeCtrl& tree = *toc.GetTreeCtrl();
    // Compares the full src, encoding and fragment included, with what the entry stores.
    const auto entryFor = [&](const wxString& src) {
        return FindItem(tree, tree.GetRootItem(), [&](const wxTreeItemId& item) { return toc.GetItemSrc(item) == src; });
    };
    struct Case
    {
        const char* src;
        const char* opens;
        unsigned tabs;
    };
    // Each case gives an entry's link, the chapter it must show, and the tab count after it. The
    // count stays at 2 because "a b.xhtml" is already open from the start.
    const Case cases[] = {
        {"Text/c.xhtml", "c.xhtml", 2},
        {"Text/a%20b.xhtml#x", "a b.xhtml", 2},
        {"Text/a%20b.xhtml#x", "a b.xhtml", 2}, // the chapter already shown: nothing more opens
    };
    for (const Case& c : cases) {
        const wxTreeItemId entry = entryFor(c.src);
        ASSERT_TRUE(entry.IsOk()) << c.src;
        // Unselecting first makes SelectItem a real selection change even when the same entry is
        // picked again, as in the third case.
        tree.Unselect();
        tree.SelectItem(entry);
        EXPECT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetTabManager()->GetCurrentTab()->GetFilename() == c.opens; }))
            << c.src;
        EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), c.tabs) << c.src;
    }
}

TEST_F(MainWindow, TheOptionsFileBesideTheProgramGivesTheAddresses)
{
    MakeFrame();
    // The build puts resources/option.cfg into the parent of the program's folder.
    EXPECT_EQ(m_frame->GetHelpAddress(), "https://quillery.example.invalid/help/");
    EXPECT_EQ(m_frame->GetProductLink(), "https://quillery.example.invalid/");
    // The About command writes the product link into the first status field.
    Send(CommandId::About, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), m_frame->GetProductLink());
}
