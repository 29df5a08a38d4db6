/*
 * Checks two platform helpers against the real file system. One is a watch over a fixed list of
 * folders that answers whether any of them holds an entry with a given name. The other is a copy
 * that replaces its target. The watch tests change the folders between questions with plain system
 * calls to show that each answer reflects the folders at that moment, even after one is removed
 * and made again. The copy test runs one source through several kinds of existing target, then
 * tries two sources that must fail.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <wx/filename.h>

#include "Platform/FileSystem.h"
#include "Platform/FolderNameWatch.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {

// Two empty folders inside one temporary directory. dir is declared first because default member
// initializers run in declaration order, and Join needs it before first and second are built.
struct TwoFolders
{
    ScopedTempDir dir;
    wxString first = dir.Join("first");
    wxString second = dir.Join("second");

    TwoFolders()
    {
        // Flags 0 makes only the last path component, which is enough because dir already exists.
        wxFileName::Mkdir(first, 0777, 0);
        wxFileName::Mkdir(second, 0777, 0);
    }
};

} // namespace

TEST(FolderNameWatch, AnswersFollowTheFoldersAsTheyChangeBetweenQuestions)
{
    TwoFolders folders;
    WriteBytes(folders.first + "/before.txt", "x");
    // Only bare names are asked about, never paths; a name counts when either watched folder holds
    // it.
    Platform::FolderNameWatch watch({folders.first, folders.second});
    EXPECT_TRUE(watch.Contains("before.txt"));
    EXPECT_FALSE(watch.Contains("later.txt"));

    // Each change made after the first question, by any means, is seen by the next one.
    WriteBytes(folders.second + "/later.txt", "x");
    EXPECT_TRUE(watch.Contains("later.txt"));
    // A move between the two watched folders: the old name must vanish and the new one appear.
    ASSERT_EQ(std::rename((folders.first + "/before.txt").utf8_str(), (folders.second + "/moved.txt").utf8_str()), 0);
    EXPECT_FALSE(watch.Contains("before.txt"));
    EXPECT_TRUE(watch.Contains("moved.txt"));
    ASSERT_EQ(unlink((folders.second + "/later.txt").utf8_str()), 0);
    EXPECT_FALSE(watch.Contains("later.txt"));
    // Folders and dangling links count as entries too; nothing outside the folders does.
    wxFileName::Mkdir(folders.first + "/sub", 0777, 0);
    // The link's target does not exist, so a check that followed links would not find this entry.
    ASSERT_EQ(symlink("/nowhere/at/all", (folders.second + "/link").utf8_str()), 0);
    WriteBytes(folders.dir.Join("outside.txt"), "x");
    EXPECT_TRUE(watch.Contains("sub"));
    EXPECT_TRUE(watch.Contains("link"));
    EXPECT_FALSE(watch.Contains("outside.txt"));
    // The watched folders' own names are entries of their parent, which is not watched.
    EXPECT_FALSE(watch.Contains("first"));
}

TEST(FolderNameWatch, AFolderThatGoesAwayIsLookedAtDirectly)
{
    TwoFolders folders;
    Platform::FolderNameWatch watch({folders.first, folders.second});
    EXPECT_FALSE(watch.Contains("a.txt"));
    // Removing one folder must not stop the watch from answering for the other.
    ASSERT_EQ(rmdir(folders.second.utf8_str()), 0);
    WriteBytes(folders.first + "/a.txt", "x");
    EXPECT_TRUE(watch.Contains("a.txt"));
    // The folder made again under its old path is the one asked about.
    wxFileName::Mkdir(folders.second, 0777, 0);
    WriteBytes(folders.second + "/b.txt", "x");
    EXPECT_TRUE(watch.Contains("b.txt"));
}

TEST(FileSystemCopy, TheCopyIsANewFileWithTheSourcesBytesAndPermissions)
{
    ScopedTempDir dir;
    const wxString source = dir.Join("source.txt");
    WriteBytes(source, "the bytes");
    // A distinct mode that the copy must reproduce.
    ASSERT_EQ(chmod(source.utf8_str(), 0640), 0);
    WriteBytes(dir.Join("aside.txt"), "left alone");

    struct Case
    {
        const char* what;
        std::function<void(const wxString&)> prepare;
    };
    // Each kind of target starts fresh. The cases are no file at all, a longer file the copy must
    // not leave bytes of, a link to aside.txt that must be replaced rather than written through,
    // and a link whose missing target must not be created.
    const Case cases[] = {
        {"no file yet", [](const wxString&) {}},
        {"an older file", [](const wxString& target) { WriteBytes(target, "an older and longer text"); }},
        {"a link to another file",
         [&dir](const wxString& target) { ASSERT_EQ(symlink(dir.Join("aside.txt").utf8_str(), target.utf8_str()), 0); }},
        {"a dangling link",
         [&dir](const wxString& target) { ASSERT_EQ(symlink(dir.Join("nowhere").utf8_str(), target.utf8_str()), 0); }},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // index gives each case its own target, target0.txt to target3.txt.
        const wxString target = dir.Join(wxString::Format("target%d.txt", index++));
        test.prepare(target);
        ASSERT_TRUE(Platform::CopyFileReplacing(source, target));
        EXPECT_EQ(ReadBytes(target), "the bytes");
        struct stat info;
        // lstat rather than stat, so a target that is still a link is caught instead of followed.
        ASSERT_EQ(lstat(target.utf8_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // Masking with 07777 keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadBytes(dir.Join("aside.txt")), "left alone");
        EXPECT_FALSE(TestSupport::PathExists(dir.Join("nowhere")));
    }
    // A missing source and a directory given as the source must both report failure.
    EXPECT_FALSE(Platform::CopyFileReplacing(dir.Join("missing.txt"), dir.Join("copy.txt")));
    EXPECT_FALSE(Platform::CopyFileReplacing(dir.Path(), dir.Join("copy.txt")));
}
