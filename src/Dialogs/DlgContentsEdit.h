#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxListBox;
class wxTextCtrl;

/// Makes one new table-of-contents entry: a title and the chapter file it
/// links to, picked from the book's chapter names or typed. The close box
/// and a double click on a name count as OK; the opener drops an entry
/// without a link.
class DlgContentsEdit : public wxDialog
{
public:
    /// Builds the dialog at once; `entryTitle` and `title` are not used (the
    /// caption is always "Add Table of Content Entry").
    DlgContentsEdit(wxWindow* parent, const wxString& entryTitle = wxEmptyString, wxWindowID id = wxID_ANY,
                    const wxString& title = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgContentsEdit() override;

    /// Creates the window and its controls; false, with no controls, when
    /// the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// Stores the entry title; the caption stays as it is.
    void SetTitle(const wxString& title) override;

    /// Keeps the names and lists them, in order.
    void SetFileNames(const wxArrayString& names);
    /// The names given.
    wxArrayString GetFileNames() const { return m_fileNames; }
    /// The title field's text.
    wxString GetEntryTitle();
    /// The link field's text: a listed name or whatever was typed.
    wxString GetLinkTo();

    /// The title a chapter file gets: its name before the last "."; empty
    /// for a name without ".".
    static wxString TitleForFileName(const wxString& name);

private:
    void CreateControls();
    void OnFileSelected(wxCommandEvent& event);

    wxArrayString m_fileNames;
    wxString m_entryTitle;
    wxString m_link;
    wxListBox* m_fileList = nullptr;
    wxTextCtrl* m_titleField = nullptr;
    wxTextCtrl* m_linkField = nullptr;

    wxDECLARE_CLASS(DlgContentsEdit);
    wxDECLARE_EVENT_TABLE();
};
