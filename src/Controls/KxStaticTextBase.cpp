#include "Controls/KxStaticTextBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(KxStaticTextBase, wxStaticText);

void KxStaticTextBase::SetBackgroundBitmap(wxBitmap* background)
{
    m_backgroundBitmap = background;
    if (GetHandle() != nullptr) {
        Refresh();
    }
}
