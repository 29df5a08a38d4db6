/*
 * Keeps the borrowed background pointer for the derived link; repainting waits until a window
 * exists.
 */
#include "Controls/KxHyperLinkCtrlBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(KxHyperLinkCtrlBase, wxGenericHyperlinkCtrl);

void KxHyperLinkCtrlBase::SetBackgroundBitmap(wxBitmap* background)
{
    m_backgroundBitmap = background;
    if (GetHandle() != nullptr) {
        Refresh();
    }
}
