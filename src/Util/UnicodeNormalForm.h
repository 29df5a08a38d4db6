#pragma once

#include <wx/string.h>

// Archives made on one system and package documents written on another
// often spell one name in two Unicode forms ("ü" as one character or as "u"
// and a combining diaeresis); names are compared in one form so that both
// spellings find the same file.

/// The text in Normalization Form C: canonical decomposition, canonical
/// ordering of combining marks, then canonical composition (Hangul
/// syllables included). Text already in that form comes back unchanged.
wxString ToNfc(const wxString& text);
