/*
 * Checks KxCheckBox toggling and painting. Each box gets solid 16x16 images for unchecked and
 * checked plus a solid skin background, so one pixel on the image and one on a far corner show
 * which state is drawn. SetUp binds the box's wxEVT_KX_CHECKBOX event on the panel and records
 * each reported value and the sender's id. Click sends a press followed by a release.
 */
#include "Controls/ControlsFixture.h"
#include "Controls/KxCheckBox.h"

namespace {
const wxColour Unchecked(0, 0, 255);
const wxColour Checked(0, 255, 0);
const wxColour Skin(255, 128, 0);
} // namespace

class KxCheckBoxTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        m_panel->Bind(wxEVT_KX_CHECKBOX, [this](wxCommandEvent& event) {
            m_toggles.push_back(event.GetInt());
            m_toggledId = event.GetId();
        });
    }

    KxCheckBox* MakeBox(bool withImages = true)
    {
        auto* box = new KxCheckBox(m_panel, 12, "Keep", wxPoint(10, 10), wxSize(80, 20));
        if (withImages) {
            box->SetBitmaps(new wxBitmap(SolidBitmap(16, 16, Unchecked)),
                            new wxBitmap(SolidBitmap(16, 16, Checked)));
        }
        box->SetBackgroundBitmap(SolidBitmap(80, 20, Skin));
        return box;
    }

    void Click(wxWindow* box)
    {
        SendMouse(box, wxEVT_LEFT_DOWN);
        SendMouse(box, wxEVT_LEFT_UP);
    }

    std::vector<int> m_toggles;
    int m_toggledId = 0;
};

TEST_F(KxCheckBoxTest, EachClickTogglesTheBoxItsImageAndReportsTheNewValue)
{
    KxCheckBox* box = MakeBox();
    EXPECT_FALSE(box->GetValue());
    // (8, 8) lies on the 16x16 state image; (75, 2) lies beyond it, on the skin.
    EXPECT_TRUE(ShowsSoon(box, wxPoint(8, 8), Unchecked));
    EXPECT_TRUE(ShowsSoon(box, wxPoint(75, 2), Skin));

    Click(box);
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(ShowsSoon(box, wxPoint(8, 8), Checked));
    // GetValue changes as soon as the release is handled, but the toggle event is waited for.
    ASSERT_TRUE(TestSupport::WaitFor([this] { return m_toggles.size() == 1; }, PaintTimeoutMs));
    EXPECT_EQ(m_toggles[0], 1);
    EXPECT_EQ(m_toggledId, 12);

    Click(box);
    EXPECT_FALSE(box->GetValue());
    EXPECT_TRUE(ShowsSoon(box, wxPoint(8, 8), Unchecked));
    ASSERT_TRUE(TestSupport::WaitFor([this] { return m_toggles.size() == 2; }, PaintTimeoutMs));
    EXPECT_EQ(m_toggles[1], 0);
}

TEST_F(KxCheckBoxTest, OnlyAPressReleasedInsideToggles)
{
    struct Case {
        const char* name;
        std::vector<wxEventType> pointer;
        bool checked;
    };
    // Only a press followed by a release inside toggles. A double-click stands in for the press,
    // so a double-click then a release toggles once.
    const Case cases[] = {
        {"release without press", {wxEVT_LEFT_UP}, false},
        {"press only", {wxEVT_LEFT_DOWN}, false},
        {"released outside", {wxEVT_LEFT_DOWN, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_UP}, false},
        {"double click", {wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_toggles.clear();
        KxCheckBox* box = MakeBox();
        for (wxEventType type : c.pointer) {
            SendMouse(box, type);
        }
        // Settles before checking, so a late toggle event would still show up in the list.
        Settle();
        EXPECT_EQ(box->GetValue(), c.checked);
        EXPECT_EQ(m_toggles, c.checked ? std::vector<int>{1} : std::vector<int>{});
        box->Destroy();
    }
}

TEST_F(KxCheckBoxTest, BoxWithoutImagesStillTogglesAndShowsItsLabel)
{
    // Without images the box keeps its label and skin, and a click still toggles it and reports 1.
    KxCheckBox* box = MakeBox(false);
    EXPECT_EQ(box->GetLabel(), "Keep");
    EXPECT_TRUE(ShowsSoon(box, wxPoint(2, 2), Skin));
    Click(box);
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(TestSupport::WaitFor([this] { return m_toggles == std::vector<int>{1}; }, PaintTimeoutMs));
}
