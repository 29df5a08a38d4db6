#pragma once

#include <wx/string.h>

#include "Util/UriText.h"

// Paths taken from an archive or from the files in it (entry names, the
// container's full-path, manifest hrefs, cipher references) are resolved
// here, lexically, against the extraction folder. The extraction never makes
// symbolic links, so a lexical check is enough to keep every path inside.
namespace ArchivePaths {

/// The path with "." segments and empty segments dropped and each ".."
/// applied to the segment before it ("/" separates; a backslash is an
/// ordinary character). False for an absolute path, a path holding U+0000,
/// a ".." that would climb above the start, or a path that names the start itself.
bool NormaliseRelative(const wxString& path, wxString* normalised);

/// root + "/" + the normalised form of folder + "/" + reference, where
/// folder is relative to root (empty for root itself); empty text when the
/// result would not lie strictly inside root.
wxString ResolveInside(const wxString& root, const wxString& folder, const wxString& reference);

/// The path of a file inside root relative to root; empty when it is not inside.
wxString RelativeTo(const wxString& root, const wxString& path);

/// root + "/" + the file a reference names when it is read as a URL inside
/// the container, from a file in folder (relative to root, empty for root
/// itself): a leading "/" starts at root, and a ".." at root stays there,
/// so the result always lies inside root. Empty for a reference that holds
/// U+0000 or names root itself.
wxString ResolveReference(const wxString& root, const wxString& folder, const wxString& reference);

/// The relative reference from a file in `fromFolder` to the file `path`,
/// both relative to the same root ("../Images/a.png"); not percent-encoded.
wxString ReferenceBetween(const wxString& fromFolder, const wxString& path);

} // namespace ArchivePaths
