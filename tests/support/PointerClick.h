#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/EngineWait.h"

namespace TestSupport {

/// Clicks the window at the point (its client coordinates) with the real
/// pointer and returns once the window has handled the release; false when
/// the click never reached it (another window covers the spot, say).
inline bool ClickWithPointer(wxWindow& window, const wxPoint& point, int button = wxMOUSE_BTN_LEFT)
{
    wxTheApp->Yield(true);
    const wxPoint spot = window.ClientToScreen(point);
    if (wxFindWindowAtPoint(spot) != &window) {
        ADD_FAILURE() << "the window is covered at the pointer's spot";
        return false;
    }
    const wxEventTypeTag<wxMouseEvent> releaseType = button == wxMOUSE_BTN_RIGHT ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP;
    // The flag is set after the window's own handling of the release.
    auto released = std::make_shared<bool>(false);
    auto onRelease = [&window, released](wxMouseEvent& event) {
        event.Skip();
        window.CallAfter([released] { *released = true; });
    };
    window.Bind(releaseType, onRelease);
    wxUIActionSimulator pointer;
    pointer.MouseMove(spot);
    pointer.MouseDown(button);
    pointer.MouseUp(button);
    const bool reached = WaitFor([released] { return *released; });
    window.Unbind(releaseType, onRelease);
    EXPECT_TRUE(reached) << "the click never reached the window";
    return reached;
}

} // namespace TestSupport
