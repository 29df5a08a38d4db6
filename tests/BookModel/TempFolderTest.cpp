#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include "BookModel/TempFolder.h"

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
    wxRegEx form("^" + scratchpad + "/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(form.Matches(path)) << path;

    TempFolder other;
    EXPECT_NE(other.GetPath(), path);
}
