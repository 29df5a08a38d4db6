#pragma once

#include "Controls/BackgroundSlice.h"
#include "Controls/KxHyperLinkCtrlBase.h"

/// A link that looks transparent on its parent's skin: its erase step
/// paints the slice of the parent's background bitmap that lies under it,
/// and the link text is drawn on top without a background. A click sends
/// the toolkit's hyperlink event with the link's URL (opening it in the
/// browser unless a handler takes the event). Without a background bitmap
/// it looks like the toolkit's generic link.
class KxHyperLinkCtrl : public KxHyperLinkCtrlBase
{
public:
    /// A control without a window; `Create` makes the window.
    KxHyperLinkCtrl();
    /// Makes the control and its window at once.
    KxHyperLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxHL_DEFAULT_STYLE, const wxString& name = wxHyperlinkCtrlNameStr);

protected:
    /// Paints the background slice; skipped without a background bitmap.
    void OnEraseBackground(wxEraseEvent& event);

private:
    BackgroundSlice m_slice;

    wxDECLARE_DYNAMIC_CLASS(KxHyperLinkCtrl);
    wxDECLARE_EVENT_TABLE();
};
