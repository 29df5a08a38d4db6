/*
 * Stores the borrowed background bitmap, and repaints only once the native window exists.
 */
#include "Controls/KxStaticBitmapBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(KxStaticBitmapBase, wxStaticBitmap);

void KxStaticBitmapBase::SetBackgroundBitmap(wxBitmap* background)
{
    m_backgroundBitmap = background;
    if (GetHandle() != nullptr) {
        Refresh();
    }
}
