#pragma once

#include <vector>
#include <wx/string.h>

// Percent-encoding of the paths written inside book files (hrefs, srcs,
// CSS urls) and of the paths read from archives and manifests. One pair of
// rules for reading and writing, so keys and look-ups cannot drift apart.

/// The text with its %XX escapes decoded as UTF-8; unchanged when it holds no
/// escape or the decoded bytes are not UTF-8. A "%" that starts no escape stays.
wxString PercentDecode(const wxString& text);

/// The path percent-encoded for a URI path: ASCII letters, digits, "/" and
/// "-._~!$&*+,;=:@" stay; everything else (blanks, quotes, parentheses,
/// "%", "#", "?", non-ASCII as UTF-8 bytes) is escaped.
wxString PercentEncodePath(const wxString& path);

/// A reference as it stands in a markup attribute read as the path it names:
/// the character references a file name's "&", "<", ">" or quotes are
/// written as are turned back into those characters. Other text stays.
wxString UnescapeAttributeValue(wxString value);

/// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(wxUniChar c);

/// A run of characters inside a text: where it starts and how long it is.
struct TextSpan
{
    size_t start;
    size_t length;
};

/// Where the URLs of a srcset list ("a.png 1x, b.png 2x") lie in it, in
/// order: each candidate's URL, read as a reader reads it (the characters up
/// to the next blank, without the commas that end a candidate), its width or
/// density descriptor left out. None for an empty or blank list.
std::vector<TextSpan> SourceSetUrls(const wxString& list);
