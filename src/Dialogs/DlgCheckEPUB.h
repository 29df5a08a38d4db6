#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxButton;
class wxGrid;

/// Lists the findings of the book check, one grid row each: the file the
/// finding concerns and its message. It only displays; nothing is read back.
class DlgCheckEPUB : public wxDialog
{
public:
    /// Builds the dialog at once; the caption is the opener's title.
    DlgCheckEPUB(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "CheckEPUB",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgCheckEPUB() override;

    /// Creates the window and its controls; false, with no controls, when
    /// the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// Appends one row per finding ("path|message"), split at the first "|";
    /// a finding without "|" gives an empty row in its place.
    void AddResults(const wxArrayString& results);

    /// The results grid, columns "File", "Line" (never filled) and "Message".
    wxGrid* GetGrid() const { return m_grid; }

private:
    void CreateControls();

    wxGrid* m_grid = nullptr;
    wxButton* m_okButton = nullptr;

    wxDECLARE_CLASS(DlgCheckEPUB);
    wxDECLARE_EVENT_TABLE();
};
