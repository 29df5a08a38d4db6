#include "Controls/KxStaticText.h"

#include <wx/dc.h>

// GTK draws a static text straight onto its parent's surface, after the
// parent has painted, and the toolkit sends such a control no erase event.
// The erase hook gives it one just before GTK draws the label, so the slice
// lands under the text as it does for controls with a window of their own;
// the label itself has no background, so nothing covers the slice.

wxIMPLEMENT_DYNAMIC_CLASS(KxStaticText, KxStaticTextBase);

wxBEGIN_EVENT_TABLE(KxStaticText, KxStaticTextBase)
    EVT_ERASE_BACKGROUND(KxStaticText::OnEraseBackground)
wxEND_EVENT_TABLE()

KxStaticText::KxStaticText()
{
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    SetForegroundColour(*wxWHITE);
}

KxStaticText::KxStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : KxStaticText()
{
    Create(parent, id, label, pos, size, style, name);
}

bool KxStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    if (!KxStaticTextBase::Create(parent, id, label, pos, size, style, name)) {
        return false;
    }
    m_eraseHook.Attach(this);
    return true;
}

void KxStaticText::OnEraseBackground(wxEraseEvent& event)
{
    if (!m_slice.Draw(*event.GetDC(), GetBackgroundBitmap(), GetRect())) {
        event.Skip();
    }
}
