#pragma once

#include <string>
#include <wx/string.h>

// wxString holds UTF-32 on this platform while the XML library speaks UTF-16
// (its XMLCh is char16_t). Every crossing between the two goes through these,
// so characters outside the Basic Multilingual Plane survive as surrogate pairs.

/// The UTF-16 code units of the text; characters above U+FFFF become surrogate pairs.
std::u16string ToUtf16(const wxString& text);

/// The text of `length` UTF-16 code units; a lone surrogate becomes U+FFFD.
wxString FromUtf16(const char16_t* units, std::size_t length);

/// Appends the text of `length` UTF-16 code units, as FromUtf16 makes it, to `text`.
void AppendUtf16(wxString& text, const char16_t* units, std::size_t length);

/// Appends the text of `length` UTF-16 code units, as FromUtf16 makes it,
/// to `bytes` in UTF-8.
void AppendUtf16AsUtf8(std::string& bytes, const char16_t* units, std::size_t length);

/// The text of a zero-terminated UTF-16 string; empty for a null pointer.
wxString FromUtf16(const char16_t* units);
