#pragma once

#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/control.h>

/// An image button for skinned windows: it draws a background (a bitmap,
/// usually the slice of the window's skin under it, or a plain colour) and
/// over it the image of its state: normal, hover, pressed or disabled. A
/// press and release inside it sends `wxEVT_COMMAND_BUTTON_CLICKED` with the
/// button's identifier, handled at once, so the click reaches the parent
/// like a toolkit button's. Missing hover, pressed or disabled images fall
/// back (a red frame for hover, the normal image otherwise); a button
/// without any image still clicks.
class KxBitmapButton : public wxControl
{
public:
    /// The state that decides which image is drawn.
    enum State
    {
        StateNormal = 0,
        StateHover = 1,
        StatePressed = 2,
        StateReleased = 3,
        StateLeft = 4,   // the pointer went away
        StateDisabled = 6
    };

    /// A button without a window; `Create` makes the window.
    KxBitmapButton();
    /// Makes the button; callers pass the normal image's size and `wxNO_BORDER`.
    KxBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxNO_BORDER,
                   const wxValidator& validator = wxDefaultValidator);
    ~KxBitmapButton() override;

    /// Makes the window; false when it fails.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxNO_BORDER,
                const wxValidator& validator = wxDefaultValidator);

    // The button owns every image it is given and deletes each one once,
    // also when one image fills two roles (the disabled image is usually the
    // normal one again). An image replaced by another goes at once.

    /// Sets the image of the normal state (null for none); answers the button.
    KxBitmapButton* SetNormalBitmap(wxBitmap* image);
    /// Sets the image shown while pressed (null: the normal one); answers the button.
    KxBitmapButton* SetPressedBitmap(wxBitmap* image);
    /// Sets the image shown under the pointer (null: a red frame); answers the button.
    KxBitmapButton* SetHoverBitmap(wxBitmap* image);
    /// Sets the image shown while disabled (null: the normal one); answers the button.
    KxBitmapButton* SetDisabledBitmap(wxBitmap* image);

    /// The image of the normal state; null for none.
    const wxBitmap* GetNormalBitmap() const { return m_normal; }
    /// The image shown while pressed as it was set; null when none was.
    const wxBitmap* GetPressedBitmap() const { return m_pressed; }
    /// The image shown under the pointer as it was set; null when none was.
    const wxBitmap* GetHoverBitmap() const { return m_hover; }
    /// The image shown while disabled as it was set; null when none was.
    const wxBitmap* GetDisabledBitmap() const { return m_disabled; }

    /// Draws this bitmap (a shared copy, with its mask) under the image from
    /// now on; an invalid bitmap draws the background colour instead.
    void SetBackgroundBitmap(const wxBitmap& background);
    /// Fills the background with the colour from now on, instead of a bitmap.
    bool SetBackgroundColour(const wxColour& colour) override;

    /// Shows the normal image when enabling, the disabled one when disabling.
    bool Enable(bool enable = true) override;
    /// Disables the button (`Enable(false)`).
    virtual bool Disable();

    /// The current state (one of `State`).
    int GetState() const { return m_state; }

protected:
    virtual void OnEnterWindow(wxMouseEvent& event);
    virtual void OnLeaveWindow(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftDClick(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);

    /// The current size: the button is as large as its creator made it.
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void ChangeState(int state, bool eraseBackground);
    void SendClick();
    const wxBitmap* ImageForState() const;
    KxBitmapButton* SetImage(wxBitmap*& slot, wxBitmap* image);

    wxBitmap m_background;
    bool m_hasBackground = false;
    wxBitmap* m_normal = nullptr;
    wxBitmap* m_pressed = nullptr;
    wxBitmap* m_hover = nullptr;
    wxBitmap* m_disabled = nullptr;
    std::vector<std::unique_ptr<wxBitmap>> m_ownedImages;   // each distinct image once
    int m_state = StateNormal;

    wxDECLARE_DYNAMIC_CLASS(KxBitmapButton);
    wxDECLARE_EVENT_TABLE();
};
