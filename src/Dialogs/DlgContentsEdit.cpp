/*
 * Builds and runs the add-entry dialog: a title field, the chapter-file list and a link field,
 * above OK and Cancel. SetFileNames fills the list after construction, and picking a name fills
 * both fields, which stay editable. GetEntryTitle and GetLinkTo read the fields' current text, so
 * typing after a pick wins.
 */
#include "Dialogs/DlgContentsEdit.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialogs/DialogFrame.h"

namespace {

// DialogFrame ties its list-box double-click OK event to identifier 0, so the file list keeps it.
const wxWindowID FileListId = 0;
const wxWindowID LinkFieldId = 1;
const wxWindowID TitleFieldId = 2;

// A labelled field: the label, then the field taking the width left.
wxFlexGridSizer* FieldRow(wxWindow* parent, const wxString& label, wxTextCtrl* field)
{
    auto* row = new wxFlexGridSizer(1, 2, 0, 0);
    row->AddGrowableCol(1);
    row->AddGrowableRow(0);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxEXPAND | wxALL, 8);
    row->Add(field, 1, wxEXPAND | wxALL, 5);
    return row;
}

} // namespace

wxIMPLEMENT_CLASS(DlgContentsEdit, wxDialog);

wxBEGIN_EVENT_TABLE(DlgContentsEdit, wxDialog)
    EVT_LISTBOX(FileListId, DlgContentsEdit::OnFileSelected)
wxEND_EVENT_TABLE()

DlgContentsEdit::DlgContentsEdit(wxWindow* parent, const wxString&, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

DlgContentsEdit::~DlgContentsEdit()
{
    if (m_titleField) {
        m_entryTitle = m_titleField->GetValue();
    }
}

bool DlgContentsEdit::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgContentsEdit::CreateControls()
{
    auto* top = new wxFlexGridSizer(4, 1, 0, 0);
    top->AddGrowableCol(0);
    // Row 1 is the file list, which takes all extra height; the two field rows and the buttons
    // keep theirs.
    top->AddGrowableRow(1);

    m_titleField = new wxTextCtrl(this, TitleFieldId, wxEmptyString);
    top->Add(FieldRow(this, "Title:", m_titleField), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    m_fileList = new wxListBox(this, FileListId, wxDefaultPosition, wxSize(300, 300), 0, nullptr, wxLB_SINGLE);
    top->Add(m_fileList, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);

    m_linkField = new wxTextCtrl(this, LinkFieldId, wxEmptyString);
    m_linkField->DiscardEdits();
    top->Add(FieldRow(this, "Link to:", m_linkField), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

void DlgContentsEdit::SetTitle(const wxString& title)
{
    // Stores the entry title only and leaves the window caption untouched, so OnFileSelected can
    // call it.
    m_entryTitle = title;
}

void DlgContentsEdit::SetFileNames(const wxArrayString& names)
{
    // m_fileNames is replaced but the list box is appended to, so a second call lists the new
    // names after the old ones. CreateControls must already have run.
    m_fileNames = names;
    for (const wxString& name : names) {
        m_fileList->Append(name);
    }
}

wxString DlgContentsEdit::GetEntryTitle()
{
    m_entryTitle = m_titleField->GetValue();
    return m_entryTitle;
}

wxString DlgContentsEdit::GetLinkTo()
{
    m_link = m_linkField->GetValue();
    return m_link;
}

wxString DlgContentsEdit::TitleForFileName(const wxString& name)
{
    // Cuts at the last ".": "part.one.xhtml" gives "part.one", while "README" and ".xhtml" both
    // give an empty title.
    return name.Contains(".") ? name.BeforeLast('.') : wxString();
}

void DlgContentsEdit::OnFileSelected(wxCommandEvent& event)
{
    // The list reports a cleared selection as index -1; that picks nothing.
    const int index = event.GetInt();
    if (index < 0 || static_cast<unsigned>(index) >= m_fileList->GetCount()) {
        return;
    }
    const wxString name = m_fileList->GetString(static_cast<unsigned>(index));
    // ChangeValue sets the text without a text-changed event. A pick overwrites any typed title:
    // "Chapter1.xhtml" sets the link to that name and the title to "Chapter1".
    m_linkField->ChangeValue(name);
    const wxString title = TitleForFileName(name);
    m_titleField->ChangeValue(title);
    SetTitle(title);
    m_link = name;
}
