#pragma once

#include <wx/gdicmn.h>

class wxWindow;

/// Moving a frameless top-level window with the mouse. On a Wayland display
/// a client cannot place its own windows (moving one by hand does nothing),
/// so the drag is handed to the compositor, which moves the window until the
/// button goes up. Elsewhere the window moves itself on mouse motion.
class WindowMoveDrag
{
public:
    /// Hands the drag that the left button just started at the screen point
    /// to the windowing system. True when it took the drag (the caller then
    /// does nothing more); false where the window has to move itself.
    static bool BeginWithWindowSystem(wxWindow& topLevel, const wxPoint& screenPoint);

    /// Whether the window's display lets a window move itself (X11 does,
    /// Wayland does not).
    static bool WindowCanMoveItself(const wxWindow& topLevel);
};
