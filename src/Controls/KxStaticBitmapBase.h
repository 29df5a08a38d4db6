#pragma once

#include <wx/statbmp.h>

/// A static bitmap that knows its parent's background bitmap, for the
/// derived control that paints the slice of it behind the image.
class KxStaticBitmapBase : public wxStaticBitmap
{
public:
    KxStaticBitmapBase() = default;

    /// Stores the parent's background bitmap (borrowed: it must outlive the
    /// control; null for none) and repaints.
    void SetBackgroundBitmap(wxBitmap* background);
    /// The parent's background bitmap, or null.
    wxBitmap* GetBackgroundBitmap() const { return m_backgroundBitmap; }

private:
    wxBitmap* m_backgroundBitmap = nullptr;

    wxDECLARE_DYNAMIC_CLASS(KxStaticBitmapBase);
};
