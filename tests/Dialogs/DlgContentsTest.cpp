/*
 * Drives the table-of-contents dialog and its entry editor inside their real modal loops and
 * checks what the user would see. Each fixture test builds a DlgContents on a shown frame, hands
 * it three file names and some TocEntry rows, then runs it through Run, which queues one step on
 * the ModalDriver to execute inside ShowModal and cancels afterwards if that step left the dialog
 * open. When a button opens the entry editor, its answer is queued on the same driver just before
 * the click, so it runs inside the editor's nested loop. The grid is read back as
 * "level|title|link" strings, and the message boxes the driver caught are compared with the fixed
 * texts below.
 */
#include <clocale>
#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "Dialogs/DlgContents.h"
#include "Dialogs/DlgContentsEdit.h"
#include "support/DialogDriver.h"
#include "support/TestSupport.h"
#include "support/WindowShot.h"

namespace {

using TestSupport::Click;
using TestSupport::DialogPtr;
using TestSupport::End;
using TestSupport::Ending;
using TestSupport::ModalDriver;
using TestSupport::Pick;

// Every dialog here is created with the default dialog frame plus a resize border.
const long OpenerStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// The dialog's button identifiers.
const wxWindowID AddAbove = 4;
const wxWindowID AddBelow = 5;
const wxWindowID Delete = 7;
const wxWindowID DeleteAll = 8;
const wxWindowID Level1 = 9;
const wxWindowID Level2 = 10;
const wxWindowID Default = 11;
const wxWindowID Ok = 12;
const wxWindowID Chapter = 13;

// These are compared verbatim with what the driver captured, so any change of wording in the
// dialog must be repeated here.
const char* const FirstLevelMessage = "The first row must be set to level 1.";
const char* const DeleteOrderMessage = "Please delete grade 2 of contents title before delete grade 1 of contents.";
const char* const RepeatMessage = "Don't type repeat string.";
const char* const DuplicateMessage = "Please do not type the same title or the same linkto.";

// The grid as the user reads it: "level|title|link" per row.
std::vector<std::string> Rows(DlgContents& dialog)
{
    // An empty grid gives an empty vector, which is what the delete-all case expects.
    std::vector<std::string> rows;
    wxGrid* grid = dialog.GetGrid();
    for (int i = 0; i < grid->GetNumberRows(); ++i) {
        // Column 0 holds the level, 1 the title and 2 the link; each row is converted to UTF-8 so
        // it compares with plain byte-string literals whatever the C locale is.
        rows.push_back((grid->GetCellValue(i, 0) + "|" + grid->GetCellValue(i, 1) + "|" + grid->GetCellValue(i, 2))
                           .utf8_string());
    }
    return rows;
}

// The entry editor's answer, given inside its own modal loop: pick the name
// (typed into the link field when it is not listed), then type the title
// (when not empty), then end it.
ModalDriver::Action Answer(const wxString& pick, const wxString& typedTitle = wxString(),
                           Ending ending = Ending::Ok)
{
    // Arguments are captured by value because the lambda runs later, once the editor's loop has
    // started and the caller's temporaries are gone.
    return [=](wxDialog& dialog) {
        // Window id 0 is taken as the name list, 1 as the link field and 2 as the title field, the
        // same ids the editor test below uses; with no list found, the name counts as not listed.
        auto* list = wxDynamicCast(dialog.FindWindow(0), wxListBox);
        // The search is case-sensitive, so only an exact spelling of a listed name is picked from
        // the list.
        const int listed = list ? list->FindString(pick, true) : wxNOT_FOUND;
        if (listed != wxNOT_FOUND) {
            // Picking sends a selection event, which makes the editor fill both title and link
            // from the name.
            Pick(list, wxEVT_LISTBOX, listed);
        } else if (!pick.empty()) {
            // ChangeValue sets the text without sending a text event, so only the field's content
            // changes.
            wxDynamicCast(dialog.FindWindow(1), wxTextCtrl)->ChangeValue(pick);
        }
        // The title is typed after the pick because a pick overwrites the title field, as the
        // editor test shows.
        if (!typedTitle.empty()) {
            wxDynamicCast(dialog.FindWindow(2), wxTextCtrl)->ChangeValue(typedTitle);
        }
        // The ending may be Ok, Cancel or the close box; the refused-command cases use the last
        // two to check that nothing is added.
        End(dialog, ending);
    };
}

class DlgContentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A shown frame is the parent of every dialog, so each modal loop has a real opener.
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        // These three names are what the entry editor lists and what the Default button rebuilds
        // from; "Notes" has no extension, which gives an empty derived title.
        for (const char* name : {"Section0001.xhtml", "Section0002.xhtml", "Notes"}) {
            m_files.Add(name);
        }
    }
    void TearDown() override
    {
        // Destroy on a top-level window is deferred, so yielding lets the frame actually go before
        // the next test starts.
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    DialogPtr<DlgContents> Make(const std::vector<TocEntry>& entries)
    {
        // The caption passed here is ignored by the dialog, as the first test checks.
        DialogPtr<DlgContents> dialog(
            new DlgContents(m_frame, -1, "ignored", wxDefaultPosition, wxDefaultSize, OpenerStyle));
        dialog->SetHtmlFiles(m_files);
        dialog->SetEntries(entries);
        return dialog;
    }

    // Runs the dialog modally: the steps inside its loop, then Cancel unless a step ended it.
    int Run(DlgContents& dialog, const std::function<void(DlgContents&)>& steps)
    {
        // The dialog is captured by reference; it lives in the caller's DialogPtr for longer than
        // the ShowModal call below.
        m_driver.Queue([&dialog, steps](wxDialog&) {
            steps(dialog);
            // A step may already have ended the dialog, for example by clicking OK, so Cancel is
            // only sent while the loop is still running.
            if (dialog.IsModal()) {
                End(dialog, Ending::Cancel);
            }
        });
        // The return code comes from whichever ending closed the loop: the step's own, or the
        // Cancel above.
        return dialog.ShowModal();
    }

    static std::vector<TocEntry> ThreeRows()
    {
        // Fields are given as title, the name shown in the link column, level, then the path kept
        // as src. The level-2 row sits under "One", so deleting row 0 is refused while row 1 may
        // go.
        return {{"One", "Section0001.xhtml", "1", "Text/Section0001.xhtml"},
                {"One a", "Section0001.xhtml#a", "2", "Text/Section0001.xhtml#a"},
                {"Two", "Section0002.xhtml", "1", "Text/Section0002.xhtml"}};
    }

    wxFrame* m_frame = nullptr;
    wxArrayString m_files;
    ModalDriver m_driver;
};

} // namespace

TEST_F(DlgContentsTest, CaptionIsFixedAndTheGridShowsTheEntriesWithTheLastRowSelected)
{
    DialogPtr<DlgContents> dialog = Make(ThreeRows());
    EXPECT_EQ(dialog->GetTitle(), "Edit Table of Contents");
    dialog->SetTitle("Other");
    EXPECT_EQ(dialog->GetTitle(), "Edit Table of Contents");
    const std::vector<std::string> expected = {"1|One|Section0001.xhtml", "2|One a|Section0001.xhtml#a",
                                               "1|Two|Section0002.xhtml"};
    EXPECT_EQ(Rows(*dialog), expected);
    // wxArrayInt(1, 2) is one element of value 2: only the last row is selected on opening.
    EXPECT_EQ(dialog->GetGrid()->GetSelectedRows(), wxArrayInt(1, 2));
    // Only the title column, column 1, is editable; level and link change through the buttons.
    EXPECT_TRUE(dialog->GetGrid()->IsReadOnly(0, 0));
    EXPECT_FALSE(dialog->GetGrid()->IsReadOnly(0, 1));
    EXPECT_TRUE(dialog->GetGrid()->IsReadOnly(0, 2));
}

TEST_F(DlgContentsTest, RefusedCommandsShowTheirMessageAndLeaveTheGridAsItWas)
{
    struct Case {
        const char* name;
        int selectedRow;  // -1: none
        wxWindowID button;
        ModalDriver::Action editor;  // the entry editor's answer, for the Add buttons
        const char* message;         // null: refused silently
    };
    // Row 2 is "Two" linked to Section0002.xhtml, so adding that file or the title "Two" again is
    // a duplicate; an empty pick closed by the close box and a cancelled editor both add nothing
    // without a message.
    const Case cases[] = {
        {"level 2 on the first row", 0, Level2, nullptr, FirstLevelMessage},
        {"delete a level-1 row with level-2 rows below", 0, Delete, nullptr, DeleteOrderMessage},
        {"add a file already linked", 2, AddAbove, Answer("Section0002.xhtml", "Brand new"), DuplicateMessage},
        {"add a title already there", 2, AddBelow, Answer("Notes", "Two"), DuplicateMessage},
        {"add with no link, closed by the close box", 2, AddBelow, Answer("", "", Ending::CloseBox), nullptr},
        {"add cancelled", 2, AddAbove, Answer("Notes", "", Ending::Cancel), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPtr<DlgContents> dialog = Make(ThreeRows());
        const std::vector<std::string> before = Rows(*dialog);
        // The driver is shared by every case, so messages from the previous case are dropped
        // first.
        m_driver.ClearMessages();
        std::vector<std::string> after;
        Run(*dialog, [&](DlgContents& d) {
            if (c.selectedRow >= 0) {
                d.GetGrid()->SelectRow(c.selectedRow);
            }
            if (c.editor) {
                // Queued before the click, the answer is waiting when the Add button opens the
                // editor's nested modal loop.
                m_driver.Queue(c.editor);
            }
            Click(d, c.button);
            // Read right after the click, while the dialog is still open; Run cancels it
            // afterwards.
            after = Rows(d);
        });
        EXPECT_EQ(after, before);
        if (c.message) {
            EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{c.message});
        } else {
            EXPECT_TRUE(m_driver.Messages().empty());
        }
    }
}

TEST_F(DlgContentsTest, CommandsChangeTheGrid)
{
    struct Case {
        const char* name;
        int selectedRow;
        wxWindowID button;
        ModalDriver::Action editor;
        std::vector<std::string> rows;
        int selectedAfter;
    };
    const std::vector<std::string> three = {"1|One|Section0001.xhtml", "2|One a|Section0001.xhtml#a",
                                            "1|Two|Section0002.xhtml"};
    // Worked cases: Level2 on row 2 turns "1|Two" into "2|Two"; Default makes one level-1 row per
    // file with the extension dropped from the title, so "Notes" gets an empty one; Chapter
    // renumbers every title "Chapter N" and keeps levels and links; with nothing selected, Add
    // behaves as if row 0 were selected, inserting at 0 above and at 1 below.
    const Case cases[] = {
        {"level 2 below the first row", 2, Level2, nullptr,
         {three[0], three[1], "2|Two|Section0002.xhtml"}, 2},
        {"level 1", 1, Level1, nullptr, {three[0], "1|One a|Section0001.xhtml#a", three[2]}, 1},
        {"delete a level-2 row", 1, Delete, nullptr, {three[0], three[2]}, 0},
        {"delete the last row", 2, Delete, nullptr, {three[0], three[1]}, 0},
        {"delete all", 1, DeleteAll, nullptr, {}, -1},
        {"default", 1, Default, nullptr,
         {"1|Section0001|Section0001.xhtml", "1|Section0002|Section0002.xhtml", "1||Notes"}, 2},
        {"chapter", 1, Chapter, nullptr,
         {"1|Chapter 1|Section0001.xhtml", "2|Chapter 2|Section0001.xhtml#a", "1|Chapter 3|Section0002.xhtml"}, 1},
        {"add above the selection", 1, AddAbove, Answer("Notes", "Notes title"),
         {three[0], "1|Notes title|Notes", three[1], three[2]}, 1},
        {"add below the selection", 0, AddBelow, Answer("Notes"), {three[0], "1||Notes", three[1], three[2]}, 1},
        {"add above with nothing selected", -1, AddAbove, Answer("Notes", "N"), {"1|N|Notes", three[0], three[1], three[2]}, 0},
        {"add below with nothing selected", -1, AddBelow, Answer("Notes", "N"), {three[0], "1|N|Notes", three[1], three[2]}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPtr<DlgContents> dialog = Make(ThreeRows());
        std::vector<std::string> after;
        wxArrayInt selected;
        Run(*dialog, [&](DlgContents& d) {
            // The dialog opens with the last row selected, so the selection is cleared first;
            // otherwise the nothing-selected cases would still have row 2.
            d.GetGrid()->ClearSelection();
            if (c.selectedRow >= 0) {
                d.GetGrid()->SelectRow(c.selectedRow);
            }
            if (c.editor) {
                m_driver.Queue(c.editor);
            }
            Click(d, c.button);
            after = Rows(d);
            selected = d.GetGrid()->GetSelectedRows();
        });
        EXPECT_EQ(after, c.rows);
        // A negative selectedAfter skips the check, as for delete all, which leaves no row.
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(selected, wxArrayInt(1, c.selectedAfter));
        }
        EXPECT_TRUE(m_driver.Messages().empty());
    }
}

TEST_F(DlgContentsTest, OkWithRepeatedTitlesKeepsTheDialogOpenOnTheSecondOne)
{
    DialogPtr<DlgContents> dialog = Make({{"Same", "a.xhtml", "1", "Text/a.xhtml"},
                                          {"Other", "b.xhtml", "1", "Text/b.xhtml"},
                                          {"Same", "c.xhtml", "2", "Text/c.xhtml"}});
    // Rows 0 and 2 share the title "Same"; the index returned is that of the second one.
    EXPECT_EQ(dialog->FindDuplicateTitle(), 2);
    bool stayedOpen = false;
    wxArrayInt selected;
    const int result = Run(*dialog, [&](DlgContents& d) {
        d.GetGrid()->SelectRow(0);
        Click(d, Ok);
        // OK is refused on the repeated title, so the loop is still running and row 2 has replaced
        // the selection of row 0.
        stayedOpen = d.IsModal();
        selected = d.GetGrid()->GetSelectedRows();
        // The close box still ends it as OK.
        d.Close();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{RepeatMessage});
    EXPECT_EQ(selected, wxArrayInt(1, 2));
    // This OK comes from the Close call, not from the refused OK click.
    EXPECT_EQ(result, wxID_OK);
}

TEST_F(DlgContentsTest, ARefusedRepeatedTitleFarDownIsScrolledIntoView)
{
    // A long table as a book brings it, its own titles repeated near the end.
    std::vector<TocEntry> entries;
    // Sixty level-1 rows, "Chapter 1" to "Chapter 60" linked to ch01.xhtml to ch60.xhtml.
    for (int i = 1; i <= 60; ++i) {
        const wxString name = wxString::Format("ch%02d.xhtml", i);
        entries.push_back({wxString::Format("Chapter %d", i), name, "1", "Text/" + name});
    }
    // Index 56 is "Chapter 57", so rows 56 and 57 now share a title and row 57 is the repeat OK
    // must point at.
    entries[57].title = entries[56].title;
    DialogPtr<DlgContents> dialog = Make(entries);
    bool hiddenBefore = false;
    bool shownAfter = false;
    wxArrayInt selected;
    Run(*dialog, [&](DlgContents& d) {
        wxGrid* grid = d.GetGrid();
        grid->SelectRow(0);
        // Scrolling to the top and yielding lets the grid lay out, so IsVisible reports row 57 as
        // off screen before OK.
        grid->MakeCellVisible(0, 1);
        wxTheApp->Yield(true);
        hiddenBefore = !grid->IsVisible(57, 1);
        Click(d, Ok);
        wxTheApp->Yield(true);
        shownAfter = grid->IsVisible(57, 1);
        selected = grid->GetSelectedRows();
    });
    // If the dialog were tall enough to show row 57 at once, the scroll check would prove nothing,
    // so the test stops here.
    ASSERT_TRUE(hiddenBefore) << "the dialog shows every row: the case is not tested";
    EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{RepeatMessage});
    EXPECT_EQ(selected, wxArrayInt(1, 57));
    EXPECT_TRUE(shownAfter);
}

TEST_F(DlgContentsTest, ATitleStillBeingTypedCountsForEveryButtonAndForOk)
{
    // Typed, then OK without pressing Enter first.
    {
        DialogPtr<DlgContents> dialog = Make(ThreeRows());
        const int result = Run(*dialog, [&](DlgContents& d) {
            // The title is left in the cell editor without being committed, the state of a user
            // who has not pressed Enter.
            TestSupport::TypeIntoGridCell(*d.GetGrid(), 2, 1, wxString::FromUTF8("Deuxième partie"));
            Click(d, Ok);
        });
        ASSERT_EQ(result, wxID_OK);
        std::vector<TocEntry> entries;
        dialog->GetEntries(entries);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[2].title, wxString::FromUTF8("Deuxième partie"));
        // A typed title alone counts as a change once OK has taken it.
        EXPECT_TRUE(dialog->HasChanges());
    }
    // Typed into a row, then a button that moves the rows under the editor.
    {
        DialogPtr<DlgContents> dialog = Make(ThreeRows());
        std::vector<std::string> after;
        Run(*dialog, [&](DlgContents& d) {
            TestSupport::TypeIntoGridCell(*d.GetGrid(), 2, 1, "Typed");
            d.GetGrid()->SelectRow(1);
            // Row 2 moves up to index 1 when row 1 goes; the typed title must stay with its own
            // row, giving "1|Typed|Section0002.xhtml".
            Click(d, Delete);
            after = Rows(d);
        });
        EXPECT_EQ(after, (std::vector<std::string>{"1|One|Section0001.xhtml", "1|Typed|Section0002.xhtml"}));
    }
    // Typed the same title as another row: OK refuses it.
    {
        DialogPtr<DlgContents> dialog = Make(ThreeRows());
        bool stayedOpen = false;
        Run(*dialog, [&](DlgContents& d) {
            // "One" is row 0's title, so the uncommitted edit must be seen by OK's repeat check.
            TestSupport::TypeIntoGridCell(*d.GetGrid(), 2, 1, "One");
            Click(d, Ok);
            stayedOpen = d.IsModal();
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{RepeatMessage});
    }
}

TEST_F(DlgContentsTest, RowsNobodyRelinkedKeepTheirSrcAndNewLinksAreEncoded)
{
    // Under the C locale a narrow copy of a row would lose every accent.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // The extra file name holds an accent, spaces and an ampersand, and becomes the fourth name
    // the editor lists.
    const wxString accented = wxString::FromUTF8("Chapitre é & 1.xhtml");
    m_files.Add(accented);
    // The first link uses a lowercase folder and a fragment; the second is percent-encoded, and
    // the grid shows it decoded.
    const std::vector<TocEntry> read = {
        {wxString::FromUTF8("Élan"), "text/ch001.xhtml#premier", "1", "text/ch001.xhtml#premier"},
        {"Encoded", "Caf%C3%A9.xhtml", "1", "Text/Caf%C3%A9.xhtml"}};
    DialogPtr<DlgContents> dialog = Make(read);
    // Loading entries alone does not count as a change.
    EXPECT_FALSE(dialog->HasChanges());
    EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{"1|\xC3\x89lan|text/ch001.xhtml#premier",
                                                        "1|Encoded|Caf\xC3\xA9.xhtml"}));
    const int result = Run(*dialog, [&](DlgContents& d) {
        d.GetGrid()->SelectRow(1);
        // The accented file is added below row 1, becoming row 2.
        m_driver.Queue(Answer(accented));
        Click(d, AddBelow);
        // The decoded name is what the duplicate check compares.
        m_driver.Queue(Answer(wxString::FromUTF8("Café.xhtml"), "Another title"));
        Click(d, AddBelow);
        Click(d, Ok);
    });
    // The locale is restored before the ASSERT below, which would otherwise return early and leave
    // the C locale set for later tests.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{DuplicateMessage});
    std::vector<TocEntry> entries;
    dialog->GetEntries(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, wxString::FromUTF8("Élan"));
    EXPECT_EQ(entries[0].src, "text/ch001.xhtml#premier");
    // Rows nobody relinked hand back their src exactly as read, encoding and folder case included.
    EXPECT_EQ(entries[1].src, "Text/Caf%C3%A9.xhtml");
    // The title is derived from the picked name less its extension.
    EXPECT_EQ(entries[2].title, wxString::FromUTF8("Chapitre é & 1"));
    EXPECT_EQ(entries[2].src, "");
    // A new row has no src; its link is "Text/" plus the name, with spaces as %20 and the accented
    // letter as its UTF-8 percent escape, while the ampersand stays as it is.
    EXPECT_EQ(entries[2].link, "Text/Chapitre%20%C3%A9%20&%201.xhtml");
    // The grid keeps showing the plain, unencoded name.
    EXPECT_EQ(dialog->GetGrid()->GetCellValue(2, 2), accented);
    EXPECT_TRUE(dialog->HasChanges());
}

TEST_F(DlgContentsTest, EntryEditorFillsTitleAndLinkFromThePickedName)
{
    // The caption passed is replaced by the dialog's fixed one, checked below.
    DialogPtr<DlgContentsEdit> edit(new DlgContentsEdit(m_frame, "unused", -1, "", wxDefaultPosition,
                                                        wxDefaultSize, OpenerStyle));
    EXPECT_EQ(edit->GetTitle(), "Add Table of Content Entry");
    wxArrayString names;
    for (const char* name : {"Section0003.xhtml", "README"}) {
        names.Add(name);
    }
    edit->SetFileNames(names);
    auto* list = wxDynamicCast(edit->FindWindow(0), wxListBox);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetStrings(), names);
    Pick(list, wxEVT_LISTBOX, 0);
    // A pick sets the link to the name and the title to the name without its extension.
    EXPECT_EQ(edit->GetEntryTitle(), "Section0003");
    EXPECT_EQ(edit->GetLinkTo(), "Section0003.xhtml");
    wxDynamicCast(edit->FindWindow(2), wxTextCtrl)->ChangeValue("Typed");
    EXPECT_EQ(edit->GetEntryTitle(), "Typed");
    Pick(list, wxEVT_LISTBOX, 1);
    // A name with no extension gives an empty title, and the pick overwrites the typed one.
    EXPECT_EQ(edit->GetEntryTitle(), "");
    EXPECT_EQ(edit->GetLinkTo(), "README");
    // Indices the list reports outside its items pick nothing.
    for (int index : {-1, 7}) {
        // Events are built by hand because Pick only sends valid indices; the list reports -1 and
        // 7 here, one below and one past its two items.
        wxCommandEvent event(wxEVT_LISTBOX, 0);
        event.SetEventObject(list);
        event.SetInt(index);
        list->ProcessWindowEvent(event);
    }
    EXPECT_EQ(edit->GetLinkTo(), "README");
    // A double click picks and ends the dialog as OK.
    const int result = TestSupport::ShowModalDriven(*edit, [](wxDialog& d) {
        auto* files = wxDynamicCast(d.FindWindow(0), wxListBox);
        Pick(files, wxEVT_LISTBOX, 0);
        Pick(files, wxEVT_LISTBOX_DCLICK, 0);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(edit->GetLinkTo(), "Section0003.xhtml");
}

TEST_F(DlgContentsTest, Screenshot)
{
    DialogPtr<DlgContents> dialog = Make(ThreeRows());
    // The shot is taken inside the modal loop, where the dialog is laid out and shown; Run then
    // cancels it.
    Run(*dialog, [](DlgContents& d) { TestSupport::SaveWindowShot(d, "dlg-contents.png"); });
}
