#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "support/EngineWait.h"

/// A shown frame at the screen's corner whose panel paints itself plain
/// grey, so that whatever a control paints over it can be read back from
/// the screen. The pointer stays far away unless a test moves it.
class ControlsFixture : public ::testing::Test
{
protected:
    static const long PaintTimeoutMs = 3000;

    /// The panel's own colour.
    static wxColour PanelColour() { return wxColour(128, 128, 128); }

    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(400, 300));
        m_panel = new wxPanel(m_frame);
        m_panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(m_panel);
            dc.SetBrush(wxBrush(PanelColour()));
            dc.SetPen(wxPen(PanelColour()));
            dc.DrawRectangle(m_panel->GetClientRect());
            m_panelPainted = true;
        });
        m_frame->Show();
        // What the screen shows means something only once the frame has painted.
        ASSERT_TRUE(TestSupport::WaitFor([this] { return m_panelPainted; }, PaintTimeoutMs));
    }

    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    /// A bitmap of one colour.
    static wxBitmap SolidBitmap(int width, int height, const wxColour& colour)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        return wxBitmap(image);
    }

    /// A skin whose every pixel tells where it lies: red = x, green = y, blue 200.
    static wxBitmap PositionSkin(int width, int height)
    {
        wxImage image(width, height);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                image.SetRGB(x, y, x, y, 200);
            }
        }
        return wxBitmap(image);
    }

    /// What the skin shows at a point of the panel.
    static wxColour SkinAt(const wxPoint& inPanel) { return wxColour(inPanel.x, inPanel.y, 200); }

    /// The colour on screen at a point of a child of the panel.
    wxColour ScreenColour(wxWindow* child, const wxPoint& point) const
    {
        // Read through the panel, whose surface holds its children's drawing:
        // a label or image has no surface of its own, and a screen device
        // context keeps answering from its first snapshot.
        wxPoint inPanel = child->GetPosition() + point;
        wxBitmap pixel(1, 1);
        {
            wxMemoryDC memory(pixel);
            wxClientDC panel(m_panel);
            memory.Blit(0, 0, 1, 1, &panel, inPanel.x, inPanel.y);
        }
        wxImage image = pixel.ConvertToImage();
        return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    }

    /// Whether the screen shows the colour at the point once painting has settled.
    ::testing::AssertionResult ShowsSoon(wxWindow* child, const wxPoint& point, const wxColour& expected) const
    {
        wxColour seen;
        bool ok = TestSupport::WaitFor([&] {
            seen = ScreenColour(child, point);
            return seen == expected;
        }, PaintTimeoutMs);
        if (ok) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "at (" << point.x << ", " << point.y << ") the screen shows "
               << seen.GetAsString(wxC2S_CSS_SYNTAX).utf8_string() << ", expected "
               << expected.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
    }

    /// Sends the control a mouse event as the toolkit would.
    static void SendMouse(wxWindow* control, wxEventType type, const wxPoint& position = wxPoint(2, 2))
    {
        wxMouseEvent event(type);
        event.SetEventObject(control);
        event.SetId(control->GetId());
        event.SetPosition(position);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
        control->GetEventHandler()->ProcessEvent(event);
    }

    /// Lets queued events arrive.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
        }
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    bool m_panelPainted = false;
};
