#pragma once

#include <wx/string.h>

namespace Platform {

/// Advisory locks on the lock files beside scratch folders. A running
/// program holds the lock of every scratch folder it made until it ends, so
/// that another instance emptying the scratchpad at its start leaves them.
class ScratchLock
{
public:
    /// Creates the lock file if needed and locks it for the rest of the
    /// process's life (all of a process's lock files share one open file).
    /// False when the file cannot be made or is held elsewhere.
    static bool HoldForProcess(const wxString& lockPath);

    /// Takes the lock without waiting; IsHeld() tells whether it was taken.
    /// A missing lock file is not created and counts as not held elsewhere.
    explicit ScratchLock(const wxString& lockPath);
    ~ScratchLock();
    ScratchLock(const ScratchLock&) = delete;
    ScratchLock& operator=(const ScratchLock&) = delete;

    /// True when this object holds the lock (or there was no lock file).
    bool IsAcquired() const { return m_acquired; }
    /// Removes the lock file while the lock is still held; nothing when not acquired.
    void RemoveLockFile();

private:
    wxString m_path;
    int m_fd = -1;
    bool m_acquired = false;
};

} // namespace Platform
