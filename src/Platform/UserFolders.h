#pragma once

#include <wx/string.h>

namespace Platform {

/// The program's own executable file, read from the system rather than argv[0].
wxString ExecutablePath();

/// The user's documents folder: the XDG documents folder, else "$HOME/Documents";
/// created when missing. Empty when neither can be determined.
wxString DocumentsFolder();

} // namespace Platform
