/*
 * Builds the metadata-picking dialog. DialogFrame supplies the window, its extra style and its OK
 * triggers, and then the controls are laid out in a one-column grid: the list, the description,
 * then the buttons. The list shows display names while the dialog works in codes. Names are mapped
 * back to codes through the Metadata singleton both when a row is selected and when the caller
 * reads the result, so SetMetadataMap must run before either.
 */
#include "Dialogs/AddMetadata.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialogs/DialogFrame.h"

namespace {
// Identifier 0 is the one DialogFrame binds its list-activation OK trigger to, so the list must
// keep it.
const wxWindowID ListId = 0;
const int DescriptionWrapWidth = 500;
} // namespace

wxIMPLEMENT_CLASS(AddMetadata, wxDialog);

wxBEGIN_EVENT_TABLE(AddMetadata, wxDialog)
    EVT_LIST_ITEM_SELECTED(ListId, AddMetadata::OnItemSelected)
wxEND_EVENT_TABLE()

AddMetadata::AddMetadata(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

AddMetadata::~AddMetadata() = default;

bool AddMetadata::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void AddMetadata::CreateControls()
{
    auto* top = new wxFlexGridSizer(3, 1, 0, 0);
    top->AddGrowableCol(0);
    // Only row 1, the description, takes extra height when the dialog is resized; column 0 lets
    // every row widen.
    top->AddGrowableRow(1);

    m_list = new wxListCtrl(this, ListId, wxDefaultPosition, wxSize(500, 400), wxLC_REPORT | wxBORDER_THEME);
    top->Add(m_list, 1, wxEXPAND | wxALL, 12);

    m_description = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(500, 100));
    top->Add(m_description, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 15);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

void AddMetadata::SetMetadataMap(const Metadata::CodeTable& kinds)
{
    m_list->InsertColumn(0, "General metadata properties", wxLIST_FORMAT_LEFT);
    // The single column takes the control's current width, which comes from the 500-pixel size
    // given at construction.
    m_list->SetColumnWidth(0, m_list->GetSize().GetWidth());
    m_kinds = kinds;
    const Metadata* metadata = Metadata::Instance();
    wxArrayString names;
    for (const auto& kind : m_kinds) {
        names.Add(metadata->GetNameForCode(kind.first));
    }
    // Rows are ordered by display name, not by code, so a row number says nothing about where its
    // kind sits in m_kinds.
    names.Sort();
    for (size_t row = 0; row < names.size(); ++row) {
        m_list->InsertItem(static_cast<long>(row), names[row]);
    }
}

void AddMetadata::OnItemSelected(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row < 0 || row >= m_list->GetItemCount()) {
        return;
    }
    const wxString code = Metadata::Instance()->GetCodeForName(m_list->GetItemText(row));
    const auto kind = m_kinds.find(code);
    // A kind without a description leaves the previous row's text in place.
    if (kind == m_kinds.end() || kind->second.second.empty()) {
        return;
    }
    m_description->SetLabel(kind->second.second);
    m_description->Wrap(DescriptionWrapWidth);
}

wxArrayString AddMetadata::GetSelectedEntries()
{
    m_selection.clear();
    const Metadata* metadata = Metadata::Instance();
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) {
            m_selection.Add(metadata->GetCodeForName(m_list->GetItemText(row)));
        }
    }
    return m_selection;
}
