#pragma once

#include <set>
#include <string>
#include <vector>
#include <wx/string.h>

namespace Platform {

/// Answers "does one of these folders hold an entry of this name?" for a
/// fixed set of folders, asked once per file added to a book. The folders
/// are listed once and the system's change notices keep the lists up to
/// date, so that a question costs one read of the notices instead of one
/// look-up per folder. Where notices are not to be had (or were lost) every
/// question looks at the folders themselves; the answers are the same.
class FolderNameWatch
{
public:
    explicit FolderNameWatch(const std::vector<wxString>& folders);
    ~FolderNameWatch();
    FolderNameWatch(const FolderNameWatch&) = delete;
    FolderNameWatch& operator=(const FolderNameWatch&) = delete;

    /// True when one of the folders holds an entry (of any kind, a link not
    /// followed) of that name.
    bool Contains(const wxString& name);

private:
    bool Start();
    void Stop();
    /// Applies the notices that came in; false when the lists can no longer be trusted.
    bool TakeNotices();
    bool LookAtFolders(const std::string& name) const;

    std::vector<std::string> m_folders;
    std::vector<int> m_watches;               // one per folder
    std::vector<std::set<std::string>> m_names; // one per folder
    int m_fd = -1;
    bool m_unavailable = false;
};

} // namespace Platform
