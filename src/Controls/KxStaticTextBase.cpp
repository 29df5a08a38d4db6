#include "Controls/KxStaticTextBase.h"

#include "Controls/BackgroundSlice.h"

wxIMPLEMENT_DYNAMIC_CLASS(KxStaticTextBase, wxStaticText);

void KxStaticTextBase::SetBackgroundBitmap(wxBitmap* background)
{
    m_backgroundBitmap = background;
    // The same bitmap may come again with new pixels: the old slice must go.
    BackgroundSlice::ForgetAll();
    if (GetHandle() != nullptr) {
        Refresh();
    }
}
