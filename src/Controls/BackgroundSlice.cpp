#include "Controls/BackgroundSlice.h"

#include <algorithm>
#include <wx/dc.h>

namespace {

// Bumped by ForgetAll; a slice cut at another count is stale. The controls
// live on the GUI thread only.
unsigned g_generation = 0;

} // namespace

void BackgroundSlice::ForgetAll()
{
    ++g_generation;
}

const wxBitmap& BackgroundSlice::Cut(const wxBitmap& background, const wxRect& rectInParent)
{
    if (&background == m_background && rectInParent == m_rect && m_generation == g_generation &&
        m_slice.IsOk()) {
        return m_slice;
    }
    m_background = &background;
    m_rect = rectInParent;
    m_generation = g_generation;
    // A control that reaches past the bitmap (or lies beside it) gets only
    // the part that is on it; asking the bitmap for more would fail.
    wxRect onBitmap = rectInParent.Intersect(wxRect(0, 0, background.GetWidth(), background.GetHeight()));
    m_slice = background.IsOk() && !onBitmap.IsEmpty() ? background.GetSubBitmap(onBitmap) : wxNullBitmap;
    return m_slice;
}

bool BackgroundSlice::Draw(wxDC& dc, const wxBitmap* background, const wxRect& rectInParent)
{
    if (background == nullptr || !background->IsOk()) {
        return false;
    }
    const wxBitmap& slice = Cut(*background, rectInParent);
    if (slice.IsOk()) {
        // The slice starts where the rectangle meets the bitmap, which is the
        // control's corner unless the control starts left of or above it.
        wxPoint offset(std::max(0, -rectInParent.x), std::max(0, -rectInParent.y));
        dc.DrawBitmap(slice, offset, false);
    }
    return true;
}
