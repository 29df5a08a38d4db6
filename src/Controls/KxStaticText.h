#pragma once

#include "Controls/BackgroundSlice.h"
#include "Controls/KxStaticTextBase.h"
#include "Platform/Gtk/WindowlessEraseHook.h"

/// A static text that looks transparent on its parent's skin: before the
/// text is drawn it paints the slice of the parent's background bitmap that
/// lies under it, and the text goes on top without a background of its own.
/// The text is white unless the caller sets another foreground colour.
/// Without a background bitmap it looks like a plain static text.
class KxStaticText : public KxStaticTextBase
{
public:
    /// A control without a window; `Create` makes the window.
    KxStaticText();
    /// Makes the control and its window at once.
    KxStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxString& name = wxStaticTextNameStr);

    /// Makes the window (the toolkit's static text); false when it fails.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxStaticTextNameStr);

protected:
    /// Paints the background slice; skipped without a background bitmap.
    void OnEraseBackground(wxEraseEvent& event);

private:
    BackgroundSlice m_slice;
    WindowlessEraseHook m_eraseHook;

    wxDECLARE_DYNAMIC_CLASS(KxStaticText);
    wxDECLARE_EVENT_TABLE();
};
