#include "Platform/ScratchLock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// The descriptors stay open on purpose: closing one would drop its lock, and
// the folders they guard are used until the process ends.
std::mutex g_heldMutex;
std::vector<int> g_heldDescriptors;

bool SameFile(int fd, const char* path)
{
    struct stat byDescriptor;
    struct stat byPath;
    return fstat(fd, &byDescriptor) == 0 && stat(path, &byPath) == 0
        && byDescriptor.st_dev == byPath.st_dev && byDescriptor.st_ino == byPath.st_ino;
}

} // namespace

bool ScratchLock::HoldForProcess(const wxString& lockPath)
{
    const wxScopedCharBuffer path = lockPath.utf8_str();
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
            std::lock_guard<std::mutex> lock(g_heldMutex);
            g_heldDescriptors.push_back(fd);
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
