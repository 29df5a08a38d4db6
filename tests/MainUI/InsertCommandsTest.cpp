/*
 * Drives the main frame's insert, cover, add-file, rename, delete and save commands the way its
 * ribbon and menu would, and checks the stored chapter text, the package document, the status bar
 * and the messages shown. Each test builds a fresh frame with a new book through the fixture,
 * queues answers for the dialogs and file choosers a command will open, sends the command, then
 * reads back the results. Chapter text is always read after the tab is stored, so edits made on
 * the live page reach the resource first. Most tests also confirm that no dialog is left among the
 * frame's children afterwards.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "BookModel/FolderKeeper.h"
#include "Dialogs/DlgContents.h"
#include "Dialogs/DlgCoverPic.h"
#include "Dialogs/SelectFiles.h"
#include "Dialogs/SelectHyperlink.h"
#include "Exporters/EpubCheckRunner.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "MainUI/TableOfContents.h"
#include "MainUI/TocEntry.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Tabs/FlowTab.h"
#include "Util/AppConstants.h"
#include "Util/UriText.h"
#include "ViewEditors/PvoWebView.h"
#include "support/DialogDriver.h"
#include "support/ListClicks.h"
#include "support/TestSupport.h"

namespace {

// The exact texts of the messages the frame shows when it refuses a command; the tests compare
// them character for character, so any change to the wording must be made here as well.
const char* const NoFilePlace = "You cannot insert a file at this position.";
const char* const NoLinkPlace = "You cannot insert a link at this position.";
const char* const SecondCover = "Please go to Text item and delete Cover.xhtml file on the Book Browser window first !";
const char* const NoImages = "Please right-click Image item on Book Browser window, select \"Add Image File\" from "
                             "the context menu to add the image files before adding cover.";

// The picker's list of files has the identifier 0.
wxListCtrl* ListOf(wxDialog& dialog)
{
    // Null when the dialog has no window with that identifier or when that window is not a list
    // control.
    return wxDynamicCast(dialog.FindWindow(0), wxListCtrl);
}

// Sets the selection of every row: rows the predicate accepts are selected and all others are
// cleared, so selections from earlier clicks do not carry over.
void SelectOnly(wxListCtrl& list, const std::function<bool(const wxString&)>& wanted)
{
    for (long item = 0; item < list.GetItemCount(); ++item) {
        // Only the selected bit is touched because the mask is wxLIST_STATE_SELECTED; focus and
        // other row states stay as they were.
        list.SetItemState(item, wanted(list.GetItemText(item)) ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

// Starts each test with a new book whose first chapter is open in a single tab, and provides
// helpers to write images to disk, add files to the book and read back stored text.
class InsertCommands : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        m_frame->StartNewBook();
        // StartNewBook opens its chapter in a tab; the tests need that tab to exist before they
        // can do anything else.
        ASSERT_TRUE(WaitForTabs(1));
    }

    // Returns the current tab only once its page has loaded; otherwise it records a failure and
    // returns null, so callers must check the result themselves.
    FlowTab* LoadedTab()
    {
        auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        if (!tab || !TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "no loaded chapter tab";
            return nullptr;
        }
        return tab;
    }

    // The page as the user left it: nothing selected, not clicked into.
    static void DropSelection(FlowTab& tab)
    {
        // The script ends with the value 'ok' so that RunScript has a result to return; the check
        // that follows confirms the view no longer reports a selection.
        ASSERT_TRUE(tab.GetWebView()->RunScript("window.getSelection().removeAllRanges(); 'ok';"));
        ASSERT_FALSE(tab.GetWebView()->HasSelection());
    }

    // Writes a blank PNG of the requested size into a subfolder of the temporary folder, creating
    // the folder and any missing parents first, and returns its path whether or not the save
    // succeeded.
    wxString WriteImage(const wxString& folder, const wxString& name, int width, int height)
    {
        const wxString dir = m_folder.Join(folder);
        // wxPATH_MKDIR_FULL also creates missing parent folders, and a second call for the same
        // folder causes no failure.
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString path = dir + "/" + name;
        wxImage picture(width, height);
        EXPECT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    // Adds the file to the book, then rebuilds the browser so that its image and text lists, which
    // the tests query, include the new resource.
    Resource* AddToBook(const wxString& path)
    {
        Resource* added = m_frame->GetBook()->GetFolderKeeper().AddFile(path, true);
        m_frame->GetBookBrowser()->RebuildKeepingExpansion();
        return added;
    }

    // The chapter's text once every tab is stored.
    wxString StoredText(FlowTab& tab)
    {
        EXPECT_TRUE(tab.SaveContent());
        return static_cast<HTMLResource*>(tab.GetResource())->GetText();
    }

    // Dialogs the commands made and did not destroy.
    int LeftDialogs()
    {
        wxTheApp->Yield(true);
        int left = 0;
        for (wxWindow* child : m_frame->GetChildren()) {
            left += wxDynamicCast(child, wxDialog) != nullptr ? 1 : 0;
        }
        return left;
    }

    // Holds the images, cover pages and saved EPUB; when a test calls TearDown and SetUp, the
    // frame is rebuilt but this folder and everything in it stay.
    TestSupport::ScopedTempDir m_folder;
};

} // namespace

TEST_F(InsertCommands, TwoSameNamedFilesFromTwoFoldersGoIntoAnUnclickedPageAsTwoEncodedFiles)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    DropSelection(*tab);
    // A name with a space, a # and a %, the three characters that must reach the page
    // percent-encoded.
    const wxString name = "a b#%.png";
    wxArrayString chosen;
    chosen.Add(WriteImage("one", name, 20, 10));
    chosen.Add(WriteImage("two", name, 30, 10));
    // One queued list answers the chooser for several files; both paths carry the same file name
    // from different folders.
    m_pathLists.push_back(chosen);
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        auto* picker = dynamic_cast<SelectFiles*>(&dialog);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Insert Image");
        // The test expects the list to hold the two queued paths only after this button is
        // clicked.
        wxCommandEvent click(wxEVT_BUTTON, 2);
        click.SetEventObject(dialog.FindWindow(2));
        dialog.FindWindow(2)->GetEventHandler()->ProcessEvent(click);
        wxListCtrl* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        SelectOnly(*list, [&](const wxString&) { return true; });
        // Confirms that the picker reads its selection from the list rows before OK is pressed.
        ASSERT_EQ(picker->GetSelectedPaths().size(), 2u);
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);

    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    std::vector<Resource*> images = m_frame->GetBookBrowser()->GetImageResources();
    // Both files must end up in the book, so the second copy takes a name of its own; each
    // expected src below is therefore built from each resource's own book path.
    ASSERT_EQ(images.size(), 2u);
    const wxString text = StoredText(*tab);
    for (Resource* image : images) {
        SCOPED_TRACE(image->GetFilename().utf8_string());
        // For a book path such as Images/a b#%.png, the expected value is
        // ../Images/a%20b%23%25.png, written relative to the Text folder.
        const wxString src = "../" + PercentEncodePath(image->GetBookRelativePath());
        EXPECT_TRUE(src.Contains("%20") && src.Contains("%23") && src.Contains("%25")) << src;
        EXPECT_TRUE(text.Contains("src=\"" + src + "\"")) << text;
    }
    // Where a freshly opened page has its caret: inside the body's first paragraph.
    EXPECT_TRUE(text.Contains("<p><img")) << text;
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, TheRowPickedGoesInAsAnImgTagAndIsPreselectedNextTime)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    AddToBook(WriteImage("img", "a.png", 5, 5));
    AddToBook(WriteImage("img", "z.png", 5, 5));
    DropSelection(*tab);
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        // Only z.png is selected, so a.png must not be inserted; the alt text comes from the name
        // without its extension.
        SelectOnly(*ListOf(dialog), [](const wxString& name) { return name == "z.png"; });
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    const wxString text = StoredText(*tab);
    EXPECT_TRUE(text.Contains("<img alt=\"z\" src=\"../Images/z.png\"")) << text;

    // The next picker preselects the image inserted last.
    wxString preselected;
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        auto* picker = dynamic_cast<SelectFiles*>(&dialog);
        // An empty selection yields an empty string, which would fail the comparison below instead
        // of crashing.
        preselected = picker->GetSelectedNames().empty() ? wxString() : picker->GetSelectedNames()[0];
        // Cancelling only ends the second picker; nothing further is inserted.
        TestSupport::Click(dialog, wxID_CANCEL);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(preselected, "z.png");
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, APlainClickOnTheSecondImageInsertsThatImageAlone)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    AddToBook(WriteImage("img", "a.png", 5, 5));
    AddToBook(WriteImage("img", "z.png", 5, 5));
    DropSelection(*tab);
    wxString second;
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        wxListCtrl& list = *ListOf(dialog);
        ASSERT_EQ(list.GetItemCount(), 2);
        // The picker opens with the first row selected.
        ASSERT_EQ(TestSupport::SelectedRows(list), std::vector<long>{0});
        // The test does not assume a row order, so it takes the name shown in the second row and
        // derives the other name from it below.
        second = list.GetItemText(1);
        // A plain click replaces the selection, so the first row, which was selected when the
        // picker opened, must no longer be selected.
        ASSERT_TRUE(TestSupport::ClickListRow(list, 1));
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    const wxString text = StoredText(*tab);
    // Whichever of the two names was not clicked; its absence shows that only one image went in.
    const wxString first = second == "z.png" ? "a.png" : "z.png";
    EXPECT_TRUE(text.Contains("src=\"../Images/" + second + "\"")) << text;
    EXPECT_FALSE(text.Contains(first)) << text;
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, OkWithNoImageSelectedInsertsNothingAndSaysNothing)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    AddToBook(WriteImage("img", "a.png", 5, 5));
    DropSelection(*tab);
    // Recorded after a save, so the comparison at the end sees only what the command changed.
    const wxString before = StoredText(*tab);
    m_dialogs.ClearMessages();
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        wxListCtrl& list = *ListOf(dialog);
        // Control and a click take the one selected row out of the selection.
        ASSERT_TRUE(TestSupport::ClickListRow(list, 0, wxMOD_CONTROL));
        ASSERT_TRUE(TestSupport::SelectedRows(list).empty());
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(StoredText(*tab), before);
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, AnEmptyLinkTargetInsertsNothingAndSaysNothing)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    DropSelection(*tab);
    const wxString before = StoredText(*tab);
    m_dialogs.ClearMessages();
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        auto* picker = dynamic_cast<SelectHyperlink*>(&dialog);
        ASSERT_NE(picker, nullptr);
        // The target box starts empty, and OK is pressed without typing anything.
        ASSERT_TRUE(picker->TargetText().empty());
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertHyperlink, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    const wxString after = StoredText(*tab);
    EXPECT_FALSE(after.Contains("<a ")) << after;
    // Beyond having no anchor, the whole text must match, so the command made no other change to
    // the page.
    EXPECT_EQ(after, before);
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, ABlankPageKeepsTheModifiedFlagTheBookHadBefore)
{
    const BookPtr book = m_frame->GetBook();
    book->Attach(m_frame);
    // Runs once with the book marked modified and once with it unmodified; in both runs a blank
    // page must leave the flag, on the book and on the frame, as it found it.
    for (bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "modified before" : "unmodified before");
        book->SetModified(modified);
        // Recorded before each command, so the second pass expects one more chapter and one more
        // tab than the first pass produced.
        const size_t chapters = m_frame->GetBookBrowser()->GetTextResources().size();
        const unsigned tabs = m_frame->GetTabManager()->GetTabCount();
        Send(CommandId::AddBlankHtml, wxEVT_RIBBONBUTTONBAR_CLICKED);
        // The new page opens in a tab of its own.
        ASSERT_TRUE(WaitForTabs(tabs + 1));
        EXPECT_EQ(m_frame->GetBookBrowser()->GetTextResources().size(), chapters + 1);
        EXPECT_EQ(book->IsModified(), modified);
        EXPECT_EQ(m_frame->IsModifiedFlagSet(), modified);
    }
}

TEST_F(InsertCommands, ATabThatCannotTakeAnInsertionIsRefusedWithTheProductCaption)
{
    Resource* chapter = m_frame->GetBookBrowser()->GetTextResources().front();
    // This tab reports a storable page but fails to save, so an insertion into it is refused with
    // a message.
    auto* plain = new UnstorableTab(chapter, m_frame->GetTabManager()->GetNotebook());
    ASSERT_TRUE(m_frame->GetTabManager()->AddTab(plain, true));
    ASSERT_EQ(m_frame->GetTabManager()->GetCurrentTab(), plain);
    const int shown = m_dialogs.DialogCount();
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    Send(CommandId::InsertHyperlink, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // Exactly two dialogs are expected, one message per command; a picker opened by either command
    // would raise the count.
    EXPECT_EQ(m_dialogs.DialogCount(), shown + 2) << "the messages only, no picker";
    ASSERT_GE(m_dialogs.Messages().size(), 2u);
    // The image refusal comes second to last, because the link command that follows shows its own
    // message last.
    EXPECT_EQ(m_dialogs.Messages()[m_dialogs.Messages().size() - 2], NoFilePlace);
    EXPECT_EQ(m_dialogs.LastMessage(), NoLinkPlace);
}

TEST_F(InsertCommands, ALinkGoesIntoAnUnclickedPageAndAnAngleBracketIsRefused)
{
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    DropSelection(*tab);
    struct Case {
        const char* typed;
        const char* message;   // empty: the link is inserted
    };
    // An empty message means the link must go in unchanged. The first target already contains %20
    // and %23, and is expected in both href and link text as typed, with no second round of
    // encoding. The second contains angle brackets and must be refused.
    const Case cases[] = {
        {"notes%20a.xhtml#part%231", ""},
        {"x.xhtml\"><b>bold</b>", "Link is invalid - cannot contain '<' or '>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_dialogs.ClearMessages();
        m_dialogs.QueueInLoop([&](wxDialog& dialog) {
            EXPECT_NE(dynamic_cast<SelectHyperlink*>(&dialog), nullptr);
            EXPECT_EQ(dialog.GetTitle(), "Insert Hyperlink Target");
            wxTextCtrl* box = nullptr;
            // The dialog has two text boxes; the loop keeps the last one whose identifier is not
            // 1.
            for (wxWindow* child : dialog.GetChildren()) {
                // The other box is the filter (identifier 1).
                if (auto* text = wxDynamicCast(child, wxTextCtrl); text && text->GetId() != 1) {
                    box = text;
                }
            }
            ASSERT_NE(box, nullptr);
            box->SetValue(wxString::FromUTF8(c.typed));
            TestSupport::Click(dialog, wxID_OK);
        });
        Send(CommandId::InsertHyperlink, wxEVT_RIBBONBUTTONBAR_CLICKED);
        // A non-empty message means that case expects a refusal.
        if (*c.message) {
            EXPECT_EQ(m_dialogs.LastMessage(), c.message);
        } else {
            EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        }
    }
    const wxString text = StoredText(*tab);
    EXPECT_TRUE(text.Contains("<a href=\"notes%20a.xhtml#part%231\">notes%20a.xhtml#part%231</a>")) << text;
    // The refused target must leave no trace on the page, not even the text inside its tags.
    EXPECT_FALSE(text.Contains("bold")) << text;
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, CoverWithoutImagesOrBesideACoverPageIsRefusedAndNoDialogIsLeft)
{
    m_dialogs.ClearMessages();
    // A new book has no images, so the cover command is refused before any chooser opens.
    Send(CommandId::Cover, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.LastMessage(), NoImages);
    // An imported book's cover page and this program's own both stop a second one.
    for (const char* existing : {"cover.xhtml", "cover.html"}) {
        SCOPED_TRACE(existing);
        // Rebuilds the frame and the book for each name; the temporary folder and the dialog
        // answerer carry over, which is why messages are cleared below.
        TearDown();
        SetUp();
        AddToBook(WriteImage("img", "p.png", 10, 10));
        const wxString path = m_folder.Join(existing);
        // A minimal XHTML page; its file name alone is what makes it count as an existing cover.
        TestSupport::WriteBytes(path, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title/></head>"
                                      "<body><p/></body></html>");
        ASSERT_NE(AddToBook(path), nullptr);
        const wxString opfBefore = m_frame->GetBook()->GetOpfResource()->GetText();
        const int shown = m_dialogs.DialogCount();
        m_dialogs.ClearMessages();
        Send(CommandId::Cover, wxEVT_RIBBONBUTTONBAR_CLICKED);
        EXPECT_EQ(m_dialogs.DialogCount(), shown + 1) << "the message, no chooser";
        EXPECT_EQ(m_dialogs.LastMessage(), SecondCover);
        // The refusal must leave the package document exactly as it was.
        EXPECT_EQ(m_frame->GetBook()->GetOpfResource()->GetText(), opfBefore);
        EXPECT_EQ(LeftDialogs(), 0);
    }
}

TEST_F(InsertCommands, CoverPageGetsTheCappedSizeTheEncodedImageTheMetaTheGuideAndTheSpineFront)
{
    struct Case {
        const char* name;
        int width, height;     // 0: an SVG, which the chooser cannot measure
        int pageWidth, pageHeight;
    };
    // The 600 by 800 image is scaled down to a 263 by 347 page, the 100 by 50 image keeps its own
    // size, and the SVG, which has no measured size, gets the same 263 by 347 as the large image.
    const Case cases[] = {
        {"grand #1.png", 600, 800, 263, 347},
        {"petit.png", 100, 50, 100, 50},
        {"dessin 100%.svg", 0, 0, 263, 347},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const wxString name = wxString::FromUTF8(c.name);
        wxString path;
        if (c.width > 0) {
            path = WriteImage("img", name, c.width, c.height);
        } else {
            path = m_folder.Join(name);
            // Written as text rather than through wxImage, because the image writer only produces
            // PNG.
            TestSupport::WriteBytes(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        }
        Resource* image = AddToBook(path);
        ASSERT_NE(image, nullptr);
        m_dialogs.QueueInLoop([&](wxDialog& dialog) {
            auto& chooser = dynamic_cast<DlgCoverPic&>(dialog);
            EXPECT_EQ(dialog.GetTitle(), "Add Cover");
            // The only image in the book is the one the chooser must preselect.
            EXPECT_EQ(chooser.GetSelectedName(), image->GetFilename());
            TestSupport::Click(dialog, wxID_OK);
        });
        Send(CommandId::Cover, wxEVT_RIBBONBUTTONBAR_CLICKED);
        EXPECT_EQ(LeftDialogs(), 0);

        OPFResource* opf = m_frame->GetBook()->GetOpfResource();
        Resource* page = m_frame->GetBook()->GetFolderKeeper().FindResourceByFilename("cover.html");
        ASSERT_NE(page, nullptr);
        const wxString text = static_cast<HTMLResource*>(page)->GetText();
        // The src uses the encoded book path; for grand #1.png the space and # appear as %20 and
        // %23.
        EXPECT_TRUE(text.Contains(wxString::Format("<img width=\"%d\" height=\"%d\" src=\"../%s\"", c.pageWidth,
                                                   c.pageHeight, PercentEncodePath(image->GetBookRelativePath()))))
            << text;
        const DomDocumentPtr document = opf->ParseDocument();
        const wxString pageId = opf->GetManifestIDForResource(*page, document.get());
        const wxString imageId = opf->GetManifestIDForResource(*image, document.get());
        ASSERT_FALSE(pageId.empty());
        // The spine holds two entries, the new book's chapter and the cover page, and the cover
        // page must come first.
        ASSERT_EQ(opf->GetSpineIDRefs().size(), 2u);
        EXPECT_EQ(opf->GetSpineIDRefs()[0], pageId);
        const wxString package = opf->GetText();
        // The cover meta entry must name the image by its manifest id, and the guide must point to
        // the cover page as the book's cover.
        EXPECT_TRUE(package.Contains("<meta content=\"" + imageId + "\" name=\"cover\" />")) << package;
        EXPECT_TRUE(package.Contains("<reference href=\"Text/cover.html\" title=\"Cover\" type=\"cover\" />")) << package;
        // The page is a change: closing asks before it is lost.
        EXPECT_TRUE(m_frame->IsModifiedFlagSet());

        // Now the book has a cover page of its own: a second one is refused.
        m_dialogs.ClearMessages();
        Send(CommandId::Cover, wxEVT_RIBBONBUTTONBAR_CLICKED);
        // The cover page just made counts as an existing cover, just like an imported one.
        EXPECT_EQ(m_dialogs.LastMessage(), SecondCover);
    }
}

TEST_F(InsertCommands, AddImageFileBringsThePickedImagesInAndCountsThem)
{
    // The chooser for several files returns a single path; the file name keeps its space and # as
    // they are.
    m_pathLists.push_back(wxArrayString(1, WriteImage("img", "vue #2.png", 8, 8)));
    Send(CommandId::AddFiles, wxEVT_MENU);
    std::vector<Resource*> images = m_frame->GetBookBrowser()->GetImageResources();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->GetFilename(), "vue #2.png");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Loading file finished.");
    // The second status field counts the new book's one chapter and the one image just added.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Text : 1 files , Images : 1 files.");
    EXPECT_EQ(LeftDialogs(), 0);
}

TEST_F(InsertCommands, TheWholeRoadThroughAnImportedBookEndsInABookEpubcheckAcceptsWithEveryChange)
{
    m_frame->LoadFile(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
    // Waits for both the single tab and the imported chapters, so that the book has finished
    // loading before any command runs.
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return m_frame->GetTabManager()->GetTabCount() == 1 &&
               m_frame->GetBookBrowser()->GetTextResources().size() > 2;
    }));
    m_dialogs.ClearMessages();
    m_pathLists.push_back(wxArrayString(1, TestSupport::SharedPath("corpus/html-page/page.html")));
    // Sent as a ribbon click here and as a menu command below; both event types must reach the
    // same add-files command.
    Send(CommandId::AddFiles, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_NE(m_frame->GetBookBrowser()->FindResourceByFilename("page.html"), nullptr);
    // The new chapter opens in a tab of its own.
    ASSERT_TRUE(WaitForTabs(2));
    ASSERT_NE(LoadedTab(), nullptr);
    wxArrayString images;
    images.Add(WriteImage("disk", "photo de couverture.png", 600, 800));
    images.Add(WriteImage("disk", "inutile.png", 8, 8));
    m_pathLists.push_back(images);
    Send(CommandId::AddFiles, wxEVT_MENU);
    Resource* photo = m_frame->GetBookBrowser()->FindResourceByFilename("photo de couverture.png");
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(m_frame->GetBookBrowser()->FindResourceByFilename("inutile.png"), nullptr);

    // A chapter the user has not clicked into takes the image and the link.
    Resource* chapter = m_frame->GetBookBrowser()->GetTextResources()[1];
    m_frame->GetTabManager()->OpenResource(chapter);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetTabManager()->GetCurrentTab()->GetResource() == chapter; }));
    FlowTab* tab = LoadedTab();
    ASSERT_NE(tab, nullptr);
    DropSelection(*tab);
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        wxListCtrl* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        SelectOnly(*list, [&](const wxString& name) { return name == photo->GetFilename(); });
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertImage, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // Removing the selection again keeps the link from wrapping around the image just inserted.
    DropSelection(*tab);
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* text = wxDynamicCast(child, wxTextCtrl); text && text->GetId() != 1) {
                text->SetValue("page.html");
            }
        }
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertHyperlink, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // The chooser offers the image inserted last.
    m_dialogs.QueueInLoop([&](wxDialog& dialog) { TestSupport::Click(dialog, wxID_OK); });
    Send(CommandId::Cover, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();

    // Info: a new title in its field, a new date in the grid.
    const wxString title = wxString::FromUTF8("Petit livre revu & corrigé");
    m_dialogs.QueueInLoop([&](wxDialog& editor) {
        wxTextCtrl* field = nullptr;
        wxGrid* grid = nullptr;
        for (wxWindow* child : editor.GetChildren()) {
            // Keeps the first text control and the first grid found among the editor's children.
            field = field ? field : wxDynamicCast(child, wxTextCtrl);
            grid = grid ? grid : wxDynamicCast(child, wxGrid);
        }
        ASSERT_NE(field, nullptr);
        ASSERT_NE(grid, nullptr);
        field->SetValue(title);
        bool dated = false;
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            // Column 1 holds the values; every row with the imported date is changed, and at least
            // one must exist.
            if (grid->GetCellValue(row, 1) == "2021-03-04") {
                grid->SetCellValue(row, 1, "2022-05-06");
                dated = true;
            }
        }
        EXPECT_TRUE(dated);
        TestSupport::End(editor, TestSupport::Ending::Ok);
    });
    Send(CommandId::Metadata, wxEVT_RIBBONBUTTONBAR_CLICKED);

    // TOC: the second entry gets a typed title.
    std::vector<TocEntry> toc;
    TableOfContents::ReadEntriesFromNcx(toc, m_frame->GetBook()->GetSourceNcxPath());
    // The imported table of contents has five entries; this list is later modified to form the
    // expected result after saving.
    ASSERT_EQ(toc.size(), 5u);
    const wxString entryTitle = wxString::FromUTF8("Premier chapitre, revu & corrigé");
    m_dialogs.QueueInLoop([&](wxDialog& dialog) {
        auto& contents = dynamic_cast<DlgContents&>(dialog);
        // Row 1, column 1 is the second entry's title cell.
        TestSupport::TypeIntoGridCell(*contents.GetGrid(), 1, 1, entryTitle);
        TestSupport::Click(dialog, 12);
    });
    Send(CommandId::EditToc, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();

    // Rename: a blank is refused; the chapter and the added page take names the browser allows.
    const wxString oldName = chapter->GetFilename();
    // Recorded before any rename; the spine after reloading must keep this order under the new
    // names.
    const wxArrayString spineBefore = m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames();
    // A name containing a space is refused: the handler denies the edit and the chapter keeps its
    // old name.
    EXPECT_FALSE(EndEdit("Text", oldName, "chapitre un"));
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("can't contain")) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetBookBrowser()->FindResourceByFilename(oldName), chapter);
    m_dialogs.ClearMessages();
    EndEdit("Text", oldName, "chapitre-un");
    EndEdit("Text", "page.html", "page-ajoutee");
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    // The chapter keeps its .xhtml extension and the added page its .html extension, even though
    // the typed names had none.
    ASSERT_EQ(chapter->GetFilename(), "chapitre-un.xhtml");
    ASSERT_NE(m_frame->GetBookBrowser()->FindResourceByFilename("page-ajoutee.html"), nullptr);

    // Delete: the image no chapter uses, after the question.
    m_dialogs.Queue(wxID_YES);
    Delete("Images", "inutile.png");
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("Are you sure")) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetBookBrowser()->FindResourceByFilename("inutile.png"), nullptr);

    const wxString target = m_folder.Join("road.epub");
    // Save As takes its target from the single-file chooser, which answers with this path.
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    const BookPtr before = m_frame->GetBook();
    m_frame->LoadFile(target);
    // LoadFile replaces the book, so the test waits for a different book object before reading
    // anything.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() != before; }));
    ASSERT_TRUE(WaitForTabs(1));
    OPFResource* opf = m_frame->GetBook()->GetOpfResource();
    FolderKeeper& keeper = m_frame->GetBook()->GetFolderKeeper();
    // Manifest: the renamed files, the images kept, not the deleted one nor the old names.
    for (const wxString& kept : {wxString("chapitre-un.xhtml"), wxString("page-ajoutee.html"),
                                  wxString("photo de couverture.png"), wxString(COVER_PAGE_NAME)}) {
        EXPECT_NE(keeper.FindResourceByFilename(kept), nullptr) << kept;
    }
    for (const wxString& gone : {oldName, wxString("page.html"), wxString("inutile.png")}) {
        EXPECT_EQ(keeper.FindResourceByFilename(gone), nullptr) << gone;
        // Matching on a slash and a closing quote finds only whole references: /page.html" does
        // not match /page-ajoutee.html".
        EXPECT_FALSE(opf->GetText().Contains("/" + gone + "\"")) << opf->GetText();
    }
    // Spine: the order before the renames, under the new names.
    wxArrayString expectedSpine = spineBefore;
    // Each old name is replaced where it stood, so the expected spine keeps the order recorded
    // before the renames.
    expectedSpine[expectedSpine.Index(oldName)] = "chapitre-un.xhtml";
    expectedSpine[expectedSpine.Index("page.html")] = "page-ajoutee.html";
    const wxArrayString spine = opf->GetSpineOrderFilenames();
    ASSERT_FALSE(spine.empty());
    EXPECT_EQ(spine[0], COVER_PAGE_NAME);
    EXPECT_EQ(spine, expectedSpine);
    // Metadata.
    EXPECT_TRUE(opf->GetText().Contains(">Petit livre revu &amp; corrig")) << opf->GetText();
    EXPECT_TRUE(opf->GetText().Contains(">2022-05-06</dc:date>")) << opf->GetText();
    EXPECT_FALSE(opf->GetText().Contains("2021-03-04")) << opf->GetText();
    // TOC: the typed title, and the entries of the renamed chapter point to its new name.
    std::vector<TocEntry> expectedToc = toc;
    expectedToc[1].title = entryTitle;
    size_t renamedEntries = 0;
    for (TocEntry& entry : expectedToc) {
        // Replace returns the number of replacements, so the total shows how many entries pointed
        // to the renamed chapter.
        renamedEntries += entry.link.Replace(oldName, "chapitre-un.xhtml");
    }
    EXPECT_GT(renamedEntries, 0u) << oldName;
    std::vector<TocEntry> savedToc;
    TableOfContents::ReadEntriesFromNcx(savedToc, m_frame->GetBook()->GetSourceNcxPath());
    // The reloaded table must equal the original with exactly these two kinds of change.
    EXPECT_EQ(savedToc, expectedToc);
    // Links: the inserted image and the link to the renamed page.
    auto* saved = dynamic_cast<HTMLResource*>(keeper.FindResourceByFilename("chapitre-un.xhtml"));
    ASSERT_NE(saved, nullptr);
    const wxString text = saved->GetText();
    // The spaces in the photo's name must appear as %20 in the stored src.
    EXPECT_TRUE(text.Contains("src=\"../Images/photo%20de%20couverture.png\"")) << text;
    // Stored from the page, the link names the chapter from the book's folders.
    EXPECT_TRUE(text.Contains("href=\"../Text/page-ajoutee.html\"")) << text;

    wxString why;
    // Without epubcheck the test is skipped, with the reason filled in by Available; every check
    // above has already run.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // CheckAll takes a list of files and returns reports keyed by path; checked being false means
    // epubcheck produced no verdict.
    const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &target))[target];
    ASSERT_TRUE(report.checked);
    EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
}
