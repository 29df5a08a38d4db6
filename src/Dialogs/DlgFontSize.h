#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxComboBox;

/// Lets the user pick a font size from "5" to "14". The value changes only
/// by a pick in the box; the close box counts as OK.
class DlgFontSize : public wxDialog
{
public:
    /// Builds the dialog at once; `currentSize` is the value until the user picks another.
    DlgFontSize(wxWindow* parent, const wxString& currentSize, wxWindowID id = wxID_ANY,
                const wxString& title = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgFontSize() override;

    /// Creates the window (caption always "Font Size") and its controls;
    /// false, with no controls, when the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// The picked size, or the current size when nothing was picked, even
    /// when the current size is not one the box offers.
    wxString GetValue() const { return m_value; }

    /// The sizes the box offers: "5" to "14".
    static wxArrayString GetSizeList();

private:
    void CreateControls();
    void InitSelection();
    bool SelectSize(const wxString& size);
    void OnSizeSelected(wxCommandEvent& event);

    wxString m_value;
    wxComboBox* m_sizeBox = nullptr;

    wxDECLARE_CLASS(DlgFontSize);
    wxDECLARE_EVENT_TABLE();
};
