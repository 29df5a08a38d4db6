#include "Platform/FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Platform {

namespace {

RemoveFailure FailureFor(int error)
{
    switch (error) {
    case ENOENT:
        return RemoveFailure::PathInvalid;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
        return RemoveFailure::InUse;
    default:
        return RemoveFailure::NotEmptyOrNotDir;
    }
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// Works on a folder opened by descriptor, so that a folder swapped for a
// link during the walk is never entered.
void RemoveContentsAt(int folderFd, const std::string& folderPath, const RemoveFailureReporter& report)
{
    int listFd = dup(folderFd);
    std::unique_ptr<DIR, DirCloser> dir(listFd >= 0 ? fdopendir(listFd) : nullptr);
    if (!dir) {
        if (listFd >= 0) {
            close(listFd);
        }
        report(FailureFor(errno), wxString::FromUTF8(folderPath));
        return;
    }
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = folderPath + "/" + name;
        struct stat info;
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            report(FailureFor(errno), wxString::FromUTF8(path));
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int childFd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                report(FailureFor(errno), wxString::FromUTF8(path));
                continue;
            }
            RemoveContentsAt(childFd, path, report);
            close(childFd);
            if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
                report(FailureFor(errno), wxString());
            }
        } else if (unlinkat(folderFd, name.c_str(), 0) != 0) {
            report(FailureFor(errno), wxString::FromUTF8(path));
        }
    }
}

} // namespace

bool RenameNoReplace(const wxString& oldPath, const wxString& newPath)
{
    std::string from = oldPath.utf8_string();
    std::string to = newPath.utf8_string();
    long result = syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without renameat2 support: a hard link cannot replace
    // an existing name either, and dropping the old link completes the move.
    if (link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

void RemoveFolderContents(const wxString& folder, const RemoveFailureReporter& report)
{
    std::string path = folder.utf8_string();
    int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        report(FailureFor(errno), wxString());
        return;
    }
    RemoveContentsAt(folderFd, path, report);
    close(folderFd);
}

} // namespace Platform
