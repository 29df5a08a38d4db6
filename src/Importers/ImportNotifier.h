#pragma once

#include <wx/string.h>

/// Where the importers send the messages meant for the user. The importers
/// run headless; the GUI installs one that shows message boxes, tests
/// install one that records. Everything runs on the GUI thread.
class ImportNotifier
{
public:
    virtual ~ImportNotifier() = default;

    /// Shows one message; an empty caption stands for the toolkit's default caption.
    virtual void ShowMessage(const wxString& text, const wxString& caption) = 0;

    /// Installs the notifier for the whole process (not owned; it must
    /// outlive its use); null puts the default back. Returns the one before.
    static ImportNotifier* SetCurrent(ImportNotifier* notifier);
    /// The installed notifier, or the default one, which only keeps the last messages.
    static ImportNotifier& GetCurrent();
};
