#pragma once

#include <set>
#include <wx/string.h>

class TextResource;

// Which book files a text refers to: every attribute that names a file
// (src, href, xlink:href, poster, data, longdesc, cite, altimg, and each URL
// of a srcset list), every CSS url(...) and @import "..." inside it,
// resolved the way a reading system resolves it, so that "a.png" is never
// taken for "banana.png".
namespace ReferencedFiles {

/// The book-relative paths ("Images/a.png") of the files the text's
/// references name, resolved against the referring file's folder ("Text");
/// references with a scheme, bare fragments and paths that climb out of the
/// book give nothing.
std::set<wxString> BookPaths(const wxString& text, const wxString& referrerFolder);

/// BookPaths of the file's current text (the file on disk while its text
/// was never set), resolved against the file's own folder.
std::set<wxString> BookPathsOf(const TextResource& referrer);

} // namespace ReferencedFiles
