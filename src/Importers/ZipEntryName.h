#pragma once

#include <string>
#include <wx/string.h>

/// The name of an archive entry as text: read as UTF-8 when its bytes are
/// valid UTF-8, whether or not the entry carries the UTF-8 flag (many tools
/// write UTF-8 without it), else as code page 437, the zip format's original
/// encoding, so that no entry is lost for its name.
wxString DecodeZipEntryName(const std::string& bytes);
