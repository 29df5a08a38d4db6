#include <gtest/gtest.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/statusbr.h>

#include "Controls/AboutDialog.h"
#include "Controls/KxHyperLinkCtrl.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "support/HiddenThemeArchive.h"

namespace {

class AboutCommand : public FrameFixture
{
};

} // namespace

TEST_F(AboutCommand, HelpPageAboutShowsTheBoxWithTheProductLinkWithoutABook)
{
    MakeFrame();
    ASSERT_FALSE(m_frame->GetProductLink().empty());
    wxString shownLink;
    wxSize shownSize;
    bool wasAboutBox = false;
    m_dialogs.Queue([&](wxDialog& dialog) {
        wasAboutBox = dialog.IsKindOf(wxCLASSINFO(AboutDialog));
        shownSize = dialog.GetSize();
        for (wxWindow* child : dialog.GetChildren()) {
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
        EXPECT_TRUE(wxRect(shownSize).Contains(button)) << button.x << "," << button.y;
    }
}
