/*
 * Builds a skinned About box: an optional background picture with a bold title painted on it, and
 * logo, text lines, link and buttons placed over it at fixed offsets. CreateSkinned must follow
 * construction; it creates the window, loads the logo, then makes the close button, content and OK
 * button, which all read the dialog's size, and rounds the corners only when a skin exists.
 * Children get the background or a slice of it so they blend with the skin. Dragging anywhere on
 * the box moves it.
 */
#include "Controls/AboutDialogBase.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "Controls/KxBitmapButton.h"
#include "Controls/KxHyperLinkCtrl.h"
#include "Controls/KxStaticBitmap.h"
#include "Controls/KxStaticText.h"
#include "Controls/ThemeBitmap.h"
#include "Platform/Gtk/WindowMoveDrag.h"
#include "Platform/Gtk/WindowShapeSupport.h"
#include "Util/ProductInfo.h"

namespace {

// Ids of the skinned buttons; the event table sends the close id, wxID_CLOSE and wxID_OK to one
// handler.
const wxWindowID CloseButtonId = 2;
const wxWindowID MinimizeMainWindowId = 3;

const int LogoTop = 36;
const int ProductLineTop = 120;
const int CopyrightLineTop = 150;
const int LinkTop = 190;
const wxPoint TitleOrigin(20, 6);
const int TitlePointSize = 10;
const int CornerRadius = 8;

wxString CopyrightLine()
{
    return wxString::Format(L"Copyright \u00A9 %s %s", GetBuildYear(), GetMakerName());
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialogBase, wxDialog);

wxBEGIN_EVENT_TABLE(AboutDialogBase, wxDialog)
    EVT_BUTTON(CloseButtonId, AboutDialogBase::OnCloseButton)
    EVT_BUTTON(wxID_CLOSE, AboutDialogBase::OnCloseButton)
    EVT_BUTTON(wxID_OK, AboutDialogBase::OnCloseButton)
    EVT_BUTTON(MinimizeMainWindowId, AboutDialogBase::OnMinimizeMainWindow)
    EVT_LEFT_DOWN(AboutDialogBase::OnDragMouseDown)
    EVT_LEFT_UP(AboutDialogBase::OnDragMouseUp)
    EVT_MOTION(AboutDialogBase::OnDragMouseMove)
    EVT_MOUSE_CAPTURE_LOST(AboutDialogBase::OnCaptureLost)
wxEND_EVENT_TABLE()

AboutDialogBase::AboutDialogBase() = default;

// Releases any capture left by an unfinished drag, so a destroyed window does not keep the mouse.
AboutDialogBase::~AboutDialogBase()
{
    ReleaseDragCapture();
}

bool AboutDialogBase::CreateSkinned(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxString& title,
                                    const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxDialog::Create(parent, id, title, pos, size, style, wxDialogNameStr)) {
        return false;
    }
    // Only the pointer is kept, so the bitmap must outlive the dialog; without a valid one no
    // paint handler is bound.
    if (background != nullptr && background->IsOk()) {
        m_background = background;
        Bind(wxEVT_PAINT, &AboutDialogBase::OnSkinPaint, this);
    }
    {
        // Silences logging so a missing logo image just leaves m_logo empty; a found one becomes a
        // LogoSize square.
        wxLogNull quiet;
        wxBitmap application = LoadThemeBitmap("image/application/application.png", wxBITMAP_TYPE_PNG);
        if (application.IsOk()) {
            wxImage logo = application.ConvertToImage();
            logo.Rescale(LogoSize, LogoSize, wxIMAGE_QUALITY_BILINEAR);
            m_logo = std::make_unique<wxBitmap>(logo);
        }
    }
    // These three place their controls from GetSize(), so they must run after Create has sized the
    // window.
    CreateCloseButton();
    CreateContent();
    CreateOkButton();
    // Without the skin there are no corners to round, and a shaped window
    // without its picture would show nothing where the shape leaves it.
    if (m_background != nullptr) {
        ApplyRoundedShape(size.GetWidth(), size.GetHeight());
    }
    CentreOnParent(wxBOTH);
    return true;
}

void AboutDialogBase::OnSkinPaint(wxPaintEvent&)
{
    // Draws into an off-screen buffer first, so skin and title reach the screen together without
    // flicker.
    wxBufferedPaintDC dc(this);
    DrawBackground(dc);
    DrawTitle(dc);
}

void AboutDialogBase::DrawTitle(wxDC& dc)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(TitlePointSize);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetTitle(), TitleOrigin);
}

void AboutDialogBase::DrawBackground(wxDC& dc)
{
    if (m_background != nullptr) {
        dc.DrawBitmap(*m_background, 0, 0, false);
    }
}

void AboutDialogBase::CreateSkinnedButton(wxWindowID id, const wxPoint& pos, const wxSize& size, const char* normal,
                                          const char* hover, const char* pressed)
{
    wxLogNull quiet;
    auto* button = new KxBitmapButton(this, id, pos, size, wxNO_BORDER);
    button->SetNormalBitmap(LoadThemeBitmapPtr(normal, wxBITMAP_TYPE_PNG));
    button->SetHoverBitmap(LoadThemeBitmapPtr(hover, wxBITMAP_TYPE_PNG));
    button->SetPressedBitmap(LoadThemeBitmapPtr(pressed, wxBITMAP_TYPE_PNG));
    if (m_background != nullptr) {
        // The skin under the button's rectangle becomes its background, so it matches what it
        // covers; the slice is freed when this block ends.
        std::unique_ptr<wxBitmap> slice(CropBitmap(*m_background, pos.x, pos.y, size.GetWidth(), size.GetHeight()));
        button->SetBackgroundBitmap(*slice);
    }
}

namespace {

// The size of the button's normal image; a missing image leaves a button of
// the toolkit's smallest sensible size, which still clicks.
wxSize ButtonImageSize(const char* normal)
{
    wxLogNull quiet;
    wxBitmap image = LoadThemeBitmap(normal, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? image.GetSize() : wxSize(24, 24);
}

} // namespace

void AboutDialogBase::CreateCloseButton()
{
    const char* normal = "image/base/close-normal.png";
    // Sits 12 pixels from the right and 9 from the top: a 400-wide dialog with a 20-wide image
    // gives x = 368.
    const wxSize image = ButtonImageSize(normal);
    const wxSize dialog = GetSize();
    CreateSkinnedButton(CloseButtonId, wxPoint(dialog.GetWidth() - image.GetWidth() - 12, 9), image, normal,
                        "image/base/close-current.png", "image/base/close-pressed.png");
}

void AboutDialogBase::CreateOkButton()
{
    const char* normal = "image/about/ok-normal.png";
    // Sits 20 pixels from the right and 40 from the bottom: a 400 by 300 dialog and an 80 by 30
    // image give (300, 230).
    const wxSize image = ButtonImageSize(normal);
    const wxSize dialog = GetSize();
    CreateSkinnedButton(wxID_OK,
                        wxPoint(dialog.GetWidth() - image.GetWidth() - 20, dialog.GetHeight() - image.GetHeight() - 40),
                        image, normal, "image/about/ok-current.png", "image/about/ok-pressed.png");
}

void AboutDialogBase::PlaceCentred(wxWindow* control, int y)
{
    const wxSize size = control->GetSize();
    // Keeps size and y, and sets x to half the spare width, rounded down: 400 and 101 give 149.
    control->SetSize((GetSize().GetWidth() - size.GetWidth()) / 2, y, size.GetWidth(), size.GetHeight());
}

void AboutDialogBase::CreateContent()
{
    auto* logo = new KxStaticBitmap(this, wxID_ANY, m_logo ? wxBitmapBundle(*m_logo) : wxBitmapBundle(),
                                    wxDefaultPosition, wxSize(LogoSize, LogoSize), 0);
    logo->SetBackgroundBitmap(m_background);
    PlaceCentred(logo, LogoTop);

    for (const auto& [text, top] : {std::make_pair(GetProductName() + " " + GetProductVersion(), ProductLineTop),
                                    std::make_pair(CopyrightLine(), CopyrightLineTop)}) {
        auto* line = new KxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
        line->SetForegroundColour(*wxBLACK);
        line->SetSize(line->GetTextExtent(text));
        line->SetBackgroundBitmap(m_background);
        PlaceCentred(line, top);
    }

    // The toolkit's link control refuses an empty link, and an empty link
    // would lead nowhere: the box then simply has none.
    if (!m_productLink.empty()) {
        auto* link = new KxHyperLinkCtrl(this, wxID_ANY, m_productLink, m_productLink, wxDefaultPosition,
                                         wxDefaultSize, wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER);
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetUnderlined(true);
        link->SetFont(font);
        link->SetSize(link->GetBestSize());
        link->SetBackgroundBitmap(m_background);
        PlaceCentred(link, LinkTop);
    }
}

void AboutDialogBase::ApplyRoundedShape(int width, int height)
{
    // Set whenever a skin exists, even if no shape follows, because OnSkinPaint paints the whole
    // background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A default size of -1 or a system without window shapes leaves the window rectangular.
    if (width <= 0 || height <= 0 || !WindowShapeSupport::IsAvailable(*this)) {
        return;
    }
    // A black mask holding a white rounded rectangle; Union with black as the transparent colour
    // keeps only the white part, cutting the corners.
    wxBitmap mask(width, height);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, 0, width, height, CornerRadius);
    }
    wxRegion shape;
    shape.Union(mask, *wxBLACK, 0);
    SetShape(shape);
}

void AboutDialogBase::OnDragMouseDown(wxMouseEvent& event)
{
    const wxPoint screen = ClientToScreen(event.GetPosition());
    // When the window system runs the move itself, no capture or offset is taken.
    if (WindowMoveDrag::BeginWithWindowSystem(*this, screen)) {
        return;
    }
    if (!HasCapture()) {
        CaptureMouse();
    }
    // The pointer's offset from the window's corner: window at (100, 50) and click at (130, 60)
    // give (30, 10), so a pointer at (200, 90) moves it to (170, 80).
    const wxPoint offset = screen - GetPosition();
    m_dragOffsetX = offset.x;
    m_dragOffsetY = offset.y;
}

void AboutDialogBase::OnDragMouseMove(wxMouseEvent& event)
{
    // Needs the capture taken in OnDragMouseDown, so a move the window system runs is not applied
    // a second time.
    if (event.Dragging() && event.LeftIsDown() && HasCapture()) {
        Move(ClientToScreen(event.GetPosition()) - wxPoint(m_dragOffsetX, m_dragOffsetY));
    }
}

void AboutDialogBase::OnDragMouseUp(wxMouseEvent&)
{
    ReleaseDragCapture();
}

void AboutDialogBase::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is gone already (another window took the pointer); the
    // drag simply ends, and there is nothing to release.
}

void AboutDialogBase::ReleaseDragCapture()
{
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void AboutDialogBase::OnCloseButton(wxCommandEvent&)
{
    // Ends any drag first; a modal box returns 0 from ShowModal, a modeless one is only hidden,
    // not destroyed.
    ReleaseDragCapture();
    if (IsModal()) {
        EndModal(0);
    } else {
        Hide();
    }
}

void AboutDialogBase::OnMinimizeMainWindow(wxCommandEvent&)
{
    if (auto* top = wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow)) {
        top->Iconize(true);
    }
}
