#pragma once

#include <wx/crt.h>
#include <wx/string.h>

// The character tests the reference updaters read markup and style-sheet
// text with, so that a quote or a keyword is read alike in both.
namespace SourceText {

/// True for the two characters that open and close a quoted value.
inline bool IsQuote(wxUniChar c)
{
    return c == '"' || c == '\'';
}

/// True when the text holds `word` at `at`, to the letter.
inline bool StartsAt(const wxString& text, size_t at, const wxString& word)
{
    return text.compare(at, word.length(), word) == 0;
}

/// True when the text holds `word` at `at`, ignoring case.
// Compares as IsSameAs(word, false) would on the text at that place, without
// copying it out: this runs at every character of a style sheet or chapter.
inline bool StartsAtNoCase(const wxString& text, size_t at, const wxString& word)
{
    if (at + word.length() > text.length()) {
        return false;
    }
    for (size_t k = 0; k < word.length(); ++k) {
        if (wxTolower(text[at + k]) != wxTolower(word[k])) {
            return false;
        }
    }
    return true;
}

} // namespace SourceText
