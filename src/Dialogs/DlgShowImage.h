#pragma once

#include <wx/dialog.h>

class PvoWebView;
class wxStaticText;

/// Shows one image of the book: the picture within 390 by 350 pixels, a line
/// with its book path and a line with its pixels and bytes. Only OK; nothing
/// is read back.
class DlgShowImage : public wxDialog
{
public:
    /// The largest size the image is shown at, each side capped alone.
    static const wxSize PreviewCaps;

    /// Builds the dialog at once; the caption is the opener's title.
    DlgShowImage(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Show Image",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgShowImage() override;

    /// Creates the window and its controls; false, with no controls, when
    /// the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// Fills both lines and the preview from the image file; a file that does
    /// not decode leaves the lines at "File : " and "Information : " and the
    /// preview empty.
    void ShowImage(const wxString& path);

    /// The lines and the preview, for a reader of what they show.
    wxStaticText* GetFileLine() const { return m_fileLine; }
    wxStaticText* GetInfoLine() const { return m_infoLine; }
    PvoWebView* GetPreview() const { return m_preview; }

private:
    void CreateControls();

    wxStaticText* m_fileLine = nullptr;
    wxStaticText* m_infoLine = nullptr;
    PvoWebView* m_preview = nullptr;

    wxDECLARE_CLASS(DlgShowImage);
    wxDECLARE_EVENT_TABLE();
};
