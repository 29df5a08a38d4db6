/*
 * Gives the dialogs a shared frame driven by a table keyed on each dialog's runtime class name.
 * Create looks up the dialog's row, applies its extra style and caption, creates the window and
 * binds the row's OK triggers. Finish runs after the dialog has set its sizer; it fits the dialog
 * and centres it. A dialog class missing from the table asserts in debug builds, yet it is still
 * created, with the given title and no triggers.
 */
#include "Dialogs/DialogFrame.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace {

// The list whose activation ends a dialog always carries this identifier.
const wxWindowID OkListId = 0;

const long BlockEvents = wxWS_EX_BLOCK_EVENTS;
const long BlockEventsAndHelp = wxWS_EX_BLOCK_EVENTS | wxDIALOG_EX_CONTEXTHELP;

// Rows are matched on the wx class name, so a dialog whose registered class name differs from its
// entry gets no row; a null caption keeps the caller's title.
const DialogFrame::Row Rows[] = {
    {"DlgFontName", BlockEvents, "Font", DialogFrame::OkOnClose},
    {"DlgFontSize", BlockEvents, "Font Size", DialogFrame::OkOnClose},
    {"DlgCheckEPUB", BlockEvents, nullptr, DialogFrame::OkOnNothing},
    {"DlgContents", BlockEvents, "Edit Table of Contents", DialogFrame::OkOnClose},
    {"DlgContentsEdit", BlockEvents, "Add Table of Content Entry",
     DialogFrame::OkOnListBoxDoubleClick | DialogFrame::OkOnClose},
    {"MetaEditor", BlockEvents, nullptr, DialogFrame::OkOnNothing},
    {"AddMetadata", BlockEventsAndHelp, nullptr, DialogFrame::OkOnListItemActivated},
    {"DlgCoverPic", BlockEvents, nullptr, DialogFrame::OkOnListItemActivated},
    {"DlgShowImage", BlockEvents, nullptr, DialogFrame::OkOnNothing},
    {"SelectFiles", BlockEvents, nullptr, DialogFrame::OkOnListItemActivated},
    {"SelectHyperlink", BlockEventsAndHelp, nullptr, DialogFrame::OkOnListItemActivated},
};

void BindOkTriggers(wxDialog& dialog, unsigned triggers)
{
    auto endOk = [&dialog](wxEvent& event) { DialogFrame::EndModalOk(dialog, event); };
    if (triggers & DialogFrame::OkOnClose) {
        dialog.Bind(wxEVT_CLOSE_WINDOW, endOk);
    }
    if (triggers & DialogFrame::OkOnListBoxDoubleClick) {
        // List events propagate up to the dialog, so binding on the dialog with OkListId catches
        // them only from the control with that identifier.
        dialog.Bind(wxEVT_LISTBOX_DCLICK, endOk, OkListId);
    }
    if (triggers & DialogFrame::OkOnListItemActivated) {
        dialog.Bind(wxEVT_LIST_ITEM_ACTIVATED, endOk, OkListId);
    }
}

} // namespace

const DialogFrame::Row* DialogFrame::FindRow(const wxString& className)
{
    for (const Row& row : Rows) {
        if (className == row.className) {
            return &row;
        }
    }
    return nullptr;
}

bool DialogFrame::Create(wxDialog& dialog, wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style)
{
    const Row* row = FindRow(dialog.GetClassInfo()->GetClassName());
    wxASSERT_MSG(row, "dialog class missing from the dialog frame's table");
    // The extra style is set before wxDialog::Create because the context-help button is only added
    // when that style is present at creation.
    if (row) {
        dialog.SetExtraStyle(row->extraStyle);
    }
    wxString caption = row && row->caption ? wxString(row->caption) : title;
    if (!dialog.wxDialog::Create(parent, id, caption, pos, size, style, wxDialogNameStr)) {
        return false;
    }
    if (row) {
        BindOkTriggers(dialog, row->okTriggers);
    }
    return true;
}

void DialogFrame::Finish(wxDialog& dialog)
{
    if (wxSizer* sizer = dialog.GetSizer()) {
        sizer->Fit(&dialog);
        sizer->SetSizeHints(&dialog);
    }
    dialog.Centre(wxBOTH);
}

void DialogFrame::EndModalOk(wxDialog& dialog, wxEvent& event)
{
    // Ending a loop that is not running asserts in the toolkit and, for the
    // close event, would swallow the close: the window would stay up.
    if (!dialog.IsModal()) {
        event.Skip();
        return;
    }
    dialog.EndModal(wxID_OK);
}
