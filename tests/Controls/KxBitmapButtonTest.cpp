/*
 * Drives a KxBitmapButton with synthetic and real pointer events, then samples screen colours to
 * check which image it draws (normal, hover, pressed or disabled) and when a button-clicked
 * command reaches the parent panel. Each image is one solid colour, so a single pixel tells the
 * state. SetUp binds a handler on the panel that counts clicks and records the event's id and
 * source. Tests that loop over cases reset the count and build a fresh button for each case, then
 * destroy it, so buttons never pile up at the same position.
 */
#include <vector>
#include <wx/uiaction.h>

#include "Controls/KxBitmapButton.h"
#include "Controls/ControlsFixture.h"

namespace {
const wxColour Blue(0, 0, 255);
const wxColour Green(0, 255, 0);
const wxColour Yellow(255, 255, 0);
const wxColour Purple(128, 0, 128);
const wxColour White(255, 255, 255);
const wxColour Red(255, 0, 0);
const wxColour Orange(255, 128, 0);
// Same size as every solid bitmap built below, so each image fills the whole button; Centre is its
// middle in client coordinates.
const wxSize ButtonSize(40, 30);
const wxPoint Centre(20, 15);
} // namespace

class KxBitmapButtonTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // The handler is bound on the panel, not the button, so a click is seen only if the
        // button's command event propagates up to its parent.
        m_panel->Bind(wxEVT_COMMAND_BUTTON_CLICKED, [this](wxCommandEvent& event) {
            ++m_clicks;
            m_clickId = event.GetId();
            m_clickSource = event.GetEventObject();
        });
    }

    /// A button like the main frame's File button: identifier 4, normal
    /// blue, hover green, pressed yellow, on a white background.
    KxBitmapButton* MakeButton(bool withHover = true)
    {
        auto* button = new KxBitmapButton(m_panel, 4, wxPoint(20, 20), ButtonSize, wxNO_BORDER);
        // The setters chain, each returning the button. Passing nullptr for hover leaves the
        // button with no hover image, which the red-frame test depends on.
        button->SetNormalBitmap(new wxBitmap(SolidBitmap(40, 30, Blue)))
            ->SetPressedBitmap(new wxBitmap(SolidBitmap(40, 30, Yellow)))
            ->SetHoverBitmap(withHover ? new wxBitmap(SolidBitmap(40, 30, Green)) : nullptr);
        button->SetBackgroundColour(White);
        return button;
    }

    int m_clicks = 0;
    int m_clickId = 0;
    wxObject* m_clickSource = nullptr;
};

TEST_F(KxBitmapButtonTest, OnlyAPressReleasedInsideClicksAndEachStateShowsItsImage)
{
    struct Case {
        const char* name;
        std::vector<wxEventType> pointer;
        int clicks;
        wxColour shown;
    };
    // Each case gives the pointer events in order, the clicks expected and the colour left
    // showing. A release counts only after a press inside, so a second release, a release after
    // leaving or a release with no press adds nothing. A double-click acts as a press, so down,
    // up, double-click, up gives two clicks.
    const std::vector<Case> cases = {
        {"hover", {wxEVT_ENTER_WINDOW}, 0, Green},
        {"pressed", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN}, 0, Yellow},
        {"press and release", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}, 1, Blue},
        {"second release", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_UP}, 1, Blue},
        {"released outside", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_UP}, 0, Blue},
        {"release without press", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_UP}, 0, Green},
        {"double click pressed", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DCLICK}, 0, Yellow},
        {"double click", {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}, 2, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clicks = 0;
        KxBitmapButton* button = MakeButton();
        // Waits for the first paint, so the later colour checks never compare against a window
        // that has not been drawn yet.
        EXPECT_TRUE(ShowsSoon(button, Centre, Blue));
        for (wxEventType type : c.pointer) {
            SendMouse(button, type);
        }
        // The click is handled while the release is: no waiting.
        EXPECT_EQ(m_clicks, c.clicks);
        // The fields are not reset between cases, so id and source are checked only when this case
        // produced a click.
        if (c.clicks > 0) {
            EXPECT_EQ(m_clickId, 4);
            EXPECT_EQ(m_clickSource, button);
        }
        EXPECT_TRUE(ShowsSoon(button, Centre, c.shown));
        // Destroys the button so that the next case's button is the only one at (20, 20).
        button->Destroy();
    }
}

TEST_F(KxBitmapButtonTest, HoverWithoutHoverImageShowsOnlyARedFrameOverTheBackground)
{
    // Without a hover image, entering draws a red frame: the corners and the left edge turn red,
    // while the centre shows the white background colour rather than the blue normal image.
    KxBitmapButton* button = MakeButton(false);
    ASSERT_TRUE(ShowsSoon(button, Centre, Blue));
    SendMouse(button, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(ShowsSoon(button, wxPoint(0, 0), Red));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(39, 29), Red));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(0, 15), Red));
    EXPECT_TRUE(ShowsSoon(button, Centre, White));
}

TEST_F(KxBitmapButtonTest, DisabledButtonShowsItsDisabledImageAndIgnoresThePointer)
{
    // The two flags pick one of three set-ups: a separate purple disabled image, one bitmap given
    // as both normal and disabled, or no disabled image at all, which still shows the normal blue.
    struct Case {
        const char* name;
        bool ownImage;   // a disabled image of its own, else the normal one again
        bool none;       // no disabled image at all
        wxColour shown;
    };
    const Case cases[] = {
        {"own disabled image", true, false, Purple},
        {"normal image again", false, false, Blue},
        {"no disabled image", false, true, Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clicks = 0;
        KxBitmapButton* button = MakeButton();
        if (c.ownImage) {
            button->SetDisabledBitmap(new wxBitmap(SolidBitmap(40, 30, Purple)));
        } else if (!c.none) {
            // What the File button does: its normal image doubles as the disabled one.
            auto* normal = new wxBitmap(SolidBitmap(40, 30, Blue));
            button->SetNormalBitmap(normal)->SetDisabledBitmap(normal);
        }
        button->Disable();
        EXPECT_TRUE(ShowsSoon(button, Centre, c.shown));
        for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_UP}) {
            SendMouse(button, type);
        }
        EXPECT_EQ(button->GetState(), KxBitmapButton::StateDisabled);
        EXPECT_EQ(m_clicks, 0);
        EXPECT_TRUE(ShowsSoon(button, Centre, c.shown));

        // After Enable the normal image returns, and an enter, press, release sequence clicks
        // exactly once, so the ignored pointer events left no pressed or hover state behind.
        button->Enable();
        EXPECT_TRUE(ShowsSoon(button, Centre, Blue));
        for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            SendMouse(button, type);
        }
        EXPECT_EQ(m_clicks, 1);
        button->Destroy();
    }
}

TEST_F(KxBitmapButtonTest, BackgroundBitmapShowsThroughTheImagesMaskUntilAColourReplacesIt)
{
    // Left half of the image is masked out.
    wxImage image(40, 30);
    // The left half uses the colour the mask is built from, so those pixels are transparent; the
    // right half is opaque blue.
    image.SetRGB(wxRect(0, 0, 20, 30), 255, 0, 255);
    image.SetRGB(wxRect(20, 0, 20, 30), 0, 0, 255);
    auto* normal = new wxBitmap(image);
    normal->SetMask(new wxMask(*normal, wxColour(255, 0, 255)));

    auto* button = new KxBitmapButton(m_panel, 4, wxPoint(20, 20), ButtonSize, wxNO_BORDER);
    button->SetNormalBitmap(normal);
    // No background colour is set yet, so the masked half shows the orange background bitmap.
    button->SetBackgroundBitmap(SolidBitmap(40, 30, Orange));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(5, 15), Orange));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(35, 15), Blue));

    // Setting a colour replaces the background bitmap; Refresh requests the repaint in which the
    // white takes over the masked half.
    button->SetBackgroundColour(White);
    button->Refresh();
    EXPECT_TRUE(ShowsSoon(button, wxPoint(5, 15), White));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(35, 15), Blue));

    // A background image that failed to load leaves the colour, not what was there before.
    button->SetBackgroundBitmap(SolidBitmap(40, 30, Orange));
    ASSERT_TRUE(ShowsSoon(button, wxPoint(5, 15), Orange));
    button->SetBackgroundBitmap(wxNullBitmap);
    EXPECT_TRUE(ShowsSoon(button, wxPoint(5, 15), White));
    EXPECT_TRUE(ShowsSoon(button, wxPoint(35, 15), Blue));
}

TEST_F(KxBitmapButtonTest, ButtonWithoutImagesShowsItsBackgroundAndStillClicks)
{
    // The File button when the theme archive is missing.
    auto* button = new KxBitmapButton(m_panel, 4, wxPoint(20, 20), ButtonSize, wxNO_BORDER);
    button->SetBackgroundColour(White);
    EXPECT_TRUE(ShowsSoon(button, Centre, White));
    // A button with no images still runs the press-and-release logic and clicks once.
    for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        SendMouse(button, type);
    }
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(KxBitmapButtonTest, RealPointerClickReachesTheParentOnce)
{
    KxBitmapButton* button = MakeButton();
    ASSERT_TRUE(ShowsSoon(button, Centre, Blue));
    wxUIActionSimulator pointer;
    // The simulator works in screen coordinates: the button's position in the panel plus Centre,
    // converted by the panel.
    pointer.MouseMove(m_panel->ClientToScreen(button->GetPosition() + Centre));
    EXPECT_TRUE(ShowsSoon(button, Centre, Green));
    pointer.MouseDown();
    EXPECT_TRUE(ShowsSoon(button, Centre, Yellow));
    pointer.MouseUp();
    // A real release travels through the system's event queue, so the click is waited for here
    // instead of checked at once as after SendMouse.
    EXPECT_TRUE(TestSupport::WaitFor([this] { return m_clicks > 0; }, PaintTimeoutMs));
    Settle();
    EXPECT_EQ(m_clicks, 1);
    EXPECT_EQ(m_clickId, 4);
    // Moves the real pointer off the button so it is not left hovering over it.
    pointer.MouseMove(1200, 1000);
    Settle();
}
