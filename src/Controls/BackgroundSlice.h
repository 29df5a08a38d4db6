#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

/// The part of a parent's background bitmap that lies under one child
/// control, so that the control can paint it behind itself and look
/// transparent on the parent's skin. The slice is cut again only when the
/// control's rectangle in its parent (or the background) changes.
class BackgroundSlice
{
public:
    /// The slice of `background` under `rectInParent`, clipped to the
    /// bitmap; the null bitmap when no part of the rectangle lies on it.
    const wxBitmap& Cut(const wxBitmap& background, const wxRect& rectInParent);

    /// Draws the slice at (0, 0) without mask. False, and nothing drawn,
    /// without a background.
    bool Draw(wxDC& dc, const wxBitmap* background, const wxRect& rectInParent);

private:
    const wxBitmap* m_background = nullptr;   // the bitmap the slice was cut from
    wxRect m_rect{0, 0, 0, 0};                // the rectangle it was cut for
    wxBitmap m_slice;
};
