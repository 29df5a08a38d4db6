#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "BookModel/Metadata.h"

class wxListCtrl;
class wxListEvent;
class wxStaticText;

/// Lets the user pick metadata kinds to add: the basic kinds or the relator
/// roles, listed by display name, with the description of the row last
/// selected shown below the list. Activating a row counts as OK.
class AddMetadata : public wxDialog
{
public:
    AddMetadata(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);
    ~AddMetadata() override;

    /// Creates the window and its controls; false, with no controls, when the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    /// The kinds to offer (code to display name and description); fills the list, sorted by name.
    void SetMetadataMap(const Metadata::CodeTable& kinds);
    /// The codes of the selected rows, in list order.
    wxArrayString GetSelectedEntries();

private:
    void CreateControls();
    void OnItemSelected(wxListEvent& event);

    Metadata::CodeTable m_kinds;
    wxArrayString m_selection;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_description = nullptr;

    wxDECLARE_CLASS(AddMetadata);
    wxDECLARE_EVENT_TABLE();
};
