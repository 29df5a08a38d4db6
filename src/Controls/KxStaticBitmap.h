#pragma once

#include "Controls/BackgroundSlice.h"
#include "Controls/KxStaticBitmapBase.h"
#include "Platform/Gtk/WindowlessEraseHook.h"

/// A static bitmap that looks transparent on its parent's skin: before the
/// image is drawn it paints the slice of the parent's background bitmap
/// that lies under it, so the image's transparent parts show the skin.
/// Without a background bitmap it looks like a plain static bitmap.
class KxStaticBitmap : public KxStaticBitmapBase
{
public:
    /// A control without a window; `Create` makes the window.
    KxStaticBitmap();
    /// Makes the control and its window at once.
    KxStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxString& name = wxStaticBitmapNameStr);

    /// Makes the window (the toolkit's static bitmap); false when it fails.
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmapBundle& bitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxStaticBitmapNameStr);

protected:
    /// Paints the background slice; skipped without a background bitmap.
    void OnEraseBackground(wxEraseEvent& event);

private:
    BackgroundSlice m_slice;
    WindowlessEraseHook m_eraseHook;

    wxDECLARE_DYNAMIC_CLASS(KxStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};
