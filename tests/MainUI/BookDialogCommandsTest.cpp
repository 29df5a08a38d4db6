/*
 * Drives the main frame's table-of-contents, validation and image-viewer commands end to end
 * through a frame fixture, answering each modal dialog from inside its own loop. Each test opens a
 * corpus book or starts a new one, queues an answer that reads the dialog's grid or labels and
 * then ends it, and sends the command event. Afterwards it compares files on disk, the contents
 * panel, the messages the dialog driver recorded and the dialogs left as children of the frame. A
 * temporary folder holds the images, style sheets and saved books the tests create.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "BookModel/FolderKeeper.h"
#include "Dialogs/DlgCheckEPUB.h"
#include "Dialogs/DlgContents.h"
#include "Dialogs/DlgShowImage.h"
#include "Exporters/EpubCheckRunner.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/CustomSortTreeCtrl.h"
#include "MainUI/FrameFixture.h"
#include "MainUI/TableOfContents.h"
#include "MainUI/TocEntry.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Tabs/FlowTab.h"
#include "Util/TextFiles.h"
#include "support/DialogDriver.h"
#include "support/TestSupport.h"

namespace {

// Exact text the validation grid shows in its third column for an unused image; rows are matched
// against it by equality.
const char* const UnusedMessage = "This resource is present in the OPF <mainfest>,but it's not reachable(it's unused).";

// Runs the steps inside the dialog's own modal loop; a dialog the steps
// leave open is cancelled, so the test cannot hang on it.
DialogAnswerer::Action InLoop(std::function<void(wxDialog&)> steps)
{
    return [steps](wxDialog& dialog) {
        // The steps run once the dialog's loop handles the queued call; the action itself returns
        // wxID_NONE at once.
        dialog.CallAfter([&dialog, steps] {
            steps(dialog);
            // Steps that already ended the dialog leave it non-modal, so it is not ended twice.
            if (dialog.IsModal()) {
                dialog.EndModal(wxID_CANCEL);
            }
        });
        return static_cast<int>(wxID_NONE);
    };
}

// Pre-order walk: each title is followed by every title below it, so a nested section sits right
// after its parent chapter.
std::vector<wxString> TreeTitles(wxTreeCtrl& tree, const wxTreeItemId& parent)
{
    std::vector<wxString> titles;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
        titles.push_back(tree.GetItemText(item));
        for (const wxString& below : TreeTitles(tree, item)) {
            titles.push_back(below);
        }
    }
    return titles;
}

class BookDialogCommands : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Runs after the base setup, giving each test a fresh main frame.
        MakeFrame();
    }

    void OpenPandocBook()
    {
        // Loads the corpus book and waits for the one chapter tab it opens; ASSERT here only
        // leaves this helper.
        m_frame->LoadFile(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
        ASSERT_TRUE(WaitForTabs(1));
    }

    FlowTab* LoadedTab()
    {
        auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        // Returns the current tab only if it is a chapter tab whose page finishes loading within
        // WaitFor's default wait; otherwise records a failure and returns null.
        if (!tab || !TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "no loaded chapter tab";
            return nullptr;
        }
        return tab;
    }

    // Images of those names copied into the book, the tree refilled.
    void AddImages(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const wxString path = m_folder.Join(name);
            // A 30x20 picture saved as PNG into the temporary folder and added to the book; the
            // browser is rebuilt once after all of them.
            wxImage picture(30, 20);
            ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
            ASSERT_NE(m_frame->GetBook()->GetFolderKeeper().AddFile(path, true), nullptr);
        }
        m_frame->GetBookBrowser()->RebuildKeepingExpansion();
    }

    // Searches the whole tree, root included, with an explicit stack; a label present in two
    // folders yields whichever the stack reaches first.
    wxTreeItemId BrowserItem(const wxString& label)
    {
        CustomSortTreeCtrl* tree = m_frame->GetBookBrowser()->GetTree();
        std::vector<wxTreeItemId> pending = {tree->GetRootItem()};
        while (!pending.empty()) {
            const wxTreeItemId item = pending.back();
            pending.pop_back();
            if (tree->GetItemText(item) == label) {
                return item;
            }
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie)) {
                pending.push_back(child);
            }
        }
        return wxTreeItemId();
    }

    // Dialogs the commands made and did not destroy.
    int LeftDialogs()
    {
        // Yielding first lets deferred destruction run, so dialogs already destroyed are not
        // counted.
        wxTheApp->Yield(true);
        int left = 0;
        for (wxWindow* child : m_frame->GetChildren()) {
            left += wxDynamicCast(child, wxDialog) != nullptr ? 1 : 0;
        }
        return left;
    }

    TestSupport::ScopedTempDir m_folder;
};

} // namespace

TEST_F(BookDialogCommands, TocOkWithoutAnEditLeavesBothNcxFilesByteIdentical)
{
    OpenPandocBook();
    const BookPtr book = m_frame->GetBook();
    // Both the book's own NCX and the source NCX are read as bytes, so any change to either file
    // fails the comparison.
    ASSERT_FALSE(book->GetSourceNcxPath().empty());
    const std::string ownBefore = TestSupport::ReadBytes(book->GetNcxPath());
    const std::string sourceBefore = TestSupport::ReadBytes(book->GetSourceNcxPath());
    std::vector<std::string> shown;
    // The same check runs twice: once pressing the dialog's button, once closing it from the title
    // bar.
    for (const TestSupport::Ending ending : {TestSupport::Ending::Ok, TestSupport::Ending::CloseBox}) {
        m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
            auto& contents = dynamic_cast<DlgContents&>(dialog);
            // Cleared per run so each run is compared alone; column 1 holds the titles.
            shown.clear();
            for (int row = 0; row < contents.GetGrid()->GetNumberRows(); ++row) {
                shown.push_back(contents.GetGrid()->GetCellValue(row, 1).utf8_string());
            }
            if (ending == TestSupport::Ending::Ok) {
                TestSupport::Click(dialog, 12);
            } else {
                dialog.Close();
            }
        }));
        Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);
        EXPECT_EQ(shown, (std::vector<std::string>{"Petit livre d\u2019essai", "Premier chapitre",
                                                   "Deuxi\u00e8me chapitre", "Une section",
                                                   "Troisi\u00e8me chapitre"}));
        EXPECT_EQ(TestSupport::ReadBytes(book->GetNcxPath()), ownBefore);
        EXPECT_EQ(TestSupport::ReadBytes(book->GetSourceNcxPath()), sourceBefore);
    }
    // Neither run showed a message box.
    EXPECT_TRUE(m_dialogs.Messages().empty());
    // Cancelled too, the dialog goes.
    m_dialogs.Queue(InLoop([](wxDialog& dialog) { TestSupport::End(dialog, TestSupport::Ending::Cancel); }));
    Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(TestSupport::ReadBytes(book->GetNcxPath()), ownBefore);
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(BookDialogCommands, ATypedTocTitleSurvivesSaveAndReopenAndTheBookPassesEpubcheck)
{
    OpenPandocBook();
    const BookPtr original = m_frame->GetBook();
    std::vector<TocEntry> before;
    // The five entries read from the source NCX before any edit are the reference after the
    // reopen.
    TableOfContents::ReadEntriesFromNcx(before, original->GetSourceNcxPath());
    ASSERT_EQ(before.size(), 5u);

    const wxString retitled = wxString::FromUTF8("Premier chapitre, revu & corrigé");
    m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
        auto& contents = dynamic_cast<DlgContents&>(dialog);
        // Row 1, column 1 is the second entry's title.
        TestSupport::TypeIntoGridCell(*contents.GetGrid(), 1, 1, retitled);
        TestSupport::Click(dialog, 12);
    }));
    Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);

    wxTreeCtrl* tree = m_frame->GetTableOfContents()->GetTreeCtrl();
    const std::vector<wxString> panel = TreeTitles(*tree, tree->GetRootItem());
    ASSERT_EQ(panel.size(), 5u);
    // The panel follows the edit: its second title, in pre-order, is the typed one.
    EXPECT_EQ(panel[1], retitled);

    const wxString target = m_folder.Join("revu.epub");
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");

    m_frame->LoadFile(target);
    // Waits until the loaded book replaces the original, then for its chapter tab.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() != original; }));
    ASSERT_TRUE(WaitForTabs(1));
    std::vector<TocEntry> after;
    TableOfContents::ReadEntriesFromNcx(after, m_frame->GetBook()->GetSourceNcxPath());
    // Only the second entry's title may differ; every other field must survive the save and
    // reopen.
    std::vector<TocEntry> expected = before;
    expected[1].title = retitled;
    EXPECT_EQ(after, expected);
    const std::vector<wxString> reopenedPanel = TreeTitles(*tree, tree->GetRootItem());
    ASSERT_EQ(reopenedPanel.size(), 5u);
    EXPECT_EQ(reopenedPanel[1], retitled);

    wxString why;
    // Skipped, not failed, when the checker cannot run, with the reason printed.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // CheckAll takes a list of paths and returns reports keyed by path; a one-element list is
    // built and its report looked up.
    const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &target))[target];
    ASSERT_TRUE(report.checked);
    EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
}

TEST_F(BookDialogCommands, ATocEditTheSourceNcxCannotTakeIsReportedAndThePanelKeepsTheOldTitles)
{
    OpenPandocBook();
    const BookPtr book = m_frame->GetBook();
    std::vector<TocEntry> before;
    TableOfContents::ReadEntriesFromNcx(before, book->GetSourceNcxPath());
    ASSERT_EQ(before.size(), 5u);
    const std::string ownBefore = TestSupport::ReadBytes(book->GetNcxPath());

    m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
        auto& contents = dynamic_cast<DlgContents&>(dialog);
        TestSupport::TypeIntoGridCell(*contents.GetGrid(), 1, 1, "Lost title");
        // The file the save reads goes bad while the dialog is open.
        TestSupport::WriteBytes(book->GetSourceNcxPath(), "<ncx><navMap>");
        TestSupport::Click(dialog, 12);
    }));
    Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);

    // Exactly one message, naming the source NCX path.
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(m_dialogs.Messages()[0], wxString::Format("The table of contents could not be written to \"%s\".",
                                                        book->GetSourceNcxPath()));
    // The book's own NCX keeps its bytes and the panel keeps the old second title.
    EXPECT_EQ(TestSupport::ReadBytes(book->GetNcxPath()), ownBefore);
    wxTreeCtrl* tree = m_frame->GetTableOfContents()->GetTreeCtrl();
    const std::vector<wxString> panel = TreeTitles(*tree, tree->GetRootItem());
    ASSERT_EQ(panel.size(), 5u);
    EXPECT_EQ(panel[1], before[1].title);
}

TEST_F(BookDialogCommands, ValidateListsOnlyTheImagesNoChapterReferenceReaches)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    // c d.png gives a name holding a space.
    AddImages({"a.png", "banana.png", "c d.png"});
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    // Still only on the page: the check stores it first. "banana.png" must
    // not count as a use of "a.png".
    ASSERT_TRUE(tab->PasteHtml("<p><img src=\"../Images/banana.png\" alt=\"b\"/></p>"));

    std::vector<std::string> rows;
    m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
        wxGrid* grid = dynamic_cast<DlgCheckEPUB&>(dialog).GetGrid();
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            // Column 0 and column 2 joined by a bar, the same form the expected rows take.
            rows.push_back((grid->GetCellValue(row, 0) + "|" + grid->GetCellValue(row, 2)).utf8_string());
        }
        TestSupport::End(dialog, TestSupport::Ending::Ok);
    }));
    Send(CommandId::Validate, wxEVT_RIBBONBUTTONBAR_CLICKED);

    // Package findings come first, in CheckStructure's order, then one row per unused image.
    wxArrayString package = m_frame->GetBook()->GetOpfResource()->CheckStructure();
    std::vector<std::string> expected;
    for (const wxString& finding : package) {
        expected.push_back(finding.utf8_string());
    }
    // In the "Book Browser"'s order of the images.
    for (Resource* image : m_frame->GetBookBrowser()->GetImageResources()) {
        if (image->GetFilename() != "banana.png") {
            expected.push_back(("OEBPS/Images/" + image->GetFilename()).utf8_string() + "|" + UnusedMessage);
        }
    }
    // Three images minus the referenced one leave two rows: a.png and c d.png.
    ASSERT_EQ(expected.size(), package.size() + 2);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(BookDialogCommands, ValidateCountsAnImageUsedByAStyleSheetADrawingOrTheNcx)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    AddImages({"bullet.png", "drawn.png", "toc.png", "lone.png"});
    FolderKeeper& keeper = m_frame->GetBook()->GetFolderKeeper();
    // bullet.png is reached from a style sheet's url(), drawn.png from an SVG's xlink:href,
    // toc.png from the NCX, and lone.png from nothing.
    const std::pair<const char*, const char*> users[] = {
        {"list.css", "ul { list-style-image: url('../Images/bullet.png') }\n"},
        {"plate.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                      "<image xlink:href=\"drawn.png\" width=\"3\" height=\"3\"/></svg>"},
    };
    for (const auto& [name, text] : users) {
        TestSupport::WriteBytes(m_folder.Join(name), text);
        ASSERT_NE(keeper.AddFile(m_folder.Join(name), true), nullptr) << name;
    }
    m_frame->GetBookBrowser()->RebuildKeepingExpansion();
    const wxString ncxPath = m_frame->GetBook()->GetNcxPath();
    wxString ncx = ReadUtf8TextFile(ncxPath);
    // false replaces only the first navLabel end; ASSERT stops if the NCX holds none.
    ASSERT_TRUE(ncx.Replace("</navLabel>", "<img src=\"Images/toc.png\"/></navLabel>", false));
    ASSERT_TRUE(WriteUtf8TextFile(ncx, ncxPath));

    std::vector<std::string> unused;
    m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
        wxGrid* grid = dynamic_cast<DlgCheckEPUB&>(dialog).GetGrid();
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->GetCellValue(row, 2) == UnusedMessage) {
                unused.push_back(grid->GetCellValue(row, 0).utf8_string());
            }
        }
        TestSupport::End(dialog, TestSupport::Ending::Ok);
    }));
    Send(CommandId::Validate, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(unused, std::vector<std::string>{"OEBPS/Images/lone.png"});
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(BookDialogCommands, APageThatCannotBeStoredStopsValidateAndNamesItsChapter)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    Resource* chapter = m_frame->GetBookBrowser()->GetTextResources().front();
    // A tab whose page cannot be stored is opened on the first chapter; validation must stop there
    // and report it.
    auto* stuck = new UnstorableTab(chapter, m_frame->GetTabManager()->GetNotebook());
    ASSERT_TRUE(m_frame->GetTabManager()->AddTab(stuck, false));
    const int shownBefore = m_dialogs.DialogCount();
    Send(CommandId::Validate, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // One dialog more than before: the message, with no results dialog.
    EXPECT_EQ(m_dialogs.DialogCount(), shownBefore + 1) << "only the message, no results";
    EXPECT_TRUE(m_dialogs.LastMessage().Contains(chapter->GetFilename())) << m_dialogs.LastMessage();
}

TEST_F(BookDialogCommands, ActivatingAnImageOpensTheViewerOnThatExactFile)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    // Each name lies inside the one before it. The folder lists the images in
    // the registry's order, which their random identifiers decide, so the
    // names are given after that order: every name comes after the names
    // that hold it, and a look-up by substring opens a wrong file for three
    // of the four whatever the identifiers are.
    const char* const names[] = {"banana.png", "ana.png", "na.png", "a.png"};
    // Added under neutral names, then renamed in folder order, so the i-th listed image gets
    // names[i].
    AddImages({"p1.png", "p2.png", "p3.png", "p4.png"});
    const std::vector<Resource*> images = m_frame->GetBookBrowser()->GetImageResources();
    ASSERT_EQ(images.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(images[i]->Rename(names[i]));
        // Each file is rewritten 100 to 103 pixels wide, so the viewer's size line tells which
        // file it opened.
        wxImage picture(100 + i, 40);
        ASSERT_TRUE(picture.SaveFile(images[i]->GetFullPath(), wxBITMAP_TYPE_PNG));
    }
    m_frame->GetBookBrowser()->RebuildKeepingExpansion();
    std::vector<wxString> listed;
    for (Resource* image : m_frame->GetBookBrowser()->GetImageResources()) {
        listed.push_back(image->GetFilename());
    }
    // The rebuilt folder must list the names in the order given.
    ASSERT_EQ(listed, (std::vector<wxString>(std::begin(names), std::end(names))));
    CustomSortTreeCtrl* tree = m_frame->GetBookBrowser()->GetTree();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const wxTreeItemId item = BrowserItem(names[i]);
        ASSERT_TRUE(item.IsOk());
        tree->SelectItem(item);
        wxString fileLine;
        wxString infoLine;
        m_dialogs.Queue(InLoop([&](wxDialog& dialog) {
            auto& viewer = dynamic_cast<DlgShowImage&>(dialog);
            fileLine = viewer.GetFileLine()->GetLabelText();
            infoLine = viewer.GetInfoLine()->GetLabelText();
            TestSupport::End(dialog, TestSupport::Ending::Ok);
        }));
        // Sent straight to the tree's event handler, as a double click would arrive.
        wxTreeEvent activation(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
        tree->GetEventHandler()->ProcessEvent(activation);
        // The viewer shows the path under the content folder and the picture's own width, for
        // example 102x40 for na.png.
        EXPECT_EQ(fileLine, wxString("FileName : Images/") + names[i]);
        EXPECT_TRUE(infoLine.StartsWith(wxString::Format("%dx40 px | ", 100 + i))) << infoLine;
    }
    EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), 1u) << "an image opens no tab";

    // An item whose label names no image of the book opens no viewer at all,
    // not the viewer on some other image.
    const wxTreeItemId ghost = tree->AppendItem(tree->GetItemParent(BrowserItem("a.png")), "ghost.png");
    tree->SelectItem(ghost);
    const int shownBefore = m_dialogs.DialogCount();
    wxTreeEvent activation(wxEVT_TREE_ITEM_ACTIVATED, tree, ghost);
    tree->GetEventHandler()->ProcessEvent(activation);
    // DialogCount unchanged: neither a viewer nor a message appeared.
    EXPECT_EQ(m_dialogs.DialogCount(), shownBefore);
    EXPECT_EQ(LeftDialogs(), 0);
}
