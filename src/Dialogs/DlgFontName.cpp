/*
 * Shows the installed font faces in a sorted list under a text field and records the face the user
 * clicks. The constructor stores the current face and builds the window; CreateControls fills the
 * list and then preselects the current face. OnFaceSelected, reached only through the list's
 * selection event, is the one place where the value and the picked flag change. The text field
 * only mirrors the value: typing in it changes nothing that GetValue returns.
 */
#include "Dialogs/DlgFontName.h"

#include <wx/button.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialogs/DialogFrame.h"

namespace {
// The event table routes the list's selection events by this id; the field's id is routed nowhere
// in this file.
const wxWindowID FaceListId = 0;
const wxWindowID FaceFieldId = 1;
} // namespace

wxIMPLEMENT_CLASS(DlgFontName, wxDialog);

wxBEGIN_EVENT_TABLE(DlgFontName, wxDialog)
    EVT_LISTBOX(FaceListId, DlgFontName::OnFaceSelected)
wxEND_EVENT_TABLE()

DlgFontName::DlgFontName(wxWindow* parent, const wxString& currentFace, wxWindowID id,
                         const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : m_value(currentFace)
{
    Create(parent, id, title, pos, size, style);
}

DlgFontName::~DlgFontName() = default;

bool DlgFontName::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgFontName::CreateControls()
{
    auto* top = new wxFlexGridSizer(3, 1, 0, 0);
    top->AddGrowableCol(0);
    // Column 0 and row 1 grow, so resizing the dialog gives the extra room to the face list while
    // the field row and the buttons keep their height.
    top->AddGrowableRow(1);

    auto* faceRow = new wxFlexGridSizer(1, 2, 0, 0);
    // The text field, in column 1, takes the row's spare width; the label keeps its own.
    faceRow->AddGrowableCol(1);
    faceRow->AddGrowableRow(0);
    faceRow->Add(new wxStaticText(this, wxID_ANY, "Font:"), 1, wxEXPAND | wxALL, 5);
    m_faceField = new wxTextCtrl(this, FaceFieldId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    faceRow->Add(m_faceField, 1, wxEXPAND | wxALL, 5);
    top->Add(faceRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    m_faceList = new wxListBox(this, FaceListId, wxDefaultPosition, wxSize(300, 300), GetFaceNames(),
                               wxLB_SINGLE);
    top->Add(m_faceList, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);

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

wxArrayString DlgFontName::GetFaceNames()
{
    // Faces come in the system encoding, and false admits proportional and fixed-width faces
    // alike.
    return SortedFaceNames(wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false));
}

wxArrayString DlgFontName::SortedFaceNames(const wxArrayString& faces)
{
    wxArrayString kept;
    for (const wxString& face : faces) {
        // Example: {"b", "@X", "A"} keeps "b" and "A" and sorts them to {"A", "b"}; a name holding
        // "@" anywhere is dropped, not only at its start.
        if (!face.Contains("@")) {
            kept.Add(face);
        }
    }
    kept.Sort();
    return kept;
}

void DlgFontName::InitSelection()
{
    // The field shows the current face only when the list holds it exactly; an empty or
    // uninstalled face leaves the list unselected and the field blank, while m_value keeps that
    // face.
    if (m_faceList && SelectFace(m_value, m_faceList)) {
        m_faceField->ChangeValue(m_value);
    }
}

bool DlgFontName::SelectFace(const wxString& name, wxListBox* list)
{
    if (name.empty()) {
        return false;
    }
    // Exact, case-sensitive comparison; the first equal entry is selected and the search stops
    // there.
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        if (list->GetString(i) == name) {
            list->SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void DlgFontName::OnFaceSelected(wxCommandEvent& event)
{
    // The list reports a cleared selection as index -1; that picks nothing.
    int index = event.GetInt();
    if (index < 0 || static_cast<unsigned>(index) >= m_faceList->GetCount()) {
        return;
    }
    m_value = m_faceList->GetString(static_cast<unsigned>(index));
    m_picked = true;
    // ChangeValue, unlike SetValue, sends no text event, so mirroring the pick into the field
    // triggers nothing further.
    m_faceField->ChangeValue(m_value);
}
