/*
 * Answers name questions from memory: each watched folder has a set of entry names, filled by one
 * listing and then kept current from inotify notices read without blocking. Start opens the notice
 * descriptor, adds one watch per folder and only then lists them. Contains drains the notices
 * before each answer. When a drain fails, Contains stops the watch and tries Start again in the
 * same call. Only a failed Start sets m_unavailable, after which every question falls back to
 * lstat in each folder.
 */
#include "Platform/FolderNameWatch.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Only changes to names in the folder, and the folder itself going away or moving, are watched,
// because a file's contents never change the answer; IN_ONLYDIR makes the watch fail on a path
// that is not a folder.
constexpr std::uint32_t WatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Deleter that closes the listing handle on every return from ListNames.
struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// Adds names to the set without clearing it first; false only when the folder cannot be opened.
bool ListNames(const std::string& folder, std::set<std::string>& names)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return false;
    }
    while (dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.insert(entry->d_name);
        }
    }
    return true;
}

} // namespace

// Kept as UTF-8 bytes because inotify, opendir and lstat take native byte paths.
FolderNameWatch::FolderNameWatch(const std::vector<wxString>& folders)
{
    for (const wxString& folder : folders) {
        m_folders.push_back(folder.utf8_string());
    }
}

FolderNameWatch::~FolderNameWatch()
{
    Stop();
}

// Closing the descriptor drops all of its watches at once, so they are not removed one by one;
// m_fd at -1 is what tells Contains to restart or to fall back.
void FolderNameWatch::Stop()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_watches.clear();
    m_names.clear();
}

bool FolderNameWatch::Start()
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    // Watched first, listed after: a change during the listing is in both,
    // and the notices, applied last, leave the lists as the folders are.
    for (const std::string& folder : m_folders) {
        // For a folder already watched on this descriptor through another path, inotify_add_watch
        // returns the same watch number, which is how the duplicate check below finds it.
        int watch = inotify_add_watch(m_fd, folder.c_str(), WatchedEvents);
        bool seen = false;
        for (int earlier : m_watches) {
            seen = seen || earlier == watch;
        }
        if (watch < 0 || seen) {
            // Two paths of one folder would share their notices: looked at directly instead.
            Stop();
            return false;
        }
        m_watches.push_back(watch);
    }
    // Index for index with m_watches, so the position of a notice's watch picks the set it
    // changes.
    m_names.resize(m_folders.size());
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        if (!ListNames(m_folders[i], m_names[i])) {
            Stop();
            return false;
        }
    }
    return true;
}

bool FolderNameWatch::TakeNotices()
{
    // Aligned because the notices are read in place as inotify_event records.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (got == 0) {
            return false;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A record is the header plus len bytes of NUL-padded name; stepping past it first
            // lets the continue below skip it.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // IN_IGNORED arrives when a watch is dropped, for example after its folder is deleted,
            // so a set could no longer follow its folder.
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                return false; // notices were lost, or a folder is no longer where it was
            }
            std::size_t folder = 0;
            while (folder < m_watches.size() && m_watches[folder] != event->wd) {
                ++folder;
            }
            // A notice without a name concerns the watched folder itself, not one of its entries.
            if (folder == m_watches.size() || event->len == 0) {
                continue;
            }
            std::string name(event->name); // the name is padded with NULs
            // A rename inside one folder comes as IN_MOVED_FROM then IN_MOVED_TO: renaming a to b
            // erases a, then inserts b.
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                m_names[folder].insert(name);
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                m_names[folder].erase(name);
            }
        }
        // With a 16-byte header and a NAME_MAX of 255, the largest record takes 272 bytes, so any
        // read of 16112 bytes or fewer drained the queue; a fuller read loops to read again.
        if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) {
            // A read returns every queued notice that fits: room left for the
            // largest one means none was left behind.
            return true;
        }
    }
}

// lstat does not follow links, so a dangling link still counts as present; any lstat failure
// counts as absent.
bool FolderNameWatch::LookAtFolders(const std::string& name) const
{
    for (const std::string& folder : m_folders) {
        struct stat info;
        if (lstat((folder + "/" + name).c_str(), &info) == 0) {
            return true;
        }
    }
    return false;
}

bool FolderNameWatch::Contains(const wxString& name)
{
    std::string native = name.utf8_string();
    // Such names can never be in the sets, because readdir gives single components and the dots
    // are skipped, so the folders themselves answer: "." is found in any folder that exists.
    if (native.empty() || native.find('/') != std::string::npos || native == "." || native == "..") {
        return LookAtFolders(native);
    }
    if (m_fd >= 0 && !TakeNotices()) {
        Stop();
    }
    // A watch stopped by a failed drain is restarted here at once, so one lost notice does not
    // turn off the watch for good.
    if (m_fd < 0 && !m_unavailable && !Start()) {
        m_unavailable = true;
    }
    if (m_fd < 0) {
        return LookAtFolders(native);
    }
    for (const std::set<std::string>& names : m_names) {
        if (names.count(native) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace Platform
