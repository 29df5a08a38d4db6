#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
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

/// One entry of a folder listing.
struct FolderEntry
{
    wxString name;
    bool isFolder = false; // a folder, or a link to one
};

/// The entries of the folder (hidden ones included, "." and ".." not), in
/// the order the file system lists them; false when it cannot be read. The
/// kind comes from the listing itself where the file system gives it.
bool ListFolder(const wxString& path, std::vector<FolderEntry>& entries);

/// Makes the folder and every missing parent (mode before the umask);
/// true when the folder exists afterwards. One call for a folder whose
/// parent exists; parents are only looked at when the folder cannot be made.
bool MakeFolderPath(const wxString& path, int mode);

/// Copies a regular file over the target: an existing target (a link
/// included) is replaced by a new file, whose permission bits become the
/// source's whatever the umask. False when the copy failed.
bool CopyFileReplacing(const wxString& source, const wxString& target);

/// The bytes of a regular file (links followed); false when it is no
/// regular file, cannot be read, or was shorter than its size.
bool ReadWholeFile(const wxString& path, std::string& bytes);

/// Creates or truncates the file (mode 0666 before the umask) and writes
/// the bytes; false when it cannot be opened, written or closed, or is no
/// regular file (a pipe is refused without being waited on).
bool WriteWholeFile(const wxString& path, const char* data, std::size_t size);

/// What the zip writer records of a file; links are followed.
struct FileStatus
{
    bool folder = false;
    bool ownerWritable = false;
    std::uint64_t size = 0;
    /// Seconds since 1970-01-01 UTC: last access, last modification, last status change.
    std::int64_t accessTime = 0;
    std::int64_t modificationTime = 0;
    std::int64_t changeTime = 0;
    /// The nanoseconds of the last modification beyond its second, and the
    /// file's inode: with the size, they tell a file that was written since.
    std::int64_t modificationNanoseconds = 0;
    std::uint64_t inode = 0;
};

/// The status of the file at the path; false when there is none.
bool GetFileStatus(const wxString& path, FileStatus& status);
/// The status of an open file; false on a failure.
bool GetFileStatus(int fd, FileStatus& status);

/// Opens a regular file (links followed) for reading, with its size and
/// permission bits (07777); -1 when it cannot be opened or is no regular
/// file. What is no regular file (a pipe) is refused without being waited
/// on. Close it with CloseFile.
int OpenRegularFileForReading(const wxString& path, std::uint64_t& size, unsigned& permissions);
/// Creates or truncates the file for writing (0666 before the umask); -1
/// when it cannot be opened. Close it with CloseFile.
int OpenForWriting(const wxString& path);
/// Opens the file for appending, creating it (0666 before the umask); -1
/// when it cannot be opened. Close it with CloseFile.
int OpenForAppending(const wxString& path);
/// Closes the file; false when the system reports a failure (of a late write).
bool CloseFile(int fd);

/// Reads until the buffer is full or the file ends: the count read, or -1 on an error.
long ReadFromFile(int fd, void* data, std::size_t size);
/// Writes all the bytes at the file's position (at its end when it was
/// opened for appending), in one call where the system allows; false on a failure.
bool WriteToFile(int fd, const void* data, std::size_t size);
/// Writes all the bytes at the offset, leaving the file's position alone; false on a failure.
bool WriteToFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size);

} // namespace Platform
