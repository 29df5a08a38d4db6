#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxListBox;
class wxTextCtrl;

/// Lets the user pick a font face from the faces installed on the system.
/// The value changes only by a pick in the list; the close box counts as OK.
class DlgFontName : public wxDialog
{
public:
    /// Builds the dialog at once; `currentFace` is the value until the user picks another.
    DlgFontName(wxWindow* parent, const wxString& currentFace, wxWindowID id = wxID_ANY,
                const wxString& title = "Font", const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgFontName() override;

    /// Creates the window (caption always "Font") and its controls; false,
    /// with no controls, when the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// The picked face, or the current face when nothing was picked.
    wxString GetValue() const { return m_value; }
    /// Whether the user picked a face in the list.
    bool HasPickedFace() const { return m_picked; }

    /// The installed faces that the list offers, sorted.
    static wxArrayString GetFaceNames();
    /// The faces without any name holding "@" (vertical-writing variants),
    /// sorted ascending, letter case significant.
    static wxArrayString SortedFaceNames(const wxArrayString& faces);

private:
    void CreateControls();
    void InitSelection();
    static bool SelectFace(const wxString& name, wxListBox* list);
    void OnFaceSelected(wxCommandEvent& event);

    wxString m_value;
    bool m_picked = false;
    wxListBox* m_faceList = nullptr;
    wxTextCtrl* m_faceField = nullptr;

    wxDECLARE_CLASS(DlgFontName);
    wxDECLARE_EVENT_TABLE();
};
