/*
 * Drives the skinned About box modally over a green full-screen-sized frame and checks its layout,
 * its ways of closing, its cut-round corners and its mouse drag. Each test builds the box through
 * Make, and ShowModalDriven then runs a callback while the box is up. The callback inspects the
 * box's children, reads screen pixels through GDK, and closes the box by sending a button command.
 * After the modal run, each test checks that the result is zero. Because paint and shape can reach
 * the display late, screen reads poll through WaitFor for up to SettleMs.
 */
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "Controls/AboutDialog.h"
#include "Controls/KxBitmapButton.h"
#include "Controls/KxHyperLinkCtrl.h"
#include "Controls/KxStaticBitmap.h"
#include "Controls/KxStaticText.h"
#include "Controls/ThemeBitmap.h"
#include "Util/ProductInfo.h"
#include "support/EngineWait.h"
#include "support/DialogDriver.h"
#include "support/TestSupport.h"
#include "support/WindowShot.h"

namespace {

using TestSupport::ShowModalDriven;
using TestSupport::WaitFor;

// wxFRAME_SHAPED permits giving the box a shape, which is what the corner test looks for.
const long BoxStyle = wxBORDER_NONE | wxFRAME_SHAPED;
const long SettleMs = 3000;
const wxString Link = "https://quillery.example/product";

// The backdrop's colour, which the About box itself never shows.
const wxColour Backdrop(0, 255, 0);


// Only direct children are searched, so the box's controls must be its immediate children for the
// tests to find them.
std::vector<wxWindow*> ChildrenOf(wxWindow& window, wxClassInfo* kind)
{
    std::vector<wxWindow*> found;
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsKindOf(kind)) {
            found.push_back(child);
        }
    }
    return found;
}

// What the screen shows at the point now: read from the display itself, as
// a shaped window's corners are the windows beneath it there.
wxColour ScreenPixel(const wxPoint& at)
{
    // Copies a 1x1 pixbuf from the root window at screen coordinates. A null result yields an
    // invalid wxColour, which matches neither Backdrop nor a skin colour.
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (pixel == nullptr) {
        return wxColour();
    }
    const guchar* rgb = gdk_pixbuf_get_pixels(pixel);
    // The first three bytes are read as red, green and blue. The pixbuf is released only after the
    // colour has been built from its memory.
    wxColour colour(rgb[0], rgb[1], rgb[2]);
    g_object_unref(pixel);
    return colour;
}

// The event goes straight through the window's own handler, so the box reacts before the call
// returns, without any real pointer.
void SendMouse(wxWindow& window, wxEventType type, const wxPoint& position, bool leftDown)
{
    wxMouseEvent event(type);
    event.SetEventObject(&window);
    event.SetPosition(position);
    event.SetLeftDown(leftDown);
    window.GetEventHandler()->ProcessEvent(event);
}

// A click on the button of the identifier; a command of an identifier that
// no control has (the system's close) goes to the box itself.
void Click(wxDialog& dialog, wxWindowID id)
{
    wxWindow* button = dialog.FindWindow(id);
    wxWindow* target = button ? button : &dialog;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// The About box over a plain green backdrop, so that what the screen shows
// where the box's corners are cut away can be told from the box itself.
class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing skin fails setup, so no test runs with a broken bitmap by accident.
        m_skin = LoadThemeBitmap("image/base/background.png", wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(m_skin.IsOk()) << "the theme archive has no About box skin";
        // The frame is borderless, at the origin and 1280x1024, so pixels the box cuts away show
        // Backdrop wherever the box opens within that area.
        m_backdrop = new wxFrame(nullptr, wxID_ANY, "backdrop", wxPoint(0, 0), wxSize(1280, 1024), wxBORDER_NONE);
        auto* panel = new wxPanel(m_backdrop);
        panel->SetBackgroundColour(Backdrop);
        m_backdrop->Show();
        // Yielding lets the backdrop map and paint before any box appears over it.
        wxTheApp->Yield(true);
    }
    void TearDown() override
    {
        // wxWidgets destroys top-level windows lazily; the yield lets the frame actually go before
        // the next test builds its own.
        m_backdrop->Destroy();
        wxTheApp->Yield(true);
    }

    /// Makes the box as the About command does, with the given skin and link.
    void Make(AboutDialog& box, wxBitmap* skin, const wxString& link, const wxSize& size)
    {
        box.SetProductLink(link);
        // A null skin is accepted; the box then keeps the given size as a plain rectangle.
        ASSERT_TRUE(box.CreateSkinned(skin, nullptr, wxID_ANY, "About", wxDefaultPosition, size, BoxStyle));
    }

    wxBitmap m_skin;
    wxFrame* m_backdrop = nullptr;
};

::testing::AssertionResult IsCentred(wxWindow* control)
{
    const int width = control->GetParent()->GetSize().GetWidth();
    const wxRect rect = control->GetRect();
    // Passes only when the left edge sits exactly at half the spare width, using integer division.
    // For example, a 100-wide control in a 400-wide box must be at x 150. A zero width fails, so
    // an unsized control never counts as centred.
    if (rect.GetWidth() > 0 && std::abs(rect.GetLeft() - (width - rect.GetWidth()) / 2) <= 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "control at x " << rect.GetLeft() << ", width " << rect.GetWidth()
                                         << " in a box " << width << " wide";
}

} // namespace

TEST_F(AboutBox, ShowsLogoProductVersionCopyrightAndLinkCentredAndEachButtonEndsItWithZero)
{
    // Each pass closes the box by a different route: identifier 2 (the top-right close button),
    // OK, and a close command.
    for (wxWindowID button : {2, static_cast<int>(wxID_OK), static_cast<int>(wxID_CLOSE)}) {
        SCOPED_TRACE(button);
        AboutDialog box;
        Make(box, &m_skin, Link, m_skin.GetSize());
        EXPECT_EQ(box.GetSize(), m_skin.GetSize());
        std::vector<wxString> texts;
        wxString linkLabel, linkUrl;
        int result = ShowModalDriven(box, [&](wxDialog& d) {
            for (wxWindow* text : ChildrenOf(d, wxCLASSINFO(KxStaticText))) {
                texts.push_back(text->GetLabel());
                EXPECT_TRUE(IsCentred(text)) << text->GetLabel();
            }
            std::vector<wxWindow*> logos = ChildrenOf(d, wxCLASSINFO(KxStaticBitmap));
            EXPECT_EQ(logos.size(), 1u);
            for (wxWindow* logo : logos) {
                EXPECT_TRUE(IsCentred(logo));
                EXPECT_EQ(static_cast<KxStaticBitmap*>(logo)->GetBitmap().GetSize(),
                          wxSize(AboutDialogBase::LogoSize, AboutDialogBase::LogoSize));
            }
            std::vector<wxWindow*> links = ChildrenOf(d, wxCLASSINFO(KxHyperLinkCtrl));
            EXPECT_EQ(links.size(), 1u);
            for (wxWindow* link : links) {
                linkLabel = link->GetLabel();
                linkUrl = static_cast<KxHyperLinkCtrl*>(link)->GetURL();
                EXPECT_TRUE(IsCentred(link));
            }
            // The close button sits at the top right, OK at the bottom right.
            wxWindow* close = d.FindWindow(2);
            wxWindow* ok = d.FindWindow(wxID_OK);
            EXPECT_TRUE(close && close->IsKindOf(wxCLASSINFO(KxBitmapButton)));
            EXPECT_TRUE(ok && ok->IsKindOf(wxCLASSINFO(KxBitmapButton)));
            if (close && ok) {
                // Each offset is measured from the matching edge of the box less the button's own
                // size, so the check holds for any skin size.
                EXPECT_EQ(close->GetPosition(), wxPoint(d.GetSize().x - close->GetSize().x - 12, 9));
                EXPECT_EQ(ok->GetPosition(),
                          wxPoint(d.GetSize().x - ok->GetSize().x - 20, d.GetSize().y - ok->GetSize().y - 40));
            }
            Click(d, button);
        });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], GetProductName() + " " + GetProductVersion());
        EXPECT_TRUE(texts[1].StartsWith("Copyright")) << texts[1];
        EXPECT_TRUE(texts[1].Contains(GetBuildYear())) << texts[1];
        EXPECT_EQ(linkLabel, Link);
        EXPECT_EQ(linkUrl, Link);
    }
}

TEST_F(AboutBox, EmptyLinkGivesNoLinkControlAndTheTextsStayCentred)
{
    AboutDialog box;
    Make(box, &m_skin, "", m_skin.GetSize());
    int result = ShowModalDriven(box, [&](wxDialog& d) {
        // An empty link drops the hyperlink control entirely rather than leaving an empty one.
        EXPECT_TRUE(ChildrenOf(d, wxCLASSINFO(KxHyperLinkCtrl)).empty());
        std::vector<wxWindow*> texts = ChildrenOf(d, wxCLASSINFO(KxStaticText));
        EXPECT_EQ(texts.size(), 2u);
        for (wxWindow* text : texts) {
            EXPECT_TRUE(IsCentred(text)) << text->GetLabel();
        }
        Click(d, wxID_OK);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(AboutBox, WithoutItsSkinTheBoxKeepsItsRectangleAndCloses)
{
    AboutDialog box;
    Make(box, nullptr, Link, wxSize(400, 300));
    wxColour corner;
    int result = ShowModalDriven(box, [&](wxDialog& d) {
        EXPECT_EQ(d.GetSize(), wxSize(400, 300));
        // Both buttons lie inside the box, so it can be closed.
        for (wxWindowID id : {2, static_cast<int>(wxID_OK)}) {
            wxWindow* button = d.FindWindow(id);
            ASSERT_NE(button, nullptr);
            // Each button's whole rectangle, not just its origin, must lie within the unskinned
            // box.
            EXPECT_TRUE(wxRect(d.GetSize()).Contains(button->GetRect())) << id;
        }
        // The wait's result is ignored: if the box never paints, the corner still reads Backdrop
        // and the final check fails with its message.
        WaitFor([&] { return ScreenPixel(d.GetScreenPosition()) != Backdrop; }, SettleMs);
        corner = ScreenPixel(d.GetScreenPosition());
        Click(d, 2);
    });
    EXPECT_EQ(result, 0);
    EXPECT_NE(corner, Backdrop) << "a box without its skin must not be cut to a shape";
}

TEST_F(AboutBox, CornersAreCutRound)
{
    AboutDialog box;
    Make(box, &m_skin, Link, m_skin.GetSize());
    wxColour corner, inside;
    int result = ShowModalDriven(box, [&](wxDialog& d) {
        const wxPoint origin = d.GetScreenPosition();
        const wxPoint middle = origin + wxPoint(d.GetSize().x / 2, 20);
        // The box is up once the screen shows its skin in its middle.
        const wxImage skin = m_skin.ConvertToImage();
        // The expected colour is read from the skin image at the same box-relative point as the
        // screen probe.
        const wxColour skinMiddle(skin.GetRed(d.GetSize().x / 2, 20), skin.GetGreen(d.GetSize().x / 2, 20),
                                  skin.GetBlue(d.GetSize().x / 2, 20));
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(middle) == skinMiddle; }, SettleMs));
        // On a loaded display the shape can reach the screen after the skin.
        WaitFor([&] { return ScreenPixel(origin) == Backdrop; }, SettleMs);
        corner = ScreenPixel(origin);
        inside = ScreenPixel(origin + wxPoint(8, 8));
        TestSupport::SaveWindowShot(d, "about-box.png");
        Click(d, wxID_OK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(corner, Backdrop) << "the corner pixel belongs to the box";
    EXPECT_NE(inside, Backdrop);
}

TEST_F(AboutBox, DraggingTheBodyMovesTheBoxAndALostCaptureEndsTheDrag)
{
    AboutDialog box;
    Make(box, &m_skin, Link, m_skin.GetSize());
    wxPoint before, after, afterRelease;
    bool capturedWhileDragging = false;
    bool capturedAfterLoss = true;
    int result = ShowModalDriven(box, [&](wxDialog& d) {
        // Letting go without a press holds no capture to release.
        SendMouse(d, wxEVT_LEFT_UP, wxPoint(30, 250), false);
        before = d.GetScreenPosition();
        const wxPoint grip(30, 250);
        SendMouse(d, wxEVT_LEFT_DOWN, grip, true);
        // The press must capture the mouse so that motion keeps reaching the box while it moves.
        capturedWhileDragging = d.HasCapture();
        SendMouse(d, wxEVT_MOTION, grip + wxPoint(40, 25), true);
        EXPECT_TRUE(WaitFor([&] { return d.GetScreenPosition() != before; }, SettleMs));
        after = d.GetScreenPosition();
        SendMouse(d, wxEVT_LEFT_UP, grip, false);
        afterRelease = d.GetScreenPosition();
        // Releasing ends the drag and frees the capture; the position then stays where the motion
        // took it.
        EXPECT_FALSE(d.HasCapture());

        // The windowing system may take the pointer in the middle of a drag.
        SendMouse(d, wxEVT_LEFT_DOWN, grip, true);
        // What the toolkit does when GTK reports the grab broken.
        wxWindow::GTKHandleCaptureLost();
        capturedAfterLoss = d.HasCapture();
        const wxPoint still = d.GetScreenPosition();
        SendMouse(d, wxEVT_MOTION, grip + wxPoint(10, 10), true);
        wxTheApp->Yield(true);
        // With the capture lost, the drag must be over, so further motion with the button held
        // moves nothing.
        EXPECT_EQ(d.GetScreenPosition(), still);
        SendMouse(d, wxEVT_LEFT_UP, grip, false);
        Click(d, 2);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(capturedWhileDragging);
    // The box moves by exactly the pointer's motion from the press point, (40, 25).
    EXPECT_EQ(after - before, wxPoint(40, 25));
    EXPECT_EQ(afterRelease, after);
    EXPECT_FALSE(capturedAfterLoss);
}
