#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

/// The part of a parent's background bitmap that lies under one child
/// control, so that the control can paint it behind itself and look
/// transparent on the parent's skin. The slice is cut again when the
/// control's rectangle in its parent (or the background) changes, and after
/// any control is given its background bitmap again.
class BackgroundSlice
{
public:
    /// The slice of `background` under `rectInParent`, clipped to the
    /// bitmap; the null bitmap when no part of the rectangle lies on it.
    const wxBitmap& Cut(const wxBitmap& background, const wxRect& rectInParent);

    /// Draws the slice at (0, 0) without mask. False, and nothing drawn,
    /// without a background.
    bool Draw(wxDC& dc, const wxBitmap* background, const wxRect& rectInParent);

    /// Makes every slice be cut again at its next use. A control calls it
    /// when it is given its background bitmap, which may be the same object
    /// as before with new pixels, so the bitmap's address proves nothing.
    static void ForgetAll();

private:
    const wxBitmap* m_background = nullptr;   // the bitmap the slice was cut from
    wxRect m_rect{0, 0, 0, 0};                // the rectangle it was cut for
    wxBitmap m_slice;
    unsigned m_generation = 0;                // the ForgetAll count it was cut at
};
