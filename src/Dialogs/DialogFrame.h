#pragma once

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/string.h>

/// The construction every dialog of the program shares, kept in one place so
/// that each dialog class gives only its own controls: which caption and
/// extra window style it gets, which of its events end it with OK, and the
/// fit-and-centre step after its controls are built.
class DialogFrame
{
public:
    /// The events that a dialog treats as pressing OK.
    enum OkTrigger : unsigned {
        OkOnNothing = 0,
        OkOnClose = 1 << 0,               ///< the title bar's close box
        OkOnListBoxDoubleClick = 1 << 1,  ///< a double click on the list box of identifier 0
        OkOnListItemActivated = 1 << 2,   ///< an activated item of the list control of identifier 0
    };

    /// What one dialog class takes from the frame.
    struct Row {
        const char* className;  ///< the class name the dialog registers
        long extraStyle;        ///< set before the window is created
        const char* caption;    ///< the fixed caption; null when the opener's title is used
        unsigned okTriggers;    ///< OkTrigger bits
    };

    /// The row of the named dialog class; null for a class the frame does not know.
    static const Row* FindRow(const wxString& className);

    /// The first half of a dialog's create step: applies the dialog's row
    /// (extra style, caption, OK events) and creates the window. False when
    /// the toolkit refuses the window; the dialog then builds no controls.
    static bool Create(wxDialog& dialog, wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style);

    /// The second half, after the controls: the top sizer fits the dialog and
    /// sets its size hints, and the dialog is centred on its parent.
    static void Finish(wxDialog& dialog);

    /// Ends the dialog's modal loop with wxID_OK, whatever the event. A dialog
    /// that is not shown modally is left alone and the event goes on to the
    /// toolkit's own handling, so its close box still closes it.
    static void EndModalOk(wxDialog& dialog, wxEvent& event);
};
