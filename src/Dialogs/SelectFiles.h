#pragma once

#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "Dialogs/BookFilePreview.h"

class PvoWebView;
class Resource;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

/// The picker of the Insert Image command: lists the book's images with a
/// preview of the selected one, lets the user add image files from disk to
/// the list ("Other Files..."), and hands back the paths of every listed
/// file and the names of the selected rows.
class SelectFiles : public wxDialog
{
public:
    /// Builds the dialog at once; the caption is the opener's title.
    SelectFiles(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~SelectFiles() override;

    /// Creates the window and its controls; false, with no controls, when the
    /// toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    /// Lists the resources (not owned) and selects, and previews, the row
    /// named `currentName`, or the first row when the name is empty.
    void SetFiles(const std::vector<Resource*>& resources, const wxString& currentName);

    /// The full path of every row, in list order: the book's files and the added ones.
    wxArrayString GetListedPaths() const;
    /// The names of the selected rows, in list order.
    wxArrayString GetSelectedNames() const;
    /// The full paths of the selected rows, in list order: unlike their
    /// names, they tell apart two files of one name from two folders.
    wxArrayString GetSelectedPaths() const;
    /// The names of all rows, in list order.
    wxArrayString GetListedNames() const;
    /// Always false: nothing in the dialog sets it.
    bool GetResultFlag() const { return m_resultFlag; }

    /// The name itself when the names hold it (letter case counts), else the empty text.
    static wxString FindListedName(const wxArrayString& names, const wxString& name);

    /// The type code that rows added from disk carry: an image.
    static const int AddedFileType = 6;   // Resource::ImageResourceType

private:
    using Row = BookFilePreview::Row;

    void CreateControls();
    void FillList();
    void SelectCurrentFile();
    void SelectLastItem();
    void AppendRow(const Row& row);
    void AppendFile(const wxString& path);
    void UpdateCountLine();
    const Row* RowOfItem(long item) const;

    void OnItemSelected(wxListEvent& event);
    void OnFilterText(wxCommandEvent& event);
    void OnOtherFiles(wxCommandEvent& event);

    std::vector<Resource*> m_resources;
    wxString m_currentName;
    bool m_resultFlag = false;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_infoLine = nullptr;
    wxStaticText* m_countLine = nullptr;
    PvoWebView* m_preview = nullptr;
    std::unique_ptr<BookFilePreview> m_previewOfRow;
    // The rows in list order; each list item's data is its index here.
    std::vector<Row> m_rows;

    wxDECLARE_CLASS(SelectFiles);
    wxDECLARE_EVENT_TABLE();
};
