#include "Controls/KxHyperLinkCtrl.h"

#include <wx/dc.h>

// The generic link control has a window of its own, so the toolkit sends it
// erase events everywhere; it draws only its text in its paint step.

wxIMPLEMENT_DYNAMIC_CLASS(KxHyperLinkCtrl, KxHyperLinkCtrlBase);

wxBEGIN_EVENT_TABLE(KxHyperLinkCtrl, KxHyperLinkCtrlBase)
    EVT_ERASE_BACKGROUND(KxHyperLinkCtrl::OnEraseBackground)
wxEND_EVENT_TABLE()

KxHyperLinkCtrl::KxHyperLinkCtrl()
{
    SetBackgroundStyle(wxBG_STYLE_ERASE);
}

KxHyperLinkCtrl::KxHyperLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString& url, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name)
    : KxHyperLinkCtrl()
{
    Create(parent, id, label, url, pos, size, style, name);
}

void KxHyperLinkCtrl::OnEraseBackground(wxEraseEvent& event)
{
    if (!m_slice.Draw(*event.GetDC(), GetBackgroundBitmap(), GetRect())) {
        event.Skip();
    }
}
