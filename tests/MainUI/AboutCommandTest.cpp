/*
 * Sends the About ribbon command to a test frame and checks the dialog it opens: its class, a 400
 * by 300 size, and the product link, which also appears in the status bar. It also checks the box
 * when the theme archive is hidden and when its images do not load. Each test queues a handler on
 * m_dialogs before sending the click. The handler is given the opened dialog, records what it
 * needs, and returns 0.
 */
#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/statusbr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Controls/AboutDialog.h"
#include "Controls/KxHyperLinkCtrl.h"
#include "Controls/ThemeBitmap.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "support/HiddenThemeArchive.h"
#include "support/LogCatcher.h"
#include "support/TestSupport.h"

namespace {

class AboutCommand : public FrameFixture
{
};

using TestSupport::LogCatcher;

// While it lives, the theme archive that the program finds is one whose
// About box images are all damaged.
class DamagedAboutImages
{
public:
    // Builds the archive under the temporary root at the path the theme lookup uses. Each listed
    // image becomes an entry holding the same bytes, which do not load as a picture. Local file
    // lookups are then rooted there.
    DamagedAboutImages()
    {
        const wxString archive = m_root.Path() + GetThemeArchivePath();
        TestSupport::WriteBytes(archive, "");   // makes the folders
        wxFileOutputStream file(archive);
        wxZipOutputStream zip(file);
        for (const char* name : {"image/base/background.png", "image/application/application.png",
                                 "image/base/close-normal.png", "image/base/close-current.png",
                                 "image/base/close-pressed.png", "image/about/ok-normal.png",
                                 "image/about/ok-current.png", "image/about/ok-pressed.png"}) {
            zip.PutNextEntry(name);
            const char damaged[] = "\x89PNG\r\n\x1a\n and then nothing of a picture";
            zip.Write(damaged, sizeof damaged - 1);
        }
        // Close finishes the zip file; if it failed, the archive could not be read and the test
        // would only cover a missing archive.
        EXPECT_TRUE(zip.Close());
        wxLocalFSHandler::Chroot(m_root.Path());
    }
    // Resetting the root to empty lets tests that run later see the real files again.
    ~DamagedAboutImages() { wxLocalFSHandler::Chroot(wxEmptyString); }

private:
    // As a member, the folder outlives the constructor and is removed only after the destructor
    // body has reset the root.
    TestSupport::ScopedTempDir m_root;
};

} // namespace

TEST_F(AboutCommand, HelpPageAboutShowsTheBoxWithTheProductLinkWithoutABook)
{
    MakeFrame();
    ASSERT_FALSE(m_frame->GetProductLink().empty());
    wxString shownLink;
    wxSize shownSize;
    bool wasAboutBox = false;
    // The handler only reads from the dialog. Its checks run after Send returns, which is why it
    // captures by reference.
    m_dialogs.Queue([&](wxDialog& dialog) {
        wasAboutBox = dialog.IsKindOf(wxCLASSINFO(AboutDialog));
        shownSize = dialog.GetSize();
        for (wxWindow* child : dialog.GetChildren()) {
            // If the box had several link controls, only the last one's URL would be kept.
            if (auto* link = wxDynamicCast(child, KxHyperLinkCtrl)) {
                shownLink = link->GetURL();
            }
        }
        return 0;
    });
    Send(CommandId::About, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.DialogCount(), 1);
    EXPECT_TRUE(wasAboutBox);
    EXPECT_EQ(shownLink, m_frame->GetProductLink());
    // The same size is expected with the theme present, hidden, and damaged.
    EXPECT_EQ(shownSize, wxSize(400, 300));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), m_frame->GetProductLink());
}

TEST_F(AboutCommand, WithoutTheThemeArchiveTheBoxIsPlainAndItsButtonsLieInside)
{
    MakeFrame();
    TestSupport::HiddenThemeArchive hidden;
    wxSize shownSize;
    std::vector<wxRect> buttons;
    m_dialogs.Queue([&](wxDialog& dialog) {
        shownSize = dialog.GetSize();
        // Buttons are looked up by id 2 and wxID_OK. A missing one is skipped, so the size check
        // below reports it.
        for (wxWindowID id : {2, static_cast<int>(wxID_OK)}) {
            if (wxWindow* button = dialog.FindWindow(id)) {
                buttons.push_back(button->GetRect());
            }
        }
        return 0;
    });
    Send(CommandId::About, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_dialogs.DialogCount(), 1);
    EXPECT_EQ(shownSize, wxSize(400, 300));
    ASSERT_EQ(buttons.size(), 2u);
    for (const wxRect& button : buttons) {
        // wxRect built from a size starts at 0,0, so each button's rectangle, which is relative to
        // the dialog, must fit within 400 by 300.
        EXPECT_TRUE(wxRect(shownSize).Contains(button)) << button.x << "," << button.y;
    }
}

TEST_F(AboutCommand, DamagedImagesOfTheBoxLogNothing)
{
    MakeFrame();
    DamagedAboutImages damaged;
    // Confirms the damaged archive is really in use; otherwise the test could pass using the real
    // images.
    ASSERT_FALSE(LoadThemeBitmap("image/base/background.png", wxBITMAP_TYPE_PNG).IsOk());
    wxSize shownSize;
    LogCatcher log;
    m_dialogs.Queue([&](wxDialog& dialog) {
        shownSize = dialog.GetSize();
        return 0;
    });
    Send(CommandId::About, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // Pushes buffered log records to the catcher so that any message the box produced is counted.
    wxLog::FlushActive();
    EXPECT_EQ(m_dialogs.DialogCount(), 1);
    EXPECT_EQ(shownSize, wxSize(400, 300));
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}
