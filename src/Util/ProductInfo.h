#pragma once

#include <wx/string.h>

// The names under which the product appears on the user's machine: the log
// folders, the window title, message captions and the About box.

/// "Zelquist": the maker's name in the log path.
wxString GetMakerName();
/// "Zelquist Quillery Prime": window title, message caption, a log-path level.
wxString GetProductDisplayName();
/// The same text as GetProductDisplayName.
wxString GetProductName();
/// The version the About box shows.
wxString GetProductVersion();
/// The four-digit year the program was compiled in.
wxString GetBuildYear();
