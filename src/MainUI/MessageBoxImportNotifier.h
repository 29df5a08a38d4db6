#pragma once

#include "Importers/ImportNotifier.h"

/// Shows the importers' messages to the user in message boxes.
class MessageBoxImportNotifier : public ImportNotifier
{
public:
    /// A message box with OK; an empty caption gives the toolkit's default caption.
    void ShowMessage(const wxString& text, const wxString& caption) override;
};
