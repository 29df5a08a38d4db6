#pragma once

#include <memory>
#include <wx/gdicmn.h>

class KxBitmapButton;
class wxMenu;
class wxRibbonBar;
class wxWindow;

/// Builds the main frame's command surface: the ribbon bar with its pages,
/// panels, buttons and tools, the "File" button in its top left corner, and
/// the File button's popup menu. The ribbon is built once and never changed;
/// its items only carry command identifiers (CommandIds.h), which the frame
/// binds to its handlers.
class RibbonBuilder
{
public:
    /// The ribbon's windows that the frame keeps; both are children of the frame's window tree.
    struct Parts
    {
        wxRibbonBar* ribbonBar = nullptr;   ///< child of the frame
        KxBitmapButton* fileButton = nullptr; ///< child of the ribbon bar, identifier 4
    };

    /// Builds and realizes the ribbon bar as a child of the frame (the caller
    /// puts it into the frame's sizer). Images come from the theme archive; a
    /// missing image leaves its item with an empty picture.
    static Parts Build(wxWindow* frame);

    /// A new file menu: "&New\tCtrl+N", "Open", separator, "&Save\tCtrl+S",
    /// "Save As", separator, "Exit" (identifiers 6, 7, 8, 9, 5). The shortcuts
    /// are display text only.
    static std::unique_ptr<wxMenu> CreateFileMenu();

    /// Where the file menu opens in the frame: the File button's left edge, directly below it.
    static wxPoint FileMenuPosition(const wxWindow& fileButton);

    /// Builds a fresh file menu and pops it up on the frame below the File
    /// button; returns when the menu closes (its command has been sent by then).
    static void ShowFileMenu(wxWindow& frame, const wxWindow& fileButton);
};
