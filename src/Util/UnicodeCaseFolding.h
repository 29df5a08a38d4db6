#pragma once

#include <wx/string.h>

/// The text under Unicode's full case folding (CaseFolding.txt, status C
/// and F, without the Turkic mappings): "ß" becomes "ss", final "ς" and "Σ"
/// become "σ". Unlike lowering through the C library, the result is the
/// same under every locale, the plain C locale included.
wxString FoldCase(const wxString& text);
