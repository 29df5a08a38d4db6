#pragma once

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

/// The toolkit's generic link control (it draws its text itself, over
/// whatever its erase step left) that knows its parent's background bitmap,
/// for the derived control that paints the slice of it behind the link.
class KxHyperLinkCtrlBase : public wxGenericHyperlinkCtrl
{
public:
    KxHyperLinkCtrlBase() = default;

    /// Stores the parent's background bitmap (borrowed: it must outlive the
    /// control; null for none) and repaints.
    void SetBackgroundBitmap(wxBitmap* background);
    /// The parent's background bitmap, or null.
    wxBitmap* GetBackgroundBitmap() const { return m_backgroundBitmap; }

private:
    wxBitmap* m_backgroundBitmap = nullptr;

    wxDECLARE_DYNAMIC_CLASS(KxHyperLinkCtrlBase);
};
