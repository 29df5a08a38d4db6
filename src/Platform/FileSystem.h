#pragma once

#include <functional>
#include <wx/string.h>

namespace Platform {

/// Renames a file; fails, leaving both files as they were, when the new
/// name already exists. True on success.
bool RenameNoReplace(const wxString& oldPath, const wxString& newPath);

/// What went wrong while emptying a folder, in the terms the caller reports.
enum class RemoveFailure
{
    PathInvalid,     // the entry or folder does not exist
    InUse,           // access refused or the entry is busy
    NotEmptyOrNotDir // a folder that could not be removed or read as a folder
};

/// Called for every entry that could not be listed or removed: the failure
/// and the entry's path (empty for the folder's own listing).
using RemoveFailureReporter = std::function<void(RemoveFailure, const wxString&)>;

/// Removes everything inside the folder, recursively, and leaves the folder
/// itself. Symbolic links are removed as links: nothing outside the folder
/// is touched.
void RemoveFolderContents(const wxString& folder, const RemoveFailureReporter& report);

} // namespace Platform
