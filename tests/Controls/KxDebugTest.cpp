/*
 * Prints the panel's screen origin and size, the frame position and whether it is shown, then
 * prints the screen colour in hex every 100 pixels across a 1280 by 1024 area.
 */
#include "Controls/ControlsFixture.h"
#include <cstdio>
class KxDebug : public ControlsFixture {};
TEST_F(KxDebug, Dump)
{
    // The condition never holds, so this waits the whole 1000 ms before sampling.
    TestSupport::WaitFor([] { return false; }, 1000);
    wxPoint o = m_panel->ClientToScreen(wxPoint(0,0));
    printf("panel origin %d %d size %d %d frame %d %d shown %d\n", o.x, o.y, m_panel->GetSize().x, m_panel->GetSize().y, m_frame->GetPosition().x, m_frame->GetPosition().y, m_frame->IsShownOnScreen());
    // Each sample blits one screen pixel into a 1x1 bitmap; the inner scope ends the memory DC
    // before the bitmap is converted to an image.
    for (int y = 0; y < 1024; y += 100) { for (int x = 0; x < 1280; x += 100) { wxBitmap one(1,1); { wxMemoryDC m(one); wxScreenDC s; m.Blit(0,0,1,1,&s,x,y);} wxImage i=one.ConvertToImage(); printf("%02x%02x%02x ", i.GetRed(0,0), i.GetGreen(0,0), i.GetBlue(0,0)); } printf("\n"); }
}
