#pragma once

#include <vector>
#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "BookModel/Book.h"
#include "BookModel/MetadataEntry.h"

class OPFResource;
class wxChoice;
class wxGrid;
class wxTextCtrl;

/// The book's Dublin Core metadata for editing: the title, the main author
/// with the file-as form of the name, the language, and one grid row for
/// every other record. OK writes every field and row back into the package
/// document and marks the book modified; Cancel changes nothing. Each field
/// and each row is one value, as each stored value gets a field or row of
/// its own.
class MetaEditor : public wxDialog
{
public:
    MetaEditor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    ~MetaEditor() override;

    /// Creates the window and its controls; false, with no controls, when the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    /// Reads the book's records into the fields and the grid. False, with the
    /// reason told to the user, when its package document cannot be read: the
    /// editor is then not to be shown.
    bool AttachBook(const BookPtr& book);

    /// Splits a field's text into the values it stands for: the whole text,
    /// or none for an empty text.
    static wxArrayString SplitMetadataValues(const wxString& text);

private:
    void CreateControls();
    void ClearFields();
    void FillFromRecords();
    /// Offers "English" and, when the book's code is another, that code too, selected.
    void SetLanguage(const wxString& code);
    void InsertRecordRow(const MetadataEntry& record);
    void AddRecordsByName(const wxArrayString& codes);
    /// Commits the value of a cell still being edited.
    void CommitCellEdit();
    /// Rebuilds the records from the fields and rows and writes them into the
    /// book; false, with the reason told and the book untouched, when the
    /// package document cannot be read.
    bool SaveToBook();
    void AppendValues(const wxString& code, const wxArrayString& values, const wxString& roleType,
                      const wxString& fileAs);
    void AppendRecord(const wxString& code, const wxString& value, const wxString& roleType,
                      const wxString& fileAs);
    void ChooseAndAdd(bool roles);

    void OnAddBasic(wxCommandEvent& event);
    void OnAddRole(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    OPFResource* m_opf = nullptr;
    std::vector<MetadataEntry> m_records;
    BookPtr m_book;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_author = nullptr;
    wxTextCtrl* m_fileAs = nullptr;
    wxChoice* m_language = nullptr;
    wxGrid* m_grid = nullptr;

    wxDECLARE_CLASS(MetaEditor);
    wxDECLARE_EVENT_TABLE();
};
