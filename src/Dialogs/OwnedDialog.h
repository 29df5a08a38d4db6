#pragma once

#include <memory>
#include <wx/dialog.h>

/// Destroys a dialog that its opener made with new, on every way out of the
/// opener (an early return or an exception included).
struct DialogDestroyer {
    void operator()(wxDialog* dialog) const
    {
        if (dialog) {
            dialog->Destroy();
        }
    }
};

/// A dialog made for one command and destroyed when the command is done.
template <class T> using OwnedDialog = std::unique_ptr<T, DialogDestroyer>;
