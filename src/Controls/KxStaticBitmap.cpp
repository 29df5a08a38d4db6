#include "Controls/KxStaticBitmap.h"

#include <wx/dc.h>

// GTK draws a static bitmap straight onto its parent's surface and the
// toolkit sends it no erase event; the erase hook gives it one just before
// GTK draws the image, so the slice lands under the image.

wxIMPLEMENT_DYNAMIC_CLASS(KxStaticBitmap, KxStaticBitmapBase);

wxBEGIN_EVENT_TABLE(KxStaticBitmap, KxStaticBitmapBase)
    EVT_ERASE_BACKGROUND(KxStaticBitmap::OnEraseBackground)
wxEND_EVENT_TABLE()

KxStaticBitmap::KxStaticBitmap()
{
    SetBackgroundStyle(wxBG_STYLE_ERASE);
}

KxStaticBitmap::KxStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : KxStaticBitmap()
{
    Create(parent, id, bitmap, pos, size, style, name);
}

bool KxStaticBitmap::Create(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                            const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    if (!KxStaticBitmapBase::Create(parent, id, bitmap, pos, size, style, name)) {
        return false;
    }
    m_eraseHook.Attach(this);
    return true;
}

void KxStaticBitmap::OnEraseBackground(wxEraseEvent& event)
{
    if (!m_slice.Draw(*event.GetDC(), GetBackgroundBitmap(), GetRect())) {
        event.Skip();
    }
}
