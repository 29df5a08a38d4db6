#pragma once

class wxWindow;

/// Whether a window can be given a shape other than its rectangle.
class WindowShapeSupport
{
public:
    /// True when the window's display cuts windows to a shape (the X shape
    /// extension); false where a shape would be ignored or only half applied.
    static bool IsAvailable(const wxWindow& window);
};
