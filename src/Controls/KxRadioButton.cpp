/*
 * Draws a radio button from two images over a background bitmap and keeps buttons in a
 * KxRadioGroup exclusive. Create joins the group and stores the index Add returns; selection
 * changes go through the group, which calls ShowSelected on its buttons. A press on an enabled,
 * unselected button selects it and queues the event, and the destructor leaves the group.
 */
#include "Controls/KxRadioButton.h"

#include <algorithm>
#include <wx/dcclient.h>

#include "Controls/KxRadioGroup.h"

wxDEFINE_EVENT(wxEVT_KX_RADIO_BUTTON_SELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KxRadioButton, wxControl);

wxBEGIN_EVENT_TABLE(KxRadioButton, wxControl)
    EVT_PAINT(KxRadioButton::OnPaint)
    EVT_ERASE_BACKGROUND(KxRadioButton::OnEraseBackground)
    EVT_LEFT_DOWN(KxRadioButton::OnLeftDown)
    EVT_LEFT_DCLICK(KxRadioButton::OnLeftDown)
wxEND_EVENT_TABLE()

KxRadioButton::KxRadioButton() = default;

KxRadioButton::KxRadioButton(wxWindow* parent, wxWindowID id, const wxString& label,
                             KxRadioGroup* group, const wxPoint& pos, const wxSize& size,
                             long style, const wxValidator& validator)
{
    Create(parent, id, label, group, pos, size, style, validator);
}

KxRadioButton::~KxRadioButton()
{
    // A group that goes first calls LeaveGroup, which nulls this pointer and skips this call.
    if (m_group != nullptr) {
        m_group->Remove(this);
    }
}

bool KxRadioButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                           KxRadioGroup* group, const wxPoint& pos, const wxSize& size,
                           long style, const wxValidator& validator)
{
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    if (!wxControl::Create(parent, id, pos, size, style, validator, wxControlNameStr)) {
        return false;
    }
    wxControl::SetLabel(label);
    if (group != nullptr) {
        m_group = group;
        // The index from Add is what Select and the event's integer use.
        m_indexInGroup = group->Add(this);
    }
    SetInitialSize(size);
    return true;
}

void KxRadioButton::SetBitmaps(const wxBitmap& unselected, const wxBitmap& selected)
{
    m_unselectedImage = unselected;
    m_selectedImage = selected;
    InvalidateBestSize();
    Refresh();
}

void KxRadioButton::SetBackgroundBitmap(const wxBitmap& background)
{
    m_background = background;
    Refresh();
}

void KxRadioButton::SetTextColour(const wxColour& colour)
{
    m_textColour = colour;
    Refresh();
}

void KxRadioButton::SetTextOffset(int offset)
{
    m_textOffset = offset;
    InvalidateBestSize();
    Refresh();
}

void KxRadioButton::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    Refresh();
}

void KxRadioButton::SetValue(bool selected)
{
    if (m_group == nullptr) {
        ShowSelected(selected);
    } else if (selected) {
        m_group->Select(m_indexInGroup);
    } else if (m_selected) {
        m_group->Select(-1);
    }
}

void KxRadioButton::ShowSelected(bool selected)
{
    m_selected = selected;
    Refresh();
    Update();
}

void KxRadioButton::LeaveGroup()
{
    m_group = nullptr;
    m_indexInGroup = -1;
}

wxSize KxRadioButton::DoGetBestSize() const
{
    wxSize image;
    for (const wxBitmap* bitmap : {&m_unselectedImage, &m_selectedImage}) {
        if (bitmap->IsOk()) {
            image.IncTo(bitmap->GetSize());
        }
    }
    wxSize text = GetTextExtent(GetLabel());
    // Example: 13x13 images, the default offset 6 and a 50x15 label give 69x15.
    return wxSize(image.x + m_textOffset + text.x, std::max(image.y, text.y));
}

void KxRadioButton::OnEraseBackground(wxEraseEvent& event)
{
    if (m_background.IsOk()) {
        event.GetDC()->DrawBitmap(m_background, 0, 0, false);
    } else {
        event.Skip();
    }
}

void KxRadioButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    int height = GetClientSize().y;
    const wxBitmap& image = m_selected ? m_selectedImage : m_unselectedImage;
    int imageWidth = 0;
    if (image.IsOk()) {
        // The image is centred vertically: 20 high with a 13-high image puts it at (20-13)/2 = 3.
        dc.DrawBitmap(image, 0, (height - image.GetHeight()) / 2, true);
        imageWidth = image.GetWidth();
    }
    dc.SetFont(GetFont());
    // The label uses m_textColour, not the window's foreground colour.
    dc.SetTextForeground(m_textColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int textHeight = dc.GetTextExtent(GetLabel()).y;
    dc.DrawText(GetLabel(), m_textOffset + imageWidth, (height - textHeight) / 2);
}

void KxRadioButton::OnLeftDown(wxMouseEvent&)
{
    // The press alone selects, with no release; a selected button ignores it, so pressing it again
    // sends no second event. Double clicks arrive here too.
    if (!IsEnabled() || m_selected) {
        return;
    }
    if (m_group != nullptr) {
        m_group->Select(m_indexInGroup);
    } else {
        ShowSelected(true);
    }
    wxCommandEvent selected(wxEVT_KX_RADIO_BUTTON_SELECTED, GetId());
    selected.SetEventObject(this);
    // The index -1 of a button without a group becomes 0.
    selected.SetInt(std::max(0, m_indexInGroup));
    // Queued, so handlers run after every button of the group shows its new state.
    GetEventHandler()->AddPendingEvent(selected);
}
