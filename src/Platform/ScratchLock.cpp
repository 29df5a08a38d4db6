#include "Platform/ScratchLock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// One lock for the whole process: the first lock file made is locked and
// kept open until the process ends (closing it would drop the lock); every
// later lock file is a hard link to it, so one descriptor guards them all.
// flock works on the file, not the name, so a lock taken through any of the
// names conflicts with the one held here.
std::mutex g_heldMutex;
int g_heldDescriptor = -1;
std::string g_heldPath;

bool SameFile(int fd, const char* path)
{
    struct stat byDescriptor;
    struct stat byPath;
    return fstat(fd, &byDescriptor) == 0 && stat(path, &byPath) == 0
        && byDescriptor.st_dev == byPath.st_dev && byDescriptor.st_ino == byPath.st_ino;
}

bool LinkToHeld(const char* path)
{
    return g_heldDescriptor >= 0 && link(g_heldPath.c_str(), path) == 0 && SameFile(g_heldDescriptor, path);
}

} // namespace

bool ScratchLock::HoldForProcess(const wxString& lockPath)
{
    const wxScopedCharBuffer path = lockPath.utf8_str();
    std::lock_guard<std::mutex> lock(g_heldMutex);
    if (LinkToHeld(path)) {
        return true;
    }
    // Another instance may take and delete a lock file between our open and
    // our flock; then the locked file is no longer the one at the path, so try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        if (SameFile(fd, path)) {
            // Later lock files link to this one. A descriptor held before
            // (whose file could no longer be linked to) stays open: it still
            // guards the folders locked through it.
            g_heldDescriptor = fd;
            g_heldPath = path.data();
            return true;
        }
        close(fd);
    }
    return false;
}

ScratchLock::ScratchLock(const wxString& lockPath)
    : m_path(lockPath)
{
    m_fd = open(lockPath.utf8_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_acquired = (errno == ENOENT);
        return;
    }
    m_acquired = flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

ScratchLock::~ScratchLock()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void ScratchLock::RemoveLockFile()
{
    if (m_acquired && m_fd >= 0) {
        unlink(m_path.utf8_str());
    }
}

} // namespace Platform
