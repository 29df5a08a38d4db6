#include "Controls/KxBitmapButton.h"

#include <algorithm>
#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(KxBitmapButton, wxControl);

wxBEGIN_EVENT_TABLE(KxBitmapButton, wxControl)
    EVT_PAINT(KxBitmapButton::OnPaint)
    EVT_ENTER_WINDOW(KxBitmapButton::OnEnterWindow)
    EVT_LEAVE_WINDOW(KxBitmapButton::OnLeaveWindow)
    EVT_LEFT_DOWN(KxBitmapButton::OnLeftDown)
    EVT_LEFT_DCLICK(KxBitmapButton::OnLeftDClick)
    EVT_LEFT_UP(KxBitmapButton::OnLeftUp)
wxEND_EVENT_TABLE()

KxBitmapButton::KxBitmapButton() = default;

KxBitmapButton::KxBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator)
{
    Create(parent, id, pos, size, style, validator);
}

KxBitmapButton::~KxBitmapButton() = default;

bool KxBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                            const wxSize& size, long style, const wxValidator& validator)
{
    // The paint handler covers the whole client area, so the toolkit's own
    // background would only flash under it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return wxControl::Create(parent, id, pos, size, style, validator, wxControlNameStr);
}

KxBitmapButton* KxBitmapButton::SetImage(wxBitmap*& slot, wxBitmap* image)
{
    slot = image;
    if (image != nullptr &&
        std::none_of(m_ownedImages.begin(), m_ownedImages.end(),
                     [image](const std::unique_ptr<wxBitmap>& owned) { return owned.get() == image; })) {
        m_ownedImages.emplace_back(image);
    }
    // An image that no role uses any more is deleted now rather than kept
    // until the button goes.
    m_ownedImages.erase(std::remove_if(m_ownedImages.begin(), m_ownedImages.end(),
                                       [this](const std::unique_ptr<wxBitmap>& owned) {
                                           const wxBitmap* bitmap = owned.get();
                                           return bitmap != m_normal && bitmap != m_pressed &&
                                                  bitmap != m_hover && bitmap != m_disabled;
                                       }),
                        m_ownedImages.end());
    Refresh(false);
    return this;
}

KxBitmapButton* KxBitmapButton::SetNormalBitmap(wxBitmap* image)
{
    return SetImage(m_normal, image);
}

KxBitmapButton* KxBitmapButton::SetPressedBitmap(wxBitmap* image)
{
    return SetImage(m_pressed, image);
}

KxBitmapButton* KxBitmapButton::SetHoverBitmap(wxBitmap* image)
{
    return SetImage(m_hover, image);
}

KxBitmapButton* KxBitmapButton::SetDisabledBitmap(wxBitmap* image)
{
    return SetImage(m_disabled, image);
}

void KxBitmapButton::SetBackgroundBitmap(const wxBitmap& background)
{
    m_hasBackground = true;
    m_background = background;
    Refresh(false);
}

bool KxBitmapButton::SetBackgroundColour(const wxColour& colour)
{
    m_hasBackground = false;
    return wxControl::SetBackgroundColour(colour);
}

bool KxBitmapButton::Enable(bool enable)
{
    ChangeState(enable ? StateNormal : StateDisabled, false);
    return wxControl::Enable(enable);
}

bool KxBitmapButton::Disable()
{
    return Enable(false);
}

wxSize KxBitmapButton::DoGetBestSize() const
{
    return GetSize();
}

// A disabled button takes no part in the pointer's moves: it keeps showing
// its disabled image and never clicks.

void KxBitmapButton::OnEnterWindow(wxMouseEvent&)
{
    if (IsEnabled()) {
        ChangeState(StateHover, true);
    }
}

void KxBitmapButton::OnLeaveWindow(wxMouseEvent&)
{
    if (IsEnabled()) {
        ChangeState(StateLeft, true);
    }
}

void KxBitmapButton::OnLeftDown(wxMouseEvent&)
{
    if (IsEnabled()) {
        ChangeState(StatePressed, true);
    }
}

void KxBitmapButton::OnLeftDClick(wxMouseEvent&)
{
    // The second press of a double click arrives as this event alone; it
    // presses the button again so that its release clicks once more.
    if (IsEnabled()) {
        ChangeState(StatePressed, false);
    }
}

void KxBitmapButton::OnLeftUp(wxMouseEvent&)
{
    // Only a release that ends a press inside the button clicks: after the
    // pointer left, the state is no longer "pressed".
    if (IsEnabled() && m_state == StatePressed) {
        ChangeState(StateReleased, true);
        SendClick();
    }
}

void KxBitmapButton::ChangeState(int state, bool eraseBackground)
{
    m_state = state;
    if (GetHandle() != nullptr) {
        Refresh(eraseBackground);
        Update();
    }
}

void KxBitmapButton::SendClick()
{
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

const wxBitmap* KxBitmapButton::ImageForState() const
{
    switch (m_state) {
    case StatePressed:
        return m_pressed != nullptr ? m_pressed : m_normal;
    case StateDisabled:
        return m_disabled != nullptr ? m_disabled : m_normal;
    default:
        return m_normal;
    }
}

void KxBitmapButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The paint handler owns every pixel (wxBG_STYLE_PAINT), so a background
    // bitmap that failed to load falls back to the colour rather than leaving
    // whatever was on the screen under the image.
    if (m_hasBackground && m_background.IsOk()) {
        dc.DrawBitmap(m_background, 0, 0, true);
    } else {
        wxColour colour = GetBackgroundColour();
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(GetClientRect());
    }

    if (m_state == StateHover && m_hover == nullptr) {
        // Without a hover image the pointer shows as a frame of the button's size.
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxPoint(0, 0), GetSize());
        return;
    }
    const wxBitmap* image = m_state == StateHover ? m_hover : ImageForState();
    if (image != nullptr && image->IsOk()) {
        dc.DrawBitmap(*image, 0, 0, true);
    }
}
