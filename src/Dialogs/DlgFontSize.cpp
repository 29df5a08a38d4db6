/*
 * Offers font sizes 5 to 14 in a read-only drop-down and records the size the user picks. The
 * constructor stores the current size as text and builds the window. CreateControls fills the box
 * from GetSizeList, and InitSelection then sets only what the box shows. OnSizeSelected, reached
 * through the box's selection event, is the only place the value changes after construction.
 */
#include "Dialogs/DlgFontSize.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialogs/DialogFrame.h"

namespace {
const wxWindowID SizeBoxId = 0;
const int SmallestSize = 5;
// Both ends are included, so the box offers ten sizes, "5" through "14".
const int LargestSize = 14;
} // namespace

wxIMPLEMENT_CLASS(DlgFontSize, wxDialog);

wxBEGIN_EVENT_TABLE(DlgFontSize, wxDialog)
    EVT_COMBOBOX(SizeBoxId, DlgFontSize::OnSizeSelected)
wxEND_EVENT_TABLE()

DlgFontSize::DlgFontSize(wxWindow* parent, const wxString& currentSize, wxWindowID id,
                         const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : m_value(currentSize)
{
    Create(parent, id, title, pos, size, style);
}

DlgFontSize::~DlgFontSize() = default;

bool DlgFontSize::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgFontSize::CreateControls()
{
    // No row or column is made growable, so enlarging the dialog leaves the size row and the
    // buttons at their natural size.
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);

    auto* sizeRow = new wxFlexGridSizer(1, 2, 0, 0);
    sizeRow->AddGrowableCol(1);
    sizeRow->AddGrowableRow(0);
    sizeRow->Add(new wxStaticText(this, wxID_ANY, "Font Size :"), 1, wxEXPAND | wxALL, 5);
    m_sizeBox = new wxComboBox(this, SizeBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               GetSizeList(), wxCB_READONLY);
    sizeRow->Add(m_sizeBox, 1, wxEXPAND | wxALL, 5);
    top->Add(sizeRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
    InitSelection();
}

wxArrayString DlgFontSize::GetSizeList()
{
    wxArrayString sizes;
    for (int size = SmallestSize; size <= LargestSize; ++size) {
        // Plain decimal text with no unit, so a current size such as "12pt" or "12.0" never
        // matches an entry.
        sizes.Add(wxString::Format("%d", size));
    }
    return sizes;
}

void DlgFontSize::InitSelection()
{
    // The box always shows a size, even when the current one is not offered;
    // the value stays the current size until the user picks.
    if (m_sizeBox->GetCount() > 0) {
        // Index 0 is "5", and it stays shown when the current size matches no entry. Example: with
        // a current size of "16" the box shows "5" while GetValue still returns "16".
        m_sizeBox->SetSelection(0);
    }
    SelectSize(m_value);
}

bool DlgFontSize::SelectSize(const wxString& size)
{
    if (size.empty()) {
        return false;
    }
    for (unsigned i = 0; i < m_sizeBox->GetCount(); ++i) {
        // Exact string comparison: a current size of "12" matches index 7 and is shown; " 12"
        // matches nothing.
        if (m_sizeBox->GetString(i) == size) {
            m_sizeBox->SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void DlgFontSize::OnSizeSelected(wxCommandEvent& event)
{
    int index = event.GetInt();
    // The index is taken from the event; anything outside the box's entries is ignored and the
    // value kept.
    if (index < 0 || static_cast<unsigned>(index) >= m_sizeBox->GetCount()) {
        return;
    }
    m_value = m_sizeBox->GetString(static_cast<unsigned>(index));
}
