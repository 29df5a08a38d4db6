#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <set>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include "Util/AppConstants.h"
#include "Util/AppPaths.h"
#include "Util/ImagePreviewPage.h"
#include "Util/Uuid.h"
#include "support/TestSupport.h"

TEST(ProductNames, DisplayNameHasBlanksForEveryPlus)
{
    EXPECT_EQ(GetProductDisplayName(), "Zelquist Quillery Prime");
    EXPECT_EQ(GetProductName(), "Zelquist Quillery Prime");
    EXPECT_EQ(PRODUCT_FULL_NAME, "Zelquist Quillery Prime");
    EXPECT_EQ(GetMakerName(), "Zelquist");
    EXPECT_EQ(GetProductVersion(), "2.1.2");
    EXPECT_TRUE(wxRegEx("^[0-9]{4}$").Matches(GetBuildYear())) << GetBuildYear();
}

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

TEST(AppPaths, ProgramFolderComesFromTheExecutable)
{
    wxString appDir = GetAppDir();
    EXPECT_TRUE(appDir.EndsWith("/bin")) << appDir;
    EXPECT_TRUE(wxFileName::FileExists(appDir + "/quillery_core_tests"));
    EXPECT_EQ(GetOptionFilePath(), GetAppParentDir() + "/option.cfg");
    EXPECT_EQ(CutBeforeLastSlash("quillery"), "");
    EXPECT_EQ(CutBeforeLastSlash("/usr/bin/quillery"), "/usr/bin");
}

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
