#include <wx/dcmemory.h>
#include <wx/hyperlink.h>

#include "Controls/ControlsFixture.h"
#include "Controls/KxBitmapButton.h"
#include "Controls/KxCheckBox.h"
#include "Controls/KxHyperLinkCtrl.h"
#include "Controls/KxRadioButton.h"
#include "Controls/KxStaticBitmap.h"
#include "Controls/KxStaticText.h"

class KxStaticControlsTest : public ControlsFixture
{
protected:
    /// Whether some pixel of the child's area is near white (the default text colour).
    bool ShowsWhiteText(wxWindow* child, const wxSize& area) const
    {
        return TestSupport::WaitFor([&] {
            for (int x = 0; x < area.x; ++x) {
                for (int y = 0; y < area.y; ++y) {
                    wxColour c = ScreenColour(child, wxPoint(x, y));
                    if (c.Red() > 220 && c.Green() > 220 && c.Blue() > 220) {
                        return true;
                    }
                }
            }
            return false;
        }, PaintTimeoutMs);
    }

    wxBitmap m_skin = PositionSkin(100, 80);
};

TEST_F(KxStaticControlsTest, EveryControlIsCreatableByItsClassName)
{
    for (const char* name : {"KxBitmapButton", "KxStaticText", "KxStaticBitmap", "KxHyperLinkCtrl",
                             "KxCheckBox", "KxRadioButton"}) {
        SCOPED_TRACE(name);
        wxObject* made = wxCreateDynamicObject(name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsKindOf(wxClassInfo::FindClass(name)));
        delete made;
    }
}

TEST_F(KxStaticControlsTest, StaticTextShowsItsLabelInWhiteOverTheSkinSliceBehindIt)
{
    auto* text = new KxStaticText;
    ASSERT_TRUE(text->Create(m_panel, 7, "Quillery 1.0", wxPoint(10, 20), wxSize(90, 30), wxST_NO_AUTORESIZE));
    text->SetBackgroundBitmap(&m_skin);

    EXPECT_EQ(text->GetLabel(), "Quillery 1.0");
    EXPECT_EQ(text->GetForegroundColour(), *wxWHITE);
    // A corner far from the text shows the skin as it lies under the control.
    EXPECT_TRUE(ShowsSoon(text, wxPoint(85, 27), SkinAt(wxPoint(95, 47))));
    EXPECT_TRUE(ShowsSoon(text, wxPoint(0, 0), SkinAt(wxPoint(10, 20))));
    EXPECT_TRUE(ShowsWhiteText(text, wxSize(90, 30)));
}

TEST_F(KxStaticControlsTest, SliceCoversOnlyWhatLiesOnTheSkinAndFollowsTheControl)
{
    // The skin is 100 by 80; the text reaches past its right and bottom edges.
    auto* text = new KxStaticText(m_panel, wxID_ANY, "", wxPoint(80, 60), wxSize(60, 40), wxST_NO_AUTORESIZE);
    text->SetBackgroundBitmap(&m_skin);
    EXPECT_TRUE(ShowsSoon(text, wxPoint(5, 5), SkinAt(wxPoint(85, 65))));
    EXPECT_TRUE(ShowsSoon(text, wxPoint(30, 5), PanelColour()));
    EXPECT_TRUE(ShowsSoon(text, wxPoint(5, 30), PanelColour()));

    text->Move(10, 10);
    m_panel->Refresh();
    EXPECT_TRUE(ShowsSoon(text, wxPoint(5, 5), SkinAt(wxPoint(15, 15))));
    EXPECT_TRUE(ShowsSoon(text, wxPoint(55, 35), SkinAt(wxPoint(65, 45))));

    // Wholly beside the skin: nothing of it to paint, and nothing breaks.
    text->Move(200, 150);
    m_panel->Refresh();
    EXPECT_TRUE(ShowsSoon(text, wxPoint(5, 5), PanelColour()));
}

TEST_F(KxStaticControlsTest, StaticBitmapHasItsImagesSizeAndShowsTheSkinThroughTransparentParts)
{
    // Opaque blue on the right, fully transparent on the left.
    wxImage image(24, 16);
    image.SetRGB(wxRect(0, 0, 24, 16), 0, 0, 255);
    image.InitAlpha();
    for (int x = 0; x < 24; ++x) {
        for (int y = 0; y < 16; ++y) {
            image.SetAlpha(x, y, x < 12 ? 0 : 255);
        }
    }
    auto* logo = new KxStaticBitmap(m_panel, wxID_ANY, wxBitmap(image), wxPoint(30, 36));
    logo->SetBackgroundBitmap(&m_skin);

    EXPECT_EQ(logo->GetSize(), wxSize(24, 16));
    EXPECT_TRUE(ShowsSoon(logo, wxPoint(18, 8), wxColour(0, 0, 255)));
    EXPECT_TRUE(ShowsSoon(logo, wxPoint(4, 8), SkinAt(wxPoint(34, 44))));

    // The same skin object given again after it was repainted shows its new pixels.
    const wxColour repainted(200, 30, 160);
    {
        wxMemoryDC painter(m_skin);
        painter.SetBackground(wxBrush(repainted));
        painter.Clear();
    }
    logo->SetBackgroundBitmap(&m_skin);
    EXPECT_TRUE(ShowsSoon(logo, wxPoint(4, 8), repainted));
}

TEST_F(KxStaticControlsTest, StaticControlsWithoutSkinLookLikePlainOnes)
{
    // No background bitmap (a missing theme image): the parent shows through.
    auto* text = new KxStaticText(m_panel, wxID_ANY, "", wxPoint(10, 10), wxSize(40, 20), wxST_NO_AUTORESIZE);
    auto* logo = new KxStaticBitmap(m_panel, wxID_ANY, wxNullBitmap, wxPoint(60, 10), wxSize(20, 20));
    EXPECT_TRUE(ShowsSoon(text, wxPoint(30, 15), PanelColour()));
    EXPECT_TRUE(ShowsSoon(logo, wxPoint(10, 10), PanelColour()));
}

TEST_F(KxStaticControlsTest, LinkPaintsTheSkinSliceAndAClickSendsItsUrl)
{
    const wxString url = "http://www.quillery.example/";
    auto* link = new KxHyperLinkCtrl(m_panel, 9, url, url, wxPoint(5, 10), wxSize(95, 30),
                                     wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER);
    link->SetBackgroundBitmap(&m_skin);
    int clicks = 0;
    int clickedId = 0;
    wxString clickedUrl;
    // Taking the event keeps the toolkit from opening a browser.
    m_panel->Bind(wxEVT_HYPERLINK, [&](wxHyperlinkEvent& event) {
        ++clicks;
        clickedId = event.GetId();
        clickedUrl = event.GetURL();
    });

    EXPECT_EQ(link->GetURL(), url);
    EXPECT_TRUE(ShowsSoon(link, wxPoint(90, 27), SkinAt(wxPoint(95, 37))));

    // Left-aligned text starts at the left edge, centred vertically.
    wxPoint onText(3, 15);
    SendMouse(link, wxEVT_LEFT_DOWN, onText);
    SendMouse(link, wxEVT_LEFT_UP, onText);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedId, 9);
    EXPECT_EQ(clickedUrl, url);
}
