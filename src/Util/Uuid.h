#pragma once

#include <wx/string.h>

/// A new UUID in the form "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x":
/// 36 lower-case hexadecimal characters and hyphens.
wxString NewUuidString();
