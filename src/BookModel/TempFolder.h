#pragma once

#include <wx/string.h>

/// A new scratch folder named by a UUID inside the scratchpad under the
/// user's documents folder. It does not own the folder: the folder stays on
/// disk until a later start of the program empties the scratchpad. Beside it
/// lies "<uuid>.lock", locked by this process until it ends, so that another
/// instance starting meanwhile leaves the folder alone.
class TempFolder
{
public:
    /// Creates a new folder (with its missing parents); a failure is not reported.
    TempFolder();
    virtual ~TempFolder() = default;

    /// The scratchpad: documents folder + "/Taldrovex/Quillery/scratchpad".
    static wxString GetScratchpadPath();
    /// A new folder path inside the scratchpad, named by a new UUID.
    static wxString GetNewFolderPath();

    /// Removes every entry of the scratchpad except the folders (and their
    /// lock files) whose lock a running process holds; the scratchpad stays.
    static void EmptyScratchpad();

    /// The folder's absolute path.
    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
};
