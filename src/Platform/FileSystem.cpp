/*
 * Gives the program its POSIX file operations: listing a folder, creating a folder path, copying,
 * whole-file and descriptor-level reading and writing, file status, renaming without replacing,
 * and emptying a folder. Reading and copying open through OpenRegularFileForReading, which accepts
 * only a regular file and hands back its size and mode bits. WriteAll and ReadFull carry every
 * transfer across short counts and EINTR, and Descriptor closes its descriptor on every way out
 * unless Close was called first. Emptying a folder walks it by descriptor and hands each failure
 * to the caller's reporter instead of stopping.
 */
#include "Platform/FileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace Platform {

namespace {

// ENOENT gives PathInvalid; permission, busy and read-only errors give InUse; everything else,
// ENOTEMPTY or ENOTDIR for instance, gives NotEmptyOrNotDir.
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
    // fdopendir takes over the descriptor it is given and closedir closes it, so the listing works
    // on a duplicate; folderFd stays open for the *at calls and is closed by whoever opened it.
    int listFd = dup(folderFd);
    std::unique_ptr<DIR, DirCloser> dir(listFd >= 0 ? fdopendir(listFd) : nullptr);
    if (!dir) {
        // fdopendir failed, so the duplicate was never taken over and must be closed here.
        if (listFd >= 0) {
            close(listFd);
        }
        report(FailureFor(errno), wxString::FromUTF8(folderPath));
        return;
    }
    // A failed entry is reported and the walk goes on with the next one; nothing is returned.
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = folderPath + "/" + name;
        // The listing names the entry's own kind (a link is a link); only
        // file systems that leave it out need a look of their own.
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            // AT_SYMLINK_NOFOLLOW makes a link count as a non-folder, so it is unlinked itself and
            // never followed.
            if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                report(FailureFor(errno), wxString::FromUTF8(path));
                continue;
            }
            folder = S_ISDIR(info.st_mode);
        }
        if (folder) {
            // O_NOFOLLOW makes the open fail if the name has become a link since it was listed;
            // the entry is then reported and skipped.
            int childFd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                report(FailureFor(errno), wxString::FromUTF8(path));
                continue;
            }
            // The contents go first: AT_REMOVEDIR on a folder that still holds anything fails with
            // ENOTEMPTY.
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

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    // A result of zero, or any error other than EINTR, ends the write as a failure even if part of
    // the data went out.
    while (size > 0) {
        ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Reads until the buffer is full or the file ends; -1 on an error.
ssize_t ReadFull(int fd, char* data, std::size_t size)
{
    // A 10-byte request on a 4-byte file returns 4; a later call at the end returns 0.
    std::size_t total = 0;
    while (total < size) {
        ssize_t got = read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        // The member is set to -1 before close, so the destructor never closes the descriptor a
        // second time, even when close fails; the result lets callers catch errors reported only
        // at close.
        int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

bool CopyData(int in, int out)
{
    // The kernel copies without a round trip through this process; file
    // systems that cannot do it get the plain loop.
    for (bool first = true;; first = false) {
        // Null offsets make the kernel use and advance both files' positions; each call moves at
        // most 1 GiB, and a result of 0 means the source is used up.
        ssize_t done = copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (done == 0) {
            return true;
        }
        if (done > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        // Only a first call that fails with one of these "not possible here" errors falls back to
        // the loop; any error after data has moved is a failure.
        if (!first || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                       errno != EPERM)) {
            return false;
        }
        break;
    }
    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

} // namespace

bool ListFolder(const wxString& path, std::vector<FolderEntry>& entries)
{
    // Cleared before the open, so a failed call also leaves the vector empty.
    entries.clear();
    std::string folder = path.utf8_string();
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return false;
    }
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry found;
        found.name = wxString::FromUTF8(name);
        // A link or an entry of unknown kind is stat'ed through any link, so a link to a folder
        // counts as a folder and a broken link as not one.
        if (entry->d_type == DT_DIR) {
            found.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            found.isFolder = stat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(found);
    }
    return true;
}

bool MakeFolderPath(const wxString& path, int mode)
{
    std::string native = path.utf8_string();
    // Trailing slashes are cut, but a lone "/" is kept: "a/b//" becomes "a/b".
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    if (native.empty()) {
        return false;
    }
    if (mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0) {
        return true;
    }
    // ENOENT means a parent is missing: "/x/y/z" first creates "/x/y", recursing as far as needed,
    // and then retries itself. A name directly under "/" or without any slash has no parent to
    // make and fails.
    if (errno == ENOENT) {
        std::string::size_type slash = native.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            return false;
        }
        if (!MakeFolderPath(wxString::FromUTF8(native.substr(0, slash)), mode)) {
            return false;
        }
        if (mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0) {
            return true;
        }
    }
    // Any other outcome, EEXIST included, is a success only if a folder now stands at the path,
    // for instance one that already existed.
    struct stat info;
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CopyFileReplacing(const wxString& source, const wxString& target)
{
    std::uint64_t size = 0;
    unsigned permissions = 0;
    Descriptor in(OpenRegularFileForReading(source, size, permissions));
    if (in.Get() < 0) {
        return false;
    }
    std::string to = target.utf8_string();
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    // Creation takes the permission bits only, reduced by the umask; the fchmod below sets the
    // source's full mode.
    const mode_t mode = permissions & 0777;
    int fd = open(to.c_str(), flags, mode);
    // O_EXCL refuses any existing name, a link included, so an existing target is unlinked and a
    // new file created in its place.
    if (fd < 0 && errno == EEXIST) {
        // A new file, never writing through what stood there (a link may point anywhere).
        if (unlink(to.c_str()) != 0) {
            return false;
        }
        fd = open(to.c_str(), flags, mode);
    }
    Descriptor out(fd);
    if (out.Get() < 0) {
        return false;
    }
    // Created under the umask; the copy carries the source's bits exactly.
    bool copied = fchmod(out.Get(), permissions) == 0;
    // The data is copied even when fchmod failed; the call succeeds only if both steps and the
    // close do.
    copied = CopyData(in.Get(), out.Get()) && copied;
    return out.Close() && copied;
}

bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    std::uint64_t length = 0;
    unsigned permissions = 0;
    Descriptor in(OpenRegularFileForReading(path, length, permissions));
    if (in.Get() < 0) {
        return false;
    }
    // The size is the one fstat saw at open: a file that shrank since gives a short read and
    // false, and bytes added later are not read.
    std::size_t size = static_cast<std::size_t>(length);
    bytes.resize(size);
    if (size == 0) {
        return true;
    }
    ssize_t got = ReadFull(in.Get(), &bytes[0], size);
    return got == static_cast<ssize_t>(size);
}

bool WriteWholeFile(const wxString& path, const char* data, std::size_t size)
{
    // Non-blocking, so that a pipe standing under the name is refused, not
    // waited on until something reads it; only a regular file is written.
    Descriptor out(open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    struct stat info;
    // O_TRUNC has already run by this check; a pipe with no reader fails at open, and anything
    // else that is not a regular file is refused here.
    if (out.Get() < 0 || fstat(out.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    bool written = WriteAll(out.Get(), data, size);
    return out.Close() && written;
}

int OpenRegularFileForReading(const wxString& path, std::uint64_t& size, unsigned& permissions)
{
    // Non-blocking, so that a pipe standing under the name is refused, not waited on.
    const int fd = open(path.utf8_str().data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    // 07777 keeps the setuid, setgid and sticky bits along with the permission bits.
    permissions = static_cast<unsigned>(info.st_mode & 07777);
    return fd;
}

int OpenForWriting(const wxString& path)
{
    // Unlike WriteWholeFile, this accepts whatever stands under the name and may block on a pipe.
    return open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int OpenForAppending(const wxString& path)
{
    return open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

bool CloseFile(int fd)
{
    // A negative descriptor gives false without calling close.
    return fd >= 0 && close(fd) == 0;
}

long ReadFromFile(int fd, void* data, std::size_t size)
{
    // The byte count, 0 at the end of the file, or -1 on an error.
    return static_cast<long>(ReadFull(fd, static_cast<char*>(data), size));
}

bool WriteToFile(int fd, const void* data, std::size_t size)
{
    return fd >= 0 && WriteAll(fd, static_cast<const char*>(data), size);
}

bool WriteToFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite leaves the file position alone, so the offset is moved on here after each partial
        // write.
        ssize_t done = pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        offset += static_cast<std::uint64_t>(done);
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

namespace {

void FillStatus(const struct stat& info, FileStatus& status)
{
    status.folder = S_ISDIR(info.st_mode);
    status.ownerWritable = (info.st_mode & S_IWUSR) != 0;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.accessTime = static_cast<std::int64_t>(info.st_atime);
    status.modificationTime = static_cast<std::int64_t>(info.st_mtime);
    status.changeTime = static_cast<std::int64_t>(info.st_ctime);
    status.modificationNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
}

} // namespace

bool GetFileStatus(const wxString& path, FileStatus& status)
{
    struct stat info;
    // stat follows links, so the status is that of the link's target.
    if (stat(path.utf8_str().data(), &info) != 0) {
        return false;
    }
    FillStatus(info, status);
    return true;
}

bool GetFileStatus(int fd, FileStatus& status)
{
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return false;
    }
    FillStatus(info, status);
    return true;
}

bool RenameNoReplace(const wxString& oldPath, const wxString& newPath)
{
    std::string from = oldPath.utf8_string();
    std::string to = newPath.utf8_string();
    // renameat2 is called through syscall directly; with RENAME_NOREPLACE an existing target fails
    // with EEXIST instead of being replaced.
    long result = syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result == 0) {
        return true;
    }
    // Only EINVAL and ENOSYS mean the flag or call is unsupported; EEXIST and every other error
    // end here as a failure.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without renameat2 support: a hard link cannot replace
    // an existing name either, and dropping the old link completes the move.
    if (link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // If the old name cannot be dropped, the new link is removed so the file keeps only its old
    // name.
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

void RemoveFolderContents(const wxString& folder, const RemoveFailureReporter& givenReport)
{
    // A caller that gives no reporter wants failures passed over.
    const RemoveFailureReporter report =
        givenReport ? givenReport : RemoveFailureReporter([](RemoveFailure, const wxString&) {});
    std::string path = folder.utf8_string();
    // No O_NOFOLLOW here: a link given as the folder itself is followed, and only entries below it
    // are never entered through links.
    int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        report(FailureFor(errno), wxString());
        return;
    }
    RemoveContentsAt(folderFd, path, report);
    close(folderFd);
}

} // namespace Platform
