/*
 * Exercises the ribbon's metadata editor on the loaded French test book through the FrameFixture.
 * Each test's SetUp loads the book and checks that no message appeared. EditMetadata queues a
 * callback that runs inside the editor's modal loop, records its caption, then sends the Metadata
 * command. Nested QueueInLoop calls drive the chooser dialogs that the editor opens. The tests
 * check the package text afterwards, and some save the book through m_paths or re-read it from
 * disk.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/textctrl.h>

#include "Exporters/EpubCheckRunner.h"
#include "BookModel/FolderKeeper.h"
#include "Importers/ImportEpub.h"
#include "MainUI/CommandIds.h"
#include "ResourceObjects/OPFResource.h"
#include "support/PackageView.h"
#include "support/TestSupport.h"
#include "MainUI/FrameFixture.h"

using TestSupport::Click;
using TestSupport::End;
using TestSupport::Ending;

namespace {

// Window ids that Click looks up in the editor to open the two chooser dialogs.
const wxWindowID AddBasicId = 0;
const wxWindowID AddRoleId = 1;

// Looks only at direct children and returns the first one of type T, or nullptr if there is none.
template <class T> T* ChildOf(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren()) {
        if (T* typed = dynamic_cast<T*>(child)) {
            return typed;
        }
    }
    return nullptr;
}

// FindItem from -1 searches every row for this exact label. The ASSERTs end only this helper, not
// the calling test.
void SelectRow(wxDialog& chooser, const wxString& text)
{
    wxListCtrl* list = ChildOf<wxListCtrl>(chooser);
    ASSERT_NE(list, nullptr);
    const long row = list->FindItem(-1, text);
    ASSERT_NE(row, -1) << text;
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

} // namespace

class MetadataCommand : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        m_frame->LoadFile(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
        ASSERT_TRUE(WaitForTabs(1));
        ASSERT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    }

    wxString Package() const { return m_frame->GetBook()->GetOpfResource()->GetText(); }

    /// The ribbon's "Info", with the editor run in its modal loop by the action.
    void EditMetadata(std::function<void(wxDialog&)> action)
    {
        // The callback runs while the editor's modal loop is active, so the action can edit
        // controls before ending the dialog.
        m_dialogs.QueueInLoop([this, action](wxDialog& editor) {
            m_caption = editor.GetTitle();
            action(editor);
        });
        Send(CommandId::Metadata, wxEVT_RIBBONBUTTONBAR_CLICKED);
    }

    wxString m_caption;
    TestSupport::ScopedTempDir m_folder;
};

TEST_F(MetadataCommand, OkWithoutEditsKeepsEveryDublinCoreElementOfTheFrenchBook)
{
    const wxString before = TestSupport::PackageView(Package());
    EditMetadata([](wxDialog& d) { End(d, Ending::Ok); });
    EXPECT_EQ(m_caption, wxString::FromUTF8("Metadata Editor\xEF\xBC\x9A"));
    // Pressing OK marks the book modified even though no field changed.
    EXPECT_TRUE(m_frame->GetBook()->IsModified());
    const wxString after = TestSupport::PackageView(Package());
    // The normalised package view must be unchanged, and with it every Dublin Core element the
    // book carried.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(after.Contains("dc:language [fr]")) << after;
    EXPECT_TRUE(after.Contains("opf:role=\"aut\" [Anne Auteur]")) << after;
    EXPECT_TRUE(after.Contains(wxString::FromUTF8("opf:role=\"aut\" [Benoît Écrivain]"))) << after;
    EXPECT_TRUE(after.Contains("dc:date id=\"epub-date-1\" [2021-03-04]")) << after;
}

TEST_F(MetadataCommand, CancelLeavesThePackageByteIdentical)
{
    const wxString before = Package();
    EditMetadata([](wxDialog& d) { End(d, Ending::Cancel); });
    EXPECT_EQ(Package(), before);
    EXPECT_FALSE(m_frame->GetBook()->IsModified());
}

TEST_F(MetadataCommand, AMalformedPackageGivesItsReasonAndNoEditor)
{
    m_frame->GetBook()->GetOpfResource()->SetText("this is no package document");
    // The message, then an editor that should not come.
    m_dialogs.Queue(wxID_OK);
    m_dialogs.QueueInLoop([](wxDialog& d) { End(d, Ending::Cancel); });
    Send(CommandId::Metadata, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // Only the message appeared; the queued editor callback was never used.
    EXPECT_EQ(m_dialogs.DialogCount(), 1);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("line 1, column")) << m_dialogs.LastMessage();
    // Drops the unused editor callback so it cannot answer a later dialog.
    m_dialogs.ClearQueue();
}

TEST_F(MetadataCommand, AddedDateIsbnAndTranslatorAreSavedInABookEpubcheckAccepts)
{
    EditMetadata([this](wxDialog& editor) {
        // The chooser opens from inside the editor's loop, so its callback is queued before each
        // Click.
        m_dialogs.QueueInLoop([](wxDialog& chooser) {
            SelectRow(chooser, "Date: Publication");
            SelectRow(chooser, "Identifier: ISBN");
            End(chooser, Ending::Ok);
        });
        Click(editor, AddBasicId);
        m_dialogs.QueueInLoop([](wxDialog& chooser) {
            SelectRow(chooser, "Translator");
            End(chooser, Ending::Ok);
        });
        Click(editor, AddRoleId);
        wxGrid* grid = ChildOf<wxGrid>(editor);
        ASSERT_NE(grid, nullptr);
        // Column 2 holds the ISBN scheme for identifiers and the file-as form for the translator
        // row, while column 1 holds the value.
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->GetCellValue(row, 2) == "ISBN") {
                grid->SetCellValue(row, 1, "9780306406157");
            } else if (grid->GetCellValue(row, 0) == "Translator") {
                grid->SetCellValue(row, 1, "Jean Traducteur");
                grid->SetCellValue(row, 2, "Traducteur, Jean");
            }
        }
        End(editor, Ending::Ok);
    });
    const wxString opf = Package();
    EXPECT_TRUE(opf.Contains("opf:scheme=\"ISBN\">9780306406157</dc:identifier>")) << opf;
    EXPECT_TRUE(opf.Contains("opf:role=\"trl\"")) << opf;
    EXPECT_TRUE(opf.Contains("opf:file-as=\"Traducteur, Jean\"")) << opf;
    EXPECT_TRUE(opf.Contains("opf:event=\"publication\"")) << opf;

    const wxString target = m_folder.Join("edited.epub");
    // The fixture answers the Save As dialog with this path.
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_TRUE(wxFileName::FileExists(target));
    wxString why;
    // A machine without epubcheck skips the check instead of failing.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // CheckAll returns reports keyed by path, so the one for this file is taken out by its name.
    const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &target))[target];
    ASSERT_TRUE(report.checked);
    EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
}

TEST_F(MetadataCommand, AnEditOfAnOpenedBookIsOfferedForSavingBeforeTheWindowGoes)
{
    const wxString target = m_folder.Join("opened.epub");
    m_paths.push_back(target);
    // The book is saved first, so it has a file that the later Yes can write to.
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_TRUE(wxFileName::FileExists(target));
    EditMetadata([](wxDialog& editor) {
        wxTextCtrl* title = ChildOf<wxTextCtrl>(editor);
        ASSERT_NE(title, nullptr);
        title->SetValue("Un titre corrige");
        End(editor, Ending::Ok);
    });
    ASSERT_TRUE(Package().Contains("Un titre corrige")) << Package();

    const wxString question = "The document has been modified.\r\nDo you want to save your changes?";
    m_dialogs.ClearMessages();
    m_dialogs.Queue(wxID_CANCEL);
    // Cancelling the save question keeps the window open, and the question is asked exactly once.
    EXPECT_FALSE(m_frame->Close());
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(m_dialogs.LastMessage(), question);

    m_dialogs.ClearMessages();
    m_dialogs.Queue(wxID_CANCEL);
    Send(CommandId::MenuExit, wxEVT_MENU);
    // Yield runs the pending exit handling, so the check sees the window after the cancelled
    // close.
    wxTheApp->Yield(true);
    EXPECT_FALSE(m_frame->IsBeingDeleted());
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().front(), question);

    // Yes writes the edit to the book's file before another book is chosen.
    m_dialogs.ClearMessages();
    m_dialogs.Queue(wxID_YES);
    m_paths.push_back(wxString());
    Send(CommandId::Open, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.Messages().front(), question);
    // Re-imports the file from disk to show that Yes wrote the edited title before the open went
    // ahead.
    ImportEpub importer(target);
    const BookPtr reread = importer.LoadBook();
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->GetOpfResource()->GetText().Contains("Un titre corrige"));
}

TEST_F(MetadataCommand, AddingAPageKeepsTheBooksOwnMetadata)
{
    // The view's metadata part: the lines from "metadata" up to "manifest".
    const auto metadataOf = [](const wxString& view) {
        const size_t start = view.find("metadata");
        const size_t end = view.find("manifest");
        return start == wxString::npos || end == wxString::npos ? view : view.substr(start, end - start);
    };
    const wxString before = metadataOf(TestSupport::PackageView(Package()));
    // The fixture answers the Add Files dialog with this single HTML page.
    m_pathLists.push_back(wxArrayString(1, TestSupport::SharedPath("corpus/html-page/page.html")));
    Send(CommandId::AddFiles, wxEVT_RIBBONBUTTONBAR_CLICKED);
    wxTheApp->Yield(true);
    ASSERT_NE(m_frame->GetBook()->GetFolderKeeper().FindResourceByFilename("page.html"), nullptr);
    // Adding a page must leave the metadata part of the package unchanged.
    EXPECT_EQ(metadataOf(TestSupport::PackageView(Package())), before);
}
