#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Util/UriText.h"

#include "SourceUpdates/ReferenceUpdates.h"

// How a reference written inside a book file (an href, a src, a CSS url) is
// turned into the file it names and back. The importers build the keys of
// the reference-update map with the same NormalisePath and PercentDecode, so
// that a reference and the key of its file meet in one map look-up.
namespace ReferencePaths {

/// ".": the segment that names the folder itself.
extern const wxString CurrentFolderName;
/// "..": the segment that names the parent folder.
extern const wxString ParentFolderName;

/// True when the value starts with a URI scheme and a ":" ("http:", "mailto:", "data:").
bool CarriesScheme(const wxString& value);

/// True for a network-path reference ("//host/x"): it names a server, so
/// it is never read as a path from the container's root.
bool IsNetworkPath(const wxString& value);

/// The path with "." segments, empty segments and each ".." with the segment
/// before it removed; a leading "/" stays. A ".." that climbs above the top
/// of an absolute path is dropped, above a relative one it is kept.
wxString NormalisePath(const wxString& path);

/// The path before its last "/"; empty when it has none.
wxString FolderOf(const wxString& path);

/// The steps from a folder of the book to the book's top: "../" for each of
/// the folder's segments ("Text" gives "../"); empty for the top itself.
wxString StepsToTop(const wxString& bookFolder);

/// The one rule by which every file kind's references follow the files: the
/// reference `value`, as written in a file whose folder was `oldFolder`
/// (absolute, as the map's keys), rewritten for that file's new folder
/// `newFolder` (relative to the book's top, where the package document lies:
/// "Text", or empty for the top). The reference's path, before any "?query"
/// or "#fragment", is resolved against the old folder and looked up in the
/// map, as written and else in Unicode form C (the importers enter that form
/// of every key too); when found, the file's path from the new folder,
/// percent-encoded, followed by the value's query and fragment as written.
/// When the old folder lies in the map's container root, the path is read
/// as a URL there: one starting with "/" from the root, and a ".." at the
/// root stays at it. The value unchanged when it is empty, a bare fragment,
/// carries a scheme, is a network-path reference ("//host/x"), starts with "/" and the map has no container root
/// holding the old folder, when the old folder is empty, or when the map
/// holds no file at that place.
wxString UpdatedReference(const wxString& value, const wxString& oldFolder, const wxString& newFolder,
                          const ReferenceUpdateMap& updates);

/// "srcset": the attribute that holds a list of references, each with its descriptor.
extern const wxString SourceSetAttributeName;

/// The names of the attributes of a chapter, a drawing or a page whose
/// values name files: href, xlink:href, src, srcset, data, poster, longdesc,
/// cite and altimg (the image standing in for a formula). Lower case; the
/// one list the updaters, the delete question, the unused-image search and
/// the import all read (through NamesFiles).
const wxArrayString& ChapterFileAttributeNames();

/// True when an attribute of this qualified name names files: its name, or
/// its name without prefix, is one of ChapterFileAttributeNames, case ignored.
bool NamesFiles(const wxString& qualifiedName);

/// The value of an attribute named `name` (without prefix) that names
/// files, rewritten by UpdatedReference: in a srcset list every URL, its
/// descriptor and the commas and blanks kept; any other value whole.
wxString UpdatedAttributeValue(const wxString& name, const wxString& value, const wxString& oldFolder,
                               const wxString& newFolder, const ReferenceUpdateMap& updates);

} // namespace ReferencePaths
