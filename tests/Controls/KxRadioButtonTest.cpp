/*
 * Checks KxRadioButton selection through a shared KxRadioGroup. SetUp creates three buttons with
 * ids 20 to 22, stacked 30 pixels apart in the fixture's group, each with solid unselected and
 * selected images. Selection is read both from the group, where -1 means none, and from the screen
 * through ShowSelection. The panel collects the ids of wxEVT_KX_RADIO_BUTTON_SELECTED events. The
 * last test destroys a button, or the group, first, to check that either may go before the other.
 */
#include <memory>

#include "Controls/ControlsFixture.h"
#include "Controls/KxRadioButton.h"
#include "Controls/KxRadioGroup.h"

namespace {
const wxColour Unselected(0, 0, 255);
const wxColour Selected(0, 255, 0);
} // namespace

class KxRadioButtonTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        m_panel->Bind(wxEVT_KX_RADIO_BUTTON_SELECTED,
                      [this](wxCommandEvent& event) { m_selectedIds.push_back(event.GetId()); });
        for (int i = 0; i < 3; ++i) {
            auto* button = new KxRadioButton(m_panel, 20 + i, wxString::Format("Choice %d", i), &m_group,
                                             wxPoint(10, 10 + 30 * i), wxSize(100, 24));
            button->SetBitmaps(SolidBitmap(16, 16, Unselected), SolidBitmap(16, 16, Selected));
            m_buttons.push_back(button);
        }
    }

    /// What each button's image shows, in order: true for selected.
    ::testing::AssertionResult ShowSelection(int selected) const
    {
        // Stops at the first button that shows the wrong image and appends its index, so the
        // failure says which button it was.
        for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i) {
            // The image is centred vertically: rows 4 to 19 of the 24.
            auto shown = ShowsSoon(m_buttons[i], wxPoint(8, 12), i == selected ? Selected : Unselected);
            if (!shown) {
                return shown << " (button " << i << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    KxRadioGroup m_group;
    std::vector<KxRadioButton*> m_buttons;
    std::vector<int> m_selectedIds;
};

TEST_F(KxRadioButtonTest, PressingAButtonSelectsItAloneInItsGroupAndReportsIt)
{
    EXPECT_EQ(m_group.GetSelection(), -1);
    EXPECT_TRUE(ShowSelection(-1));

    // A press alone selects here, with no release needed.
    SendMouse(m_buttons[1], wxEVT_LEFT_DOWN);
    EXPECT_EQ(m_group.GetSelection(), 1);
    EXPECT_TRUE(ShowSelection(1));
    ASSERT_TRUE(TestSupport::WaitFor([this] { return !m_selectedIds.empty(); }, PaintTimeoutMs));
    EXPECT_EQ(m_selectedIds, std::vector<int>{21});

    SendMouse(m_buttons[2], wxEVT_LEFT_DOWN);
    EXPECT_FALSE(m_buttons[1]->GetValue());
    EXPECT_TRUE(m_buttons[2]->GetValue());
    EXPECT_TRUE(ShowSelection(2));
    ASSERT_TRUE(TestSupport::WaitFor([this] { return m_selectedIds.size() == 2; }, PaintTimeoutMs));
    EXPECT_EQ(m_selectedIds[1], 22);

    // Pressing the selected button again changes nothing and says nothing.
    SendMouse(m_buttons[2], wxEVT_LEFT_DOWN);
    Settle();
    EXPECT_EQ(m_selectedIds.size(), 2u);
    EXPECT_TRUE(ShowSelection(2));
}

TEST_F(KxRadioButtonTest, SetValueSelectsWithinTheGroupWithoutAnEvent)
{
    // Selecting button 0 and then button 2 by value leaves only button 2 selected, and neither
    // call sends the event.
    m_buttons[0]->SetValue(true);
    m_buttons[2]->SetValue(true);
    Settle();
    EXPECT_TRUE(ShowSelection(2));
    EXPECT_EQ(m_group.GetSelection(), 2);
    EXPECT_TRUE(m_selectedIds.empty());
}

TEST_F(KxRadioButtonTest, ButtonsAndGroupMayGoInEitherOrder)
{
    m_buttons[1]->SetValue(true);
    // Deleting the selected button clears the group's selection to -1. The erase keeps m_buttons
    // in step, so m_buttons[1] is now the button with id 22, which the group still reports as
    // selection 2.
    delete m_buttons[1];
    m_buttons.erase(m_buttons.begin() + 1);
    EXPECT_EQ(m_group.GetSelection(), -1);
    SendMouse(m_buttons[1], wxEVT_LEFT_DOWN);
    EXPECT_EQ(m_group.GetSelection(), 2);

    // A group that goes first leaves its buttons working on their own.
    auto group = std::make_unique<KxRadioGroup>();
    // alone's group is destroyed on the next line. Afterwards its group pointer is null, and a
    // press still selects it and sends the second event; the first came from the press above.
    auto* alone = new KxRadioButton(m_panel, 30, "Alone", group.get(), wxPoint(150, 10), wxSize(100, 24));
    group.reset();
    EXPECT_EQ(alone->GetGroup(), nullptr);
    SendMouse(alone, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(alone->GetValue());
    EXPECT_TRUE(TestSupport::WaitFor([this] { return m_selectedIds.size() == 2; }, PaintTimeoutMs));
}
