#pragma once

#include <vector>
#include <wx/dialog.h>

#include "Dialogs/BookFilePreview.h"

class PvoWebView;
class Resource;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

/// Lets the user choose the book's cover among its images: a list of the
/// images, a preview of the selected one with its pixels and bytes, and the
/// chosen name with the image's full size handed back. OK needs a selected
/// row; a double click on a row counts as OK.
class DlgCoverPic : public wxDialog
{
public:
    /// The largest size an image is previewed at, each side capped alone.
    static const wxSize PreviewCaps;

    /// Builds the dialog at once; the caption is the opener's title.
    DlgCoverPic(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Add Cover",
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgCoverPic() override;

    /// Creates the window and its controls; false, with no controls, when
    /// the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// Lists the resources (not owned) and selects the row named
    /// `currentCover` (the first row when the name is empty), which shows its preview.
    void SetResources(const std::vector<Resource*>& resources, const wxString& currentCover);

    /// The full width in pixels of the image previewed last; 0 when none, or
    /// when the last row previewed does not decode.
    int GetImageWidth() const { return m_imageWidth; }
    /// The full height, on the same terms.
    int GetImageHeight() const { return m_imageHeight; }
    /// The label of the row selected last; after OK, one of the rows then
    /// selected (the last one clicked when it still is).
    wxString GetSelectedName() const { return m_selectedName; }

    /// The list, the info line and the preview, for a reader of what they show.
    wxListCtrl* GetList() const { return m_list; }
    wxStaticText* GetInfoLine() const { return m_infoLine; }
    PvoWebView* GetPreview() const { return m_previewView; }

private:
    void CreateControls();
    void FillList();
    void SelectCurrentCover();
    void OnItemSelected(wxListEvent& event);
    void OnOk(wxCommandEvent& event);
    /// Makes the result a row that is selected when the one selected last no longer is.
    void TakeSelectedRow();

    int m_imageWidth = 0;
    int m_imageHeight = 0;
    wxString m_selectedName;
    std::vector<Resource*> m_resources;
    wxString m_currentCover;
    std::vector<BookFilePreview::Row> m_rows;
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_infoLine = nullptr;
    PvoWebView* m_previewView = nullptr;
    BookFilePreview m_preview{nullptr, nullptr, PreviewCaps};

    wxDECLARE_CLASS(DlgCoverPic);
    wxDECLARE_EVENT_TABLE();
};
