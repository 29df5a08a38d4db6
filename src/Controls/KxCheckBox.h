#pragma once

#include <memory>
#include <wx/bitmap.h>
#include <wx/control.h>

/// Sent (queued) by `KxCheckBox` when a click toggles it: the box's
/// identifier, `GetInt()` 1 when it is now checked, 0 when not.
wxDECLARE_EVENT(wxEVT_KX_CHECKBOX, wxCommandEvent);

#define EVT_KX_CHECKBOX(id, func) \
    wx__DECLARE_EVT1(wxEVT_KX_CHECKBOX, id, wxCommandEventHandler(func))

/// A check box drawn from two images for skinned windows: the checked or
/// unchecked image at the left, the label 6 pixels right of it, over a
/// background bitmap. A press and release inside toggles it. Without images
/// only the label is drawn; the box still toggles and reports.
class KxCheckBox : public wxControl
{
public:
    /// A box without a window; `Create` makes the window.
    KxCheckBox();
    /// Makes the box and its window at once.
    KxCheckBox(wxWindow* parent, wxWindowID id, const wxString& label,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);
    ~KxCheckBox() override;

    /// Makes the window, unchecked; false when it fails.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

    /// Takes over both images (either may be null) and repaints.
    void SetBitmaps(wxBitmap* unchecked, wxBitmap* checked);
    /// Draws this bitmap (a shared copy) behind the box from now on.
    void SetBackgroundBitmap(const wxBitmap& background);

    /// Whether the box is checked.
    bool GetValue() const { return m_checked; }
    /// Whether the box is checked.
    bool IsChecked() const { return m_checked; }
    /// Checks or clears the box without sending an event.
    void SetValue(bool checked);

    /// Changes the label and repaints.
    void SetLabel(const wxString& label) override;

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    /// The image's width, the gap and the label's width; the taller of image and label.
    wxSize DoGetBestSize() const override;

private:
    static const int LabelGap = 6;

    wxBitmap m_background;
    std::unique_ptr<wxBitmap> m_uncheckedImage;
    std::unique_ptr<wxBitmap> m_checkedImage;
    bool m_checked = false;
    bool m_pressed = false;   // a press inside that has not been released yet

    wxDECLARE_DYNAMIC_CLASS(KxCheckBox);
    wxDECLARE_EVENT_TABLE();
};
