#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

class KxRadioGroup;

/// Sent (queued) by `KxRadioButton` when a click selects it: the button's
/// identifier, `GetInt()` its index in its group (0 without a group).
wxDECLARE_EVENT(wxEVT_KX_RADIO_BUTTON_SELECTED, wxCommandEvent);

#define EVT_KX_RADIO_BUTTON_SELECTED(id, func) \
    wx__DECLARE_EVT1(wxEVT_KX_RADIO_BUTTON_SELECTED, id, wxCommandEventHandler(func))

/// A radio button drawn from two images for skinned windows: the selected
/// or unselected image at the left, centred vertically, and the label in
/// its text colour after it, over a background bitmap. Buttons sharing a
/// `KxRadioGroup` are exclusive: pressing an unselected one selects it and
/// deselects the others. Without images only the label is drawn; the button
/// still selects and reports.
class KxRadioButton : public wxControl
{
public:
    /// A button without a window; `Create` makes the window.
    KxRadioButton();
    /// Makes the button and its window at once, joining the group (null: alone).
    KxRadioButton(wxWindow* parent, wxWindowID id, const wxString& label, KxRadioGroup* group,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);
    /// Leaves its group.
    ~KxRadioButton() override;

    /// Makes the window, unselected, and joins the group (null: alone);
    /// false when the window cannot be made.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, KxRadioGroup* group,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

    /// Sets the two images (shared copies; null bitmaps for none) and repaints.
    void SetBitmaps(const wxBitmap& unselected, const wxBitmap& selected);
    /// Draws this bitmap (a shared copy) behind the button from now on.
    void SetBackgroundBitmap(const wxBitmap& background);
    /// Sets the label's colour (white until set).
    void SetTextColour(const wxColour& colour);
    /// Sets the gap between the image and the label, in pixels.
    void SetTextOffset(int offset);
    /// Changes the label and repaints.
    void SetLabel(const wxString& label) override;

    /// Whether the button is selected.
    bool GetValue() const { return m_selected; }
    /// Selects the button (deselecting the rest of its group) or clears it,
    /// without sending an event.
    void SetValue(bool selected);

    /// The button's group, or null.
    KxRadioGroup* GetGroup() const { return m_group; }
    /// The button's index in its group, or -1 without a group.
    int GetIndexInGroup() const { return m_indexInGroup; }

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    /// The image's width, the text offset and the label's width; the taller of image and label.
    wxSize DoGetBestSize() const override;

private:
    friend class KxRadioGroup;
    /// Called by the group: shows the button selected or not.
    void ShowSelected(bool selected);
    /// Called by a group that goes before its buttons.
    void LeaveGroup();

    int m_textOffset = 6;
    KxRadioGroup* m_group = nullptr;   // borrowed
    int m_indexInGroup = -1;
    wxBitmap m_unselectedImage;
    wxBitmap m_selectedImage;
    wxBitmap m_background;
    wxColour m_textColour = *wxWHITE;
    bool m_selected = false;

    wxDECLARE_DYNAMIC_CLASS(KxRadioButton);
    wxDECLARE_EVENT_TABLE();
};
