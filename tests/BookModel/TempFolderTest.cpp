/*
 * Exercises TempFolder on the real scratchpad under the home directory. A new folder is named by a
 * lowercase UUID and stays on disk after its object is destroyed. EmptyScratchpad then removes
 * folders, lock files, loose files and links, unless a held lock beside a folder guards it. Locks
 * are taken through Platform::ScratchLock, and many folders must share one open descriptor.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include <unistd.h>
#include <memory>
#include <vector>
#include <wx/dir.h>
#include <wx/file.h>

#include "BookModel/TempFolder.h"
#include "Platform/ScratchLock.h"

TEST(TempFolder, NewFolderIsAUuidInsideTheScratchpad)
{
    wxString scratchpad = wxGetHomeDir() + "/Documents/Taldrovex/Quillery/scratchpad";
    EXPECT_EQ(TempFolder::GetScratchpadPath(), scratchpad);

    wxString path;
    {
        TempFolder folder;
        path = folder.GetPath();
        EXPECT_TRUE(wxFileName::DirExists(path));
    }
    // The folder outlives its object: the next start empties the scratchpad.
    EXPECT_TRUE(wxFileName::DirExists(path));
    // The name is a UUID in lowercase 8-4-4-4-12 hex form, placed directly inside the scratchpad.
    wxRegEx form("^" + scratchpad + "/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(form.Matches(path)) << path;

    TempFolder other;
    EXPECT_NE(other.GetPath(), path);
}

namespace {

void MakeFolderWithFile(const wxString& folder)
{
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    wxFile(folder + "/content.txt", wxFile::write).Write("x");
}

} // namespace

TEST(TempFolder, EmptyingTheScratchpadSparesFoldersInUse)
{
    const wxString scratchpad = TempFolder::GetScratchpadPath();
    TempFolder ours; // held by this run
    const wxString oldRun = scratchpad + "/old-run";
    const wxString released = scratchpad + "/released";
    const wxString heldElsewhere = scratchpad + "/held-elsewhere";
    MakeFolderWithFile(oldRun);
    MakeFolderWithFile(released);
    // A lock file that nobody holds guards nothing, so both the folder and its lock are removed.
    wxFile(released + ".lock", wxFile::write);
    // This process holds the lock through ScratchLock with no TempFolder involved, and that lock
    // alone must spare its folder.
    ASSERT_TRUE(Platform::ScratchLock::HoldForProcess(heldElsewhere + ".lock"));
    MakeFolderWithFile(heldElsewhere);
    wxFile(scratchpad + "/stray.lock", wxFile::write);
    wxFile(scratchpad + "/loose-file", wxFile::write);
    // A link out of the scratchpad goes as a link; what it points at stays.
    const wxString outside = wxGetHomeDir() + "/outside-scratchpad";
    MakeFolderWithFile(outside);
    // symlink returns 0 on success; without the link, the check on it below would pass vacuously.
    ASSERT_EQ(symlink(outside.utf8_str(), (scratchpad + "/link").utf8_str()), 0);

    TempFolder::EmptyScratchpad();

    EXPECT_TRUE(wxFileName::DirExists(ours.GetPath()));
    EXPECT_TRUE(wxFileName::FileExists(ours.GetPath() + ".lock"));
    EXPECT_TRUE(wxFileName::FileExists(heldElsewhere + "/content.txt"));
    EXPECT_TRUE(wxFileName::FileExists(heldElsewhere + ".lock"));
    EXPECT_FALSE(wxFileName::Exists(oldRun));
    EXPECT_FALSE(wxFileName::Exists(released));
    EXPECT_FALSE(wxFileName::Exists(released + ".lock"));
    EXPECT_FALSE(wxFileName::Exists(scratchpad + "/stray.lock"));
    EXPECT_FALSE(wxFileName::Exists(scratchpad + "/loose-file"));
    // Not following the link tests the link itself; following it would find the outside folder,
    // which must survive.
    EXPECT_FALSE(wxFileName::Exists(scratchpad + "/link", wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_TRUE(wxFileName::FileExists(outside + "/content.txt"));
    EXPECT_TRUE(wxFileName::DirExists(scratchpad));
}

TEST(TempFolder, ScratchFoldersShareOneLockDescriptor)
{
    const auto openDescriptors = [] {
        wxArrayString entries;
        // Each entry of /proc/self/fd is one descriptor this process has open.
        wxDir::GetAllFiles("/proc/self/fd", &entries, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
        return entries.size();
    };
    TempFolder first;
    const size_t before = openDescriptors();
    std::vector<std::unique_ptr<TempFolder>> folders;
    for (int i = 0; i < 50; ++i) {
        folders.push_back(std::make_unique<TempFolder>());
    }
    // Fifty more folders may add at most one descriptor in all, so their locks share one open
    // file.
    EXPECT_LE(openDescriptors(), before + 1);
    // Each is still held: an emptying leaves all of them.
    TempFolder::EmptyScratchpad();
    for (const auto& folder : folders) {
        EXPECT_TRUE(wxFileName::DirExists(folder->GetPath()));
        // A fresh ScratchLock on each lock must fail to acquire, which proves the folder's lock is
        // still held.
        EXPECT_FALSE(Platform::ScratchLock(folder->GetPath() + ".lock").IsAcquired());
    }
}
