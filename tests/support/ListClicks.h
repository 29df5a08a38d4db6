#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/EngineWait.h"

namespace TestSupport {

/// Clicks the list's row with the real pointer, at `across` (0 to 1) of the
/// row's width, holding the modifier keys (wxMOD_CONTROL, wxMOD_SHIFT) as a
/// user does, and returns once the list has handled the release: the
/// selection is then the one the toolkit made of the click. False when the
/// click never reached the list. Two clicks on one spot in quick succession
/// make a double click, which activates the row: a second click on a row
/// goes to another place across it.
inline bool ClickListRow(wxListCtrl& list, long row, int modifiers = wxMOD_NONE, double across = 0.5)
{
    list.EnsureVisible(row);
    wxTheApp->Yield(true);
    wxRect rect;
    if (!list.GetItemRect(row, rect, wxLIST_RECT_LABEL)) {
        ADD_FAILURE() << "the list has no row " << row;
        return false;
    }
    const wxPoint spot = list.ClientToScreen(wxPoint(rect.x + static_cast<int>(rect.width * across), rect.y + rect.height / 2));
    wxWindow* target = wxFindWindowAtPoint(spot);
    if (target == nullptr || (target != &list && target->GetParent() != &list)) {
        ADD_FAILURE() << "row " << row << " of the list is covered at the pointer's spot";
        return false;
    }
    // The flag is set after the list's own handling of the release.
    auto released = std::make_shared<bool>(false);
    auto onRelease = [target, released](wxMouseEvent& event) {
        event.Skip();
        target->CallAfter([released] { *released = true; });
    };
    target->Bind(wxEVT_LEFT_UP, onRelease);
    wxUIActionSimulator pointer;
    pointer.MouseMove(spot);
    if (modifiers & wxMOD_CONTROL) {
        pointer.KeyDown(WXK_CONTROL);
    }
    if (modifiers & wxMOD_SHIFT) {
        pointer.KeyDown(WXK_SHIFT);
    }
    pointer.MouseDown();
    pointer.MouseUp();
    if (modifiers & wxMOD_SHIFT) {
        pointer.KeyUp(WXK_SHIFT);
    }
    if (modifiers & wxMOD_CONTROL) {
        pointer.KeyUp(WXK_CONTROL);
    }
    const bool reached = WaitFor([released] { return *released; });
    target->Unbind(wxEVT_LEFT_UP, onRelease);
    // The key releases are handled before the next step reads the modifiers.
    wxTheApp->Yield(true);
    EXPECT_TRUE(reached) << "the click on row " << row << " never reached the list";
    return reached;
}

/// The indexes of the rows in the selected state, in list order.
inline std::vector<long> SelectedRows(const wxListCtrl& list)
{
    std::vector<long> rows;
    for (long item = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        rows.push_back(item);
    }
    return rows;
}

} // namespace TestSupport
