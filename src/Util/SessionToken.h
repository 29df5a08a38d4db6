#pragma once

#include <wx/string.h>

/// A random word made anew for each run of the program and the same for the
/// whole run: 32 lower-case hexadecimal characters. Marks the program puts
/// into text it hands out and reads back carry it, so that a mark found in
/// that text is known for one of its own and no text from elsewhere can
/// forge one.
const wxString& SessionToken();
