/*
 * Tests the product name constants, the program and documents paths, UUID generation and the image
 * preview page. The path tests depend on where the test executable sits and on XDG_CONFIG_HOME
 * naming a writable folder. The UUID tests check the form, the fixed version and variant bits, and
 * uniqueness both within one process and across forked children.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <set>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Util/AppConstants.h"
#include "Util/AppPaths.h"
#include "Util/ImagePreviewPage.h"
#include "Util/Uuid.h"
#include "support/TestSupport.h"

// The display name, the product name and PRODUCT_FULL_NAME are the same text, and the build year
// is exactly four digits.
TEST(ProductNames, DisplayNameHasBlanksForEveryPlus)
{
    EXPECT_EQ(GetProductDisplayName(), "Zelquist Quillery Prime");
    EXPECT_EQ(GetProductName(), "Zelquist Quillery Prime");
    EXPECT_EQ(PRODUCT_FULL_NAME, "Zelquist Quillery Prime");
    EXPECT_EQ(GetMakerName(), "Zelquist");
    EXPECT_EQ(GetProductVersion(), "2.1.2");
    EXPECT_TRUE(wxRegEx("^[0-9]{4}$").Matches(GetBuildYear())) << GetBuildYear();
}

// The NCX names are joined so that all four are checked in one comparison. TEXT_FOLDER_PREFIX
// joins a file name directly, with no extra slash.
TEST(ProductNames, SharedConstants)
{
    EXPECT_EQ(MAKER_NAME, "Taldrovex");
    EXPECT_EQ(PRODUCT_NAME, "Quillery");
    EXPECT_EQ(COVER_PAGE_NAME, "cover.html");
    EXPECT_EQ(TEXT_FOLDER_PREFIX + "ch1.html", "Text/ch1.html");
    EXPECT_EQ(TOOLTIP_ITALIC, "Italicize the selected text.");
    EXPECT_EQ(NCX_NAVMAP + NCX_NAVPOINT + NCX_NAVLABEL + NCX_CONTENT, "navMapnavPointnavLabelcontent");
    EXPECT_EQ(DEFAULT_CHAPTER_TITLE, "Chapter");
    EXPECT_TRUE(EMPTY_TEXT.empty());
}

// GetAppDir is the folder of the running test binary, a bin folder. The option file lies in that
// folder's parent. CutBeforeLastSlash returns what comes before the last slash, or an empty string
// when there is none.
TEST(AppPaths, ProgramFolderComesFromTheExecutable)
{
    wxString appDir = GetAppDir();
    EXPECT_TRUE(appDir.EndsWith("/bin")) << appDir;
    EXPECT_TRUE(wxFileName::FileExists(appDir + "/quillery_core_tests"));
    EXPECT_EQ(GetOptionFilePath(), GetAppParentDir() + "/option.cfg");
    EXPECT_EQ(CutBeforeLastSlash("quillery"), "");
    EXPECT_EQ(CutBeforeLastSlash("/usr/bin/quillery"), "/usr/bin");
}

// With no user-dirs file the result is home/Documents, and the folder is created. An
// XDG_DOCUMENTS_DIR line in XDG_CONFIG_HOME's user-dirs.dirs overrides it, with $HOME expanded,
// and that folder is created too. Removing the file brings back the default, so the setting is
// read again on every call.
TEST(AppPaths, DocumentsFolderFollowsXdgElseHomeDocuments)
{
    wxString home = wxGetHomeDir();
    EXPECT_EQ(GetDocumentsDir(), home + "/Documents");
    EXPECT_TRUE(wxDirExists(home + "/Documents"));

    wxString userDirs = wxString(wxGetenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
    TestSupport::WriteBytes(userDirs, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(GetDocumentsDir(), home + "/Papers");
    EXPECT_TRUE(wxDirExists(home + "/Papers"));
    wxRemoveFile(userDirs);
    EXPECT_EQ(GetDocumentsDir(), home + "/Documents");

    EXPECT_EQ(GetProductFilesDir(), home + "/Documents/Zelquist files/Zelquist Quillery Prime");
    EXPECT_TRUE(wxDirExists(GetProductFilesDir()));
}

// 500 draws, each 36 characters of lowercase hex in 8-4-4-4-12 groups, all different.
TEST(Uuid, TextFormIsLowerCaseHexInGroupsOf8_4_4_4_12)
{
    wxRegEx form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    std::set<wxString> seen;
    for (int i = 0; i < 500; ++i) {
        wxString uuid = NewUuidString();
        ASSERT_EQ(uuid.length(), 36u);
        ASSERT_TRUE(form.Matches(uuid)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 500u);
}

// A version-4 UUID: 122 bits drawn at random, the version nibble 4 and the
// variant bits 10. A generator seeded with a few bits repeats across
// program starts, so the first UUIDs of fresh processes are compared too.
TEST(Uuid, EveryUuidIsRandomVersion4AndNoneRepeatsInAProcessOrAcrossProcesses)
{
    // Index 14 is the first digit of the third group and must be 4. Index 19 is the first digit of
    // the fourth group; it must be 8, 9, a or b, which means its top two bits are 10.
    auto checkVersion = [](const wxString& uuid) {
        ASSERT_EQ(uuid.length(), 36u);
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(wxString("89ab").Find(uuid[19]), wxNOT_FOUND) << uuid;
    };
    std::set<wxString> seen;
    // For each of the 32 hex digits, ones collects by OR every bit that was ever 1, and zeros
    // every bit that was ever 0. Both start empty.
    std::string ones(32, '\0');
    std::string zeros(32, '\0');
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const wxString uuid = NewUuidString();
        checkVersion(uuid);
        seen.insert(uuid);
        // Every random bit takes both values over so many draws.
        const wxString hex = wxString(uuid).Remove(23, 1).Remove(18, 1).Remove(13, 1).Remove(8, 1);
        for (size_t d = 0; d < 32; ++d) {
            unsigned long nibble = 0;
            hex.Mid(d, 1).ToULong(&nibble, 16);
            ones[d] = static_cast<char>(ones[d] | nibble);
            zeros[d] = static_cast<char>(zeros[d] | (~nibble & 0xF));
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(count));
    for (size_t d = 0; d < 32; ++d) {
        // Digit 12 is always 0100, so ones must be 0x4 and zeros 0xB. Digit 16 always has bit 8
        // set and bit 4 clear, so ones must be 0xB and zeros 0x7. Every other digit must show all
        // four bits both ways, 0xF and 0xF.
        const int fixedOnes = d == 12 ? 0x4 : d == 16 ? 0x8 : 0;
        const int fixedZeros = d == 12 ? 0xB : d == 16 ? 0x4 : 0;
        EXPECT_EQ(ones[d], static_cast<char>(0xF & ~fixedZeros)) << "digit " << d;
        EXPECT_EQ(zeros[d], static_cast<char>(0xF & ~fixedOnes)) << "digit " << d;
    }

    // Fresh processes: each child writes its first UUID into a pipe.
    const int children = 100;
    std::set<std::string> firsts;
    // Each child writes its first UUID into the pipe and leaves with _exit, which skips the test
    // framework's teardown. The parent closes its write end so that read reaches end of file when
    // the child is done. It then checks the exit status, the form, that no two children match, and
    // that no child matches a parent UUID.
    for (int i = 0; i < children; ++i) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            const std::string uuid = NewUuidString().utf8_string();
            const ssize_t written = write(ends[1], uuid.data(), uuid.size());
            _exit(written == static_cast<ssize_t>(uuid.size()) ? 0 : 1);
        }
        close(ends[1]);
        char buffer[64] = {};
        std::string uuid;
        ssize_t got;
        // Reads until zero, since a pipe may deliver the 36 bytes in more than one piece.
        while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
            uuid.append(buffer, static_cast<size_t>(got));
        }
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        checkVersion(wxString::FromUTF8(uuid));
        EXPECT_TRUE(firsts.insert(uuid).second) << uuid;
        EXPECT_EQ(seen.count(wxString::FromUTF8(uuid)), 0u) << uuid;
    }
}

TEST(ImagePreviewPage, TemplateLinesAndImageSource)
{
    wxArrayString lines = wxSplit(ImagePreviewPageTemplate, '\n', '\0');
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "<!DOCTYPE html>");
    EXPECT_EQ(lines[5], "img.vgc-1 {width: %spx; height: %spx;}</style>");
    EXPECT_EQ(lines[8], "<div><img class=\"vgc-1\" src=\"%s\" /></div>");
    EXPECT_EQ(lines[10], "</html>");

    EXPECT_EQ(ImagePreviewSource(wxString::FromUTF8("/home/u/Images/caf\xC3\xA9 \"1\"&<2>.png")),
              "file:///home/u/Images/caf%C3%A9%20%221%22%26%3C2%3E.png");
    EXPECT_EQ(ImagePreviewSource("/a/b-c_d.~e.jpg"), "file:///a/b-c_d.~e.jpg");
    EXPECT_EQ(PreviewPageBaseUrl, "file:///");
}
