/*
 * Checks the font face and font size dialogs and the OK-ending rules of DialogFrame. The fixture
 * reads the installed faces through DlgFontName::GetFaceNames and needs at least two of them, so
 * every face expectation is built from the real system list. Each dialog runs through
 * ShowModalDriven with a step that picks in its list or combo box, then ends it by OK, close box
 * or Cancel, and the value handed back is compared. The last test looks up the row DialogFrame
 * keeps for the SelectFiles class and shows that EndModalOk ends only a running modal loop.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "Dialogs/DialogFrame.h"
#include "Dialogs/DlgFontName.h"
#include "Dialogs/DlgFontSize.h"
#include "Dialogs/SelectFiles.h"
#include "support/DialogDriver.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::Click;
using TestSupport::DialogPtr;
using TestSupport::End;
using TestSupport::Ending;
using TestSupport::Pick;
using TestSupport::ShowModalDriven;

// Both dialogs use window id 0 for their main control; wxDynamicCast gives null when the control
// has another type, which the tests assert against.
wxListBox* FaceList(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(0), wxListBox); }
wxTextCtrl* FaceField(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(1), wxTextCtrl); }
wxComboBox* SizeBox(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(0), wxComboBox); }

// Every dialog here is created with the default dialog frame plus a resize border.
const long OpenerStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// A dialog whose row ends it on an activated item of its list 0.
const wchar_t* const ListActivatedClass = L"SelectFiles";

// The dialog of that class, made by its own create step on the frame's.
DialogPtr<wxDialog> MakeListActivatedDialog(wxWindow* parent)
{
    return DialogPtr<wxDialog>(new SelectFiles(parent, wxID_ANY, "", wxDefaultPosition, wxSize(200, 150), OpenerStyle));
}

// The event carries the given list id but the dialog as its object, and it goes through the
// dialog's handlers, so the id alone decides which list the dialog thinks was activated.
void ActivateListItem(wxDialog& dialog, wxWindowID listId)
{
    wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, listId);
    activation.SetEventObject(&dialog);
    dialog.ProcessWindowEvent(activation);
}

class FontDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        // This is the same filtered and sorted list the face dialog shows, as one test checks.
        m_faces = DlgFontName::GetFaceNames();
        // A fatal failure in SetUp skips the test body, so no face test runs with fewer than two
        // faces.
        ASSERT_GE(m_faces.size(), 2u) << "the tests need two installed font faces";
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    DialogPtr<DlgFontName> MakeFontName(const wxString& current)
    {
        return DialogPtr<DlgFontName>(
            new DlgFontName(m_frame, current, -1, "Font", wxDefaultPosition, wxDefaultSize, OpenerStyle));
    }
    DialogPtr<DlgFontSize> MakeFontSize(const wxString& current)
    {
        return DialogPtr<DlgFontSize>(
            new DlgFontSize(m_frame, current, -1, "", wxDefaultPosition, wxDefaultSize, OpenerStyle));
    }

    wxFrame* m_frame = nullptr;
    wxArrayString m_faces;
};

} // namespace

TEST(DlgFontNameFaces, NamesWithAtAreDroppedAndTheRestSortedCaseSensitively)
{
    wxArrayString faces;
    // "@MS Mincho" and "Sans@Vertical" are dropped because they hold '@' anywhere; the rest sort
    // by character code, so uppercase comes before lowercase: A, B, a, b.
    for (const char* face : {"b", "@MS Mincho", "A", "Sans@Vertical", "a", "B"}) {
        faces.Add(face);
    }
    wxArrayString sorted = DlgFontName::SortedFaceNames(faces);
    wxArrayString expected;
    for (const char* face : {"A", "B", "a", "b"}) {
        expected.Add(face);
    }
    EXPECT_EQ(sorted, expected);
}

TEST_F(FontDialogs, CaptionsAreFixedWhateverTheOpenerPasses)
{
    DialogPtr<DlgFontName> name(
        new DlgFontName(m_frame, "", -1, "Another Title", wxDefaultPosition, wxDefaultSize, OpenerStyle));
    EXPECT_EQ(name->GetTitle(), "Font");
    DialogPtr<DlgFontSize> size = MakeFontSize("9");
    EXPECT_EQ(size->GetTitle(), "Font Size");
}

TEST_F(FontDialogs, FaceListShowsTheInstalledFacesWithoutAtNames)
{
    DialogPtr<DlgFontName> dialog = MakeFontName("");
    wxListBox* list = FaceList(*dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetStrings(), m_faces);
    for (const wxString& face : list->GetStrings()) {
        EXPECT_FALSE(face.Contains("@")) << face;
    }
}

TEST_F(FontDialogs, CurrentFaceIsSelectedOnlyWhenInstalledExactlyAndOkKeepsIt)
{
    wxString first = m_faces[0];
    // The first face in whichever case differs from its own spelling; the ASSERT confirms no
    // installed face has that spelling, so the case really tests exact matching.
    wxString otherCase = first.Upper() != first ? first.Upper() : first.Lower();
    ASSERT_EQ(m_faces.Index(otherCase), wxNOT_FOUND);
    struct Case {
        wxString current;
        int selection;
        wxString field;
    };
    // Only an exact installed name selects a row and fills the field; an empty, unknown or
    // differently cased name selects nothing.
    const Case cases[] = {
        {"", wxNOT_FOUND, ""},
        {"No Such Face Installed", wxNOT_FOUND, ""},
        {otherCase, wxNOT_FOUND, ""},
        {first, 0, first},
        {m_faces.Last(), static_cast<int>(m_faces.size()) - 1, m_faces.Last()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        DialogPtr<DlgFontName> dialog = MakeFontName(c.current);
        EXPECT_EQ(FaceList(*dialog)->GetSelection(), c.selection);
        EXPECT_EQ(FaceField(*dialog)->GetValue(), c.field);
        EXPECT_EQ(ShowModalDriven(*dialog, [](wxDialog& d) { End(d, Ending::Ok); }), wxID_OK);
        // OK without a pick hands back the opening value unchanged, even one that is not
        // installed.
        EXPECT_EQ(dialog->GetValue(), c.current);
    }
}

TEST_F(FontDialogs, PickedFaceIsReturnedByOkAndByTheCloseBox)
{
    struct Case {
        Ending ending;
        int result;
    };
    const Case cases[] = {{Ending::Ok, wxID_OK}, {Ending::CloseBox, wxID_OK}, {Ending::Cancel, wxID_CANCEL}};
    // The last face, which differs from the opening face m_faces[0].
    int picked = static_cast<int>(m_faces.size()) - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        DialogPtr<DlgFontName> dialog = MakeFontName(m_faces[0]);
        wxString fieldAfterPick;
        int result = ShowModalDriven(*dialog, [&](wxDialog& d) {
            Pick(FaceList(d), wxEVT_LISTBOX, picked);
            fieldAfterPick = FaceField(d)->GetValue();
            End(d, c.ending);
        });
        // The close box counts as OK here; only Cancel gives wxID_CANCEL, and then the value is
        // not checked.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(fieldAfterPick, m_faces[picked]);
        if (result == wxID_OK) {
            EXPECT_EQ(dialog->GetValue(), m_faces[picked]);
        }
    }
}

TEST_F(FontDialogs, ClearedSelectionPicksNothing)
{
    DialogPtr<DlgFontName> name = MakeFontName(m_faces[1]);
    int result = ShowModalDriven(*name, [](wxDialog& d) {
        // Index -1 is the cleared selection; value and field keep the opening face.
        Pick(FaceList(d), wxEVT_LISTBOX, -1);
        End(d, Ending::Ok);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(name->GetValue(), m_faces[1]);
    EXPECT_EQ(FaceField(*name)->GetValue(), m_faces[1]);

    DialogPtr<DlgFontSize> size = MakeFontSize("7");
    result = ShowModalDriven(*size, [](wxDialog& d) {
        // The same holds for the size box: "7" stays the value.
        Pick(SizeBox(d), wxEVT_COMBOBOX, -1);
        End(d, Ending::Ok);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(size->GetValue(), "7");
}

TEST_F(FontDialogs, SizeBoxOffersFiveToFourteenAndShowsTheCurrentSizeOrFive)
{
    struct Case {
        wxString current;
        wxString shown;
    };
    // Sizes outside the offered range or not a plain number, such as "3", "" or "12pt", show "5";
    // OK without a pick still hands back the opening text.
    const Case cases[] = {{"9", "9"}, {"14", "14"}, {"3", "5"}, {"", "5"}, {"12pt", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        DialogPtr<DlgFontSize> dialog = MakeFontSize(c.current);
        wxComboBox* box = SizeBox(*dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetStrings(), DlgFontSize::GetSizeList());
        EXPECT_EQ(box->GetValue(), c.shown);
        EXPECT_EQ(ShowModalDriven(*dialog, [](wxDialog& d) { End(d, Ending::Ok); }), wxID_OK);
        EXPECT_EQ(dialog->GetValue(), c.current);
    }
    wxArrayString sizes = DlgFontSize::GetSizeList();
    // Ten sizes running from 5 to 14.
    ASSERT_EQ(sizes.size(), 10u);
    EXPECT_EQ(sizes.front(), "5");
    EXPECT_EQ(sizes.back(), "14");
}

TEST_F(FontDialogs, PickedSizeIsReturnedByOkAndByTheCloseBox)
{
    struct Case {
        Ending ending;
        int result;
    };
    const Case cases[] = {{Ending::Ok, wxID_OK}, {Ending::CloseBox, wxID_OK}, {Ending::Cancel, wxID_CANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        DialogPtr<DlgFontSize> dialog = MakeFontSize("3");
        int result = ShowModalDriven(*dialog, [&](wxDialog& d) {
            // Index 6 of the list starting at 5 is "11"; the opening "3" is not in the list at
            // all.
            Pick(SizeBox(d), wxEVT_COMBOBOX, 6);
            End(d, c.ending);
        });
        EXPECT_EQ(result, c.result);
        if (result == wxID_OK) {
            EXPECT_EQ(dialog->GetValue(), "11");
        }
    }
}

TEST_F(FontDialogs, EndModalOkEndsOnlyARunningModalLoopAndAClosedModelessDialogEndsNoOtherLoop)
{
    // A dialog whose row says so ends its loop with OK on an activated item of
    // list 0, and only of that list.
    const DialogFrame::Row* row = DialogFrame::FindRow(ListActivatedClass);
    // The row's okTriggers is a bit set, and the activated-item bit must be among its bits.
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->okTriggers & DialogFrame::OkOnListItemActivated);
    DialogPtr<wxDialog> listDialog = MakeListActivatedDialog(m_frame);
    ASSERT_EQ(listDialog->GetClassInfo()->GetClassName(), wxString(ListActivatedClass));
    bool endedByOtherList = true;
    int listResult = ShowModalDriven(*listDialog, [&](wxDialog& d) {
        // Activating list 1 must not end the loop; only list 0 then ends it with OK.
        ActivateListItem(d, 1);
        endedByOtherList = !d.IsModal();
        ActivateListItem(d, 0);
    });
    EXPECT_FALSE(endedByOtherList);
    EXPECT_EQ(listResult, wxID_OK);

    DialogPtr<DlgFontSize> modal = MakeFontSize("9");
    DialogPtr<DlgFontName> modeless = MakeFontName(m_faces[0]);
    bool modalStillRunning = false;
    bool modelessHidden = false;
    int result = ShowModalDriven(*modal, [&](wxDialog& d) {
        // A modeless face dialog is shown and closed inside the size dialog's modal loop; the
        // close must hide it and leave the size dialog's loop running.
        modeless->Show();
        modeless->Close();
        modelessHidden = !modeless->IsShown();
        modalStillRunning = d.IsModal();
        End(d, Ending::Cancel);
    });
    EXPECT_TRUE(modelessHidden);
    EXPECT_TRUE(modalStillRunning);
    EXPECT_EQ(result, wxID_CANCEL);
    // The modeless dialog was not ended as OK by being closed.
    EXPECT_NE(modeless->GetReturnCode(), wxID_OK);

    // Called directly, as a list activation would, it leaves the dialog open.
    modeless->Show();
    wxCommandEvent activation(wxEVT_LISTBOX_DCLICK, 0);
    // On a dialog that is shown but not modal, EndModalOk leaves it open and skips the event so
    // other handlers still get it.
    DialogFrame::EndModalOk(*modeless, activation);
    EXPECT_TRUE(modeless->IsShown());
    EXPECT_TRUE(activation.GetSkipped());
}
