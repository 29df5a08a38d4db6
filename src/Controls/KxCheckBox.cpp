/*
 * Draws a check box from two images over a background bitmap and toggles it on a click. The erase
 * step paints the background bitmap and the paint step draws the current image and the label on
 * top. A press, single or the second of a double click, sets m_pressed, leaving the window clears
 * it, and only a release while it is still set flips the value and queues the event.
 */
#include "Controls/KxCheckBox.h"

#include <algorithm>
#include <wx/dcclient.h>

wxDEFINE_EVENT(wxEVT_KX_CHECKBOX, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KxCheckBox, wxControl);

wxBEGIN_EVENT_TABLE(KxCheckBox, wxControl)
    EVT_PAINT(KxCheckBox::OnPaint)
    EVT_ERASE_BACKGROUND(KxCheckBox::OnEraseBackground)
    EVT_LEFT_DOWN(KxCheckBox::OnLeftDown)
    EVT_LEFT_DCLICK(KxCheckBox::OnLeftDown)
    EVT_LEFT_UP(KxCheckBox::OnLeftUp)
    EVT_LEAVE_WINDOW(KxCheckBox::OnLeaveWindow)
wxEND_EVENT_TABLE()

KxCheckBox::KxCheckBox() = default;

KxCheckBox::KxCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator)
{
    Create(parent, id, label, pos, size, style, validator);
}

KxCheckBox::~KxCheckBox() = default;

bool KxCheckBox::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                        const wxSize& size, long style, const wxValidator& validator)
{
    // Erase events must reach OnEraseBackground, which paints the bitmap before OnPaint draws
    // image and label without a background.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    if (!wxControl::Create(parent, id, pos, size, style, validator, wxControlNameStr)) {
        return false;
    }
    wxControl::SetLabel(label);
    // Fills default components of size from DoGetBestSize; with no images yet that is the label
    // alone, so a 40x15 label gives 46x15.
    SetInitialSize(size);
    return true;
}

void KxCheckBox::SetBitmaps(wxBitmap* unchecked, wxBitmap* checked)
{
    // Deletes the images held before; the window keeps its size, only the cached best size is
    // dropped.
    m_uncheckedImage.reset(unchecked);
    m_checkedImage.reset(checked);
    InvalidateBestSize();
    Refresh();
}

void KxCheckBox::SetBackgroundBitmap(const wxBitmap& background)
{
    m_background = background;
    Refresh();
}

void KxCheckBox::SetValue(bool checked)
{
    m_checked = checked;
    Refresh();
}

void KxCheckBox::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    Refresh();
}

wxSize KxCheckBox::DoGetBestSize() const
{
    wxSize image;
    for (const auto* bitmap : {m_uncheckedImage.get(), m_checkedImage.get()}) {
        if (bitmap != nullptr && bitmap->IsOk()) {
            // Example: images 13x13 and 14x12 with a 50x15 label give 14+6+50 = 70 wide and
            // max(13, 15) = 15 high.
            image.IncTo(bitmap->GetSize());
        }
    }
    wxSize text = GetTextExtent(GetLabel());
    return wxSize(image.x + LabelGap + text.x, std::max(image.y, text.y));
}

void KxCheckBox::OnEraseBackground(wxEraseEvent& event)
{
    if (m_background.IsOk()) {
        event.GetDC()->DrawBitmap(m_background, 0, 0, false);
    } else {
        // Without a bitmap the toolkit's own erase fills the background colour.
        event.Skip();
    }
}

void KxCheckBox::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxBitmap* image = m_checked ? m_checkedImage.get() : m_uncheckedImage.get();
    int imageWidth = 0;
    if (image != nullptr && image->IsOk()) {
        dc.DrawBitmap(*image, 0, 0, true);
        imageWidth = image->GetWidth();
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int textHeight = dc.GetTextExtent(GetLabel()).y;
    // The image stays at the top, but the label is centred in the client height: 20 high with
    // 14-high text puts it at y 3.
    dc.DrawText(GetLabel(), imageWidth + LabelGap, (GetClientSize().y - textHeight) / 2);
}

void KxCheckBox::OnLeftDown(wxMouseEvent&)
{
    if (IsEnabled()) {
        m_pressed = true;
    }
}

void KxCheckBox::OnLeaveWindow(wxMouseEvent&)
{
    // A press dragged out of the box and released elsewhere changes nothing,
    // as with a toolkit check box.
    m_pressed = false;
}

void KxCheckBox::OnLeftUp(wxMouseEvent&)
{
    // Also ignores a release after a press outside the box or on a disabled box.
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    m_checked = !m_checked;
    // Shows the new image at once, before any handler of the queued event runs.
    Refresh();
    Update();
    wxCommandEvent toggled(wxEVT_KX_CHECKBOX, GetId());
    toggled.SetEventObject(this);
    toggled.SetInt(m_checked ? 1 : 0);
    GetEventHandler()->AddPendingEvent(toggled);
}
