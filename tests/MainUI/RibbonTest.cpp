/*
 * Checks the ribbon that RibbonBuilder::Build puts into a frame against a fixed table of pages,
 * panels, bars, identifiers, kinds, labels, help texts and theme image paths. The RibbonTest
 * fixture builds a fresh frame for each test and installs RecordingArt as the ribbon's art
 * provider, so each painted button or tool lands in a shared PaintLog keyed by bar window.
 * ShowPage forces a repaint and waits until every bar of a page has logged something. WalkRibbon
 * then pairs that log with what the bar controls report by identifier, giving FoundItem records in
 * the same order as ExpectedRibbon. Other tests click items with synthesised mouse events, check
 * the tool bar rows and the File menu, and compare shown pictures with the theme archive or with
 * empty pictures.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include <optional>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>

#include "Controls/KxBitmapButton.h"
#include "Controls/ThemeBitmap.h"
#include "MainUI/RibbonBuilder.h"
#include "Util/AppConstants.h"
#include "support/EngineWait.h"
#include "support/HiddenThemeArchive.h"
#include "support/TestSupport.h"

namespace {

// The ribbon as the user should find it, page by page, panel by panel; 'B'
// marks a button bar, 'T' a tool bar; kind 'n' normal, 't' toggle, '|' a
// separator between tool groups.
struct ExpectedItem
{
    const char* page;
    const char* panel;
    char bar;
    // Identifier the item must carry; 0 for separators, which have no identifier of their own and
    // are matched by position instead.
    int id;
    char kind;
    const char* label;
    // Compared against the button bar's tooltip after a hover, or the tool bar's help string;
    // empty where the item shows none.
    wxString helpText;
    // Path given to LoadThemeBitmap for the picture the item should show; empty for separators,
    // which the image test skips.
    const char* image;
};

// Entries follow WalkRibbon's order: pages by index, panels and bars by child order, then button
// index or tool position. The tests compare by index, so moving an entry here means moving the
// item in the builder too.
const std::vector<ExpectedItem>& ExpectedRibbon()
{
    // A function-local static is built once, on the first call, and is shared by every test after
    // that.
    static const std::vector<ExpectedItem> items = {
        {"Home", "File", 'B', 13, 'n', "New", "Create a new book.", "image/ribbonbar/new.png"},
        {"Home", "File", 'B', 14, 'n', "Open", "Open a book from disk.", "image/ribbonbar/open.png"},
        {"Home", "File", 'B', 15, 'n', "Save", "Save the current book.", "image/ribbonbar/save.png"},
        {"Home", "Clipboard", 'B', 16, 'n', "Undo", "Reverts the changes of the previous operation.",
         "image/ribbonbar/undo.png"},
        {"Home", "Clipboard", 'B', 17, 'n', "Redo", "Restores the changes reverted by the previous Undo action.",
         "image/ribbonbar/redo.png"},
        {"Home", "Clipboard", 'B', 20, 'n', "Paste", "Pastes the content from the clipboard into the book.",
         "image/ribbonbar/paste.png"},
        {"Home", "Clipboard", 'B', 18, 'n', "Cut",
         "Cuts the selected text from the document and puts it on the clipboard.", "image/ribbonbar/cut.png"},
        {"Home", "Clipboard", 'B', 19, 'n', "Copy", "Copies the selected text and puts it on the clipboard.",
         "image/ribbonbar/copy.png"},
        {"Home", "Font", 'T', 45, 'n', "", TOOLTIP_FONT_FACE, "image/ribbonbar/font.png"},
        {"Home", "Font", 'T', 47, 'n', "", TOOLTIP_TEXT_COLOR, "image/ribbonbar/fontcolor.png"},
        {"Home", "Font", 'T', 42, 'n', "", TOOLTIP_HIGHLIGHT, "image/ribbonbar/fontbackcolor.png"},
        {"Home", "Font", 'T', 48, 'n', "", TOOLTIP_PAGE_BACKGROUND, "image/ribbonbar/bgColor.png"},
        {"Home", "Font", 'T', 0, '|', "", "", ""},
        {"Home", "Font", 'T', 23, 't', "", TOOLTIP_BOLD, "image/ribbonbar/bold.png"},
        {"Home", "Font", 'T', 24, 't', "", TOOLTIP_ITALIC, "image/ribbonbar/italic.png"},
        {"Home", "Font", 'T', 25, 't', "", TOOLTIP_UNDERLINE, "image/ribbonbar/underline.png"},
        {"Home", "Font", 'T', 26, 't', "", TOOLTIP_STRIKETHROUGH, "image/ribbonbar/strikethrough.png"},
        {"Home", "Font", 'T', 44, 'n', "", TOOLTIP_CLEAR_FORMAT, "image/ribbonbar/clear-font-format.png"},
        {"Home", "Styles", 'T', 36, 'n', "", "Format paragraph as a level 1 heading.", "image/ribbonbar/h1.png"},
        {"Home", "Styles", 'T', 37, 'n', "", "Format paragraph as a level 2 heading.", "image/ribbonbar/h2.png"},
        {"Home", "Styles", 'T', 38, 'n', "", "Format paragraph as a level 3 heading.", "image/ribbonbar/h3.png"},
        {"Home", "Styles", 'T', 0, '|', "", "", ""},
        {"Home", "Styles", 'T', 39, 'n', "", "Format paragraph as a level 4 heading.", "image/ribbonbar/h4.png"},
        {"Home", "Styles", 'T', 40, 'n', "", "Format paragraph as a level 5 heading.", "image/ribbonbar/h5.png"},
        {"Home", "Styles", 'T', 41, 'n', "", "Format paragraph as a level 6 heading.", "image/ribbonbar/h6.png"},
        {"Home", "Paragraph", 'T', 33, 't', "", "Create a bulleted list.", "image/ribbonbar/bullets.png"},
        {"Home", "Paragraph", 'T', 34, 't', "", "Create a numbered list.", "image/ribbonbar/numbering.png"},
        {"Home", "Paragraph", 'T', 32, 'n', "", "Increase the indent level of the paragraph.",
         "image/ribbonbar/increase-indent.png"},
        {"Home", "Paragraph", 'T', 31, 'n', "", "Decrease the indent level of the paragraph.",
         "image/ribbonbar/decrease-indent.png"},
        {"Home", "Paragraph", 'T', 0, '|', "", "", ""},
        {"Home", "Paragraph", 'T', 28, 't', "", "Align the paragraph to the left.", "image/ribbonbar/align-left.png"},
        {"Home", "Paragraph", 'T', 29, 't', "", "Center the paragraph.", "image/ribbonbar/align-center.png"},
        {"Home", "Paragraph", 'T', 30, 't', "", "Align the paragraph to the right.", "image/ribbonbar/align-right.png"},
        {"Home", "Paragraph", 'T', 35, 't', "", "Create a Horizontal line. ", "image/ribbonbar/hr.png"},
        {"Home", "Tools", 'B', 65, 'n', "Cover", "Edit ePub cover.", "image/ribbonbar/cover.png"},
        {"Home", "Tools", 'B', 64, 'n', "Info",
         "Edit and display information about your book including the author and title.", "image/ribbonbar/info.png"},
        {"Home", "Tools", 'B', 66, 'n', "TOC", "Edit the Table of Content in your book.",
         "image/ribbonbar/contents.png"},
        {"Home", "View", 'B', 67, 'n', "Book Browser", "Show Book Browser window.", "image/ribbonbar/show_left.png"},
        {"Home", "View", 'B', 68, 'n', "Table of Contents", "Show Table of Contents window.",
         "image/ribbonbar/show_right.png"},
        {"Home", "ePub", 'B', 69, 'n', "Validate", "", "image/ribbonbar/epub_check.png"},
        {"Insert", "Pages", 'B', 55, 'n', "Blank HTML File", "Add a blank HTML File", "image/ribbonbar/blank-html.png"},
        {"Insert", "Pages", 'B', 52, 'n', "Add Existing Files", "Add files from your computer to the book.",
         "image/ribbonbar/exist-html.png"},
        {"Insert", "Image", 'B', 59, 'n', "Image", "Select image files from your book to insert into the text.",
         "image/ribbonbar/insert-image.png"},
        {"Insert", "Links", 'B', 60, 'n', "Hyperlink", "Insert or edit an anchor with a hyperlink to a target.",
         "image/ribbonbar/insert-hyperlink.png"},
        {"Help", "Help", 'B', 70, 'n', "About", "About", "image/register/about.png"},
        {"Help", "Help", 'B', 73, 'n', "Help", "Help", "image/register/help.png"},
    };
    return items;
}

// What the ribbon hands its art provider while painting a bar, in paint order.
struct DrawnItem
{
    // Empty for tools, which the art provider draws without a label.
    wxString label;
    wxRibbonButtonKind kind;
    // The large or small bitmap, whichever the button was actually painted with.
    wxBitmap image;
};
using PaintLog = std::map<const wxWindow*, std::vector<DrawnItem>>;

// The toolkit keeps item labels and pictures to itself; the art provider is
// where they come out, exactly as they reach the screen.
class RecordingArt : public wxRibbonDefaultArtProvider
{
public:
    // The log is shared rather than owned, so every clone writes into the same map the fixture
    // reads.
    explicit RecordingArt(std::shared_ptr<PaintLog> log) : m_log(std::move(log)) {}

    // Returning a RecordingArt keeps any copy made through Clone recording too; CloneTo carries
    // the default provider's settings over to it.
    wxRibbonArtProvider* Clone() const override
    {
        auto* copy = new RecordingArt(m_log);
        CloneTo(copy);
        return copy;
    }
    // Each repaint of a bar starts with its background, so clearing the bar's entry here keeps
    // only the latest paint's items in paint order, never a mix with an earlier paint.
    void DrawButtonBarBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override
    {
        (*m_log)[wnd].clear();
        wxRibbonDefaultArtProvider::DrawButtonBarBackground(dc, wnd, rect);
    }
    void DrawButtonBarButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, wxRibbonButtonKind kind, long state,
                             const wxString& label, const wxBitmap& large, const wxBitmap& small) override
    {
        // Only the picture actually on screen is kept: the size bits of state tell whether the
        // large or the small bitmap was used, so a button laid out small logs its small bitmap.
        bool largeShown = (state & wxRIBBON_BUTTONBAR_BUTTON_SIZE_MASK) == wxRIBBON_BUTTONBAR_BUTTON_LARGE;
        (*m_log)[wnd].push_back({label, kind, largeShown ? large : small});
        wxRibbonDefaultArtProvider::DrawButtonBarButton(dc, wnd, rect, kind, state, label, large, small);
    }
    // Same reset as for button bars, so a tool bar's log also holds only its latest paint.
    void DrawToolBarBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override
    {
        (*m_log)[wnd].clear();
        wxRibbonDefaultArtProvider::DrawToolBarBackground(dc, wnd, rect);
    }
    // Tools get no label here, so an empty one is logged; the position in the vector is paint
    // order, which WalkTools matches against the real tools with separators skipped.
    void DrawTool(wxDC& dc, wxWindow* wnd, const wxRect& rect, const wxBitmap& bitmap, wxRibbonButtonKind kind,
                  long state) override
    {
        (*m_log)[wnd].push_back({"", kind, bitmap});
        wxRibbonDefaultArtProvider::DrawTool(dc, wnd, rect, bitmap, kind, state);
    }

private:
    std::shared_ptr<PaintLog> m_log;
};

// One item as found by walking the built ribbon.
struct FoundItem
{
    wxString page;
    wxString panel;
    // 'B' or 'T', coded the same way as ExpectedItem so the two can be compared field by field.
    char bar;
    int id;
    // '?' stands for a kind the table has no code for, so such an item never matches an expected
    // entry.
    char kind;
    wxString label;
    wxString helpText;
    wxBitmap image;
};

// One received command: the identifier and the event type, the pair each click check inspects.
struct Command
{
    int id;
    wxEventType type;
};

// Connected to the frame with itself as the sink, so OnCommand runs on this recorder; received
// keeps every command in the order it arrived.
class CommandRecorder : public wxEvtHandler
{
public:
    void OnCommand(wxCommandEvent& event) { received.push_back({event.GetId(), event.GetEventType()}); }
    std::vector<Command> received;
};

wxPoint Centre(const wxRect& rect)
{
    // Integer division rounds down for positive sizes; for example, a rectangle at x 10 with width
    // 5 gives x 12.
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// A pointer that moves onto the point, presses and releases there.
void ClickAt(wxWindow* window, const wxPoint& point)
{
    // Motion comes first so the bar learns which item is under the pointer before the press; the
    // down and up events then land on the same point.
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(window);
        if (type == wxEVT_LEFT_DOWN) {
            // Marks the left button as held, for handlers that check the button state on the down
            // event.
            event.SetLeftDown(true);
        }
        // ProcessEvent runs the handlers before it returns, and the click tests read the recorder
        // right after ClickAt.
        window->GetEventHandler()->ProcessEvent(event);
    }
}

// The tools of a bar by position; a position without a tool holds a separator.
// The toolkit's GetToolByPos finds nothing past the first separator, so the
// identifiers are looked up one by one instead.
std::map<size_t, int> ToolIdsByPosition(const wxRibbonToolBar* bar)
{
    std::map<size_t, int> ids;
    // Only identifiers 1 to 100 are probed; a tool outside that range would not be found, and its
    // position would read as a separator.
    for (int id = 1; id <= 100; ++id) {
        if (bar->FindById(id) != nullptr) {
            // Keyed by position so iteration runs in bar order; for example, tools at positions 0
            // to 3 and 5 leave 4 absent, which marks the separator.
            ids[static_cast<size_t>(bar->GetToolPos(id))] = id;
        }
    }
    return ids;
}

// Collects bars of type Bar that are direct children of the page's panels, in child order;
// children that are not panels, and bars nested deeper, are left out.
template <typename Bar>
std::vector<Bar*> BarsOf(wxRibbonPage* page)
{
    std::vector<Bar*> bars;
    for (wxWindow* panel : page->GetChildren()) {
        if (wxDynamicCast(panel, wxRibbonPanel) == nullptr) {
            continue;
        }
        for (wxWindow* child : panel->GetChildren()) {
            if (Bar* bar = wxDynamicCast(child, Bar)) {
                bars.push_back(bar);
            }
        }
    }
    return bars;
}

using TestSupport::HiddenThemeArchive;

// Each test gets a new frame in SetUp and loses it in TearDown; m_paintLog outlives the frames and
// is cleared on every build.
class RibbonTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildRibbon(); }
    void TearDown() override { DestroyFrame(); }

    // The frame with a freshly built ribbon, shown, its art provider recording.
    void BuildRibbon()
    {
        // Cleared before building because log keys are window pointers, and a new bar could get
        // the address of a destroyed one.
        m_paintLog->clear();
        // The layout the tests check, such as button sizes and tool rows, depends on the width
        // given to the ribbon here.
        m_frame = new wxFrame(nullptr, wxID_ANY, "Ribbon", wxDefaultPosition, wxSize(1260, 400));
        m_parts = RibbonBuilder::Build(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_parts.ribbonBar, 0, wxEXPAND, 0);
        // The filler panel takes all the stretch, so the ribbon keeps its own height at the top of
        // the frame; the File menu test relies on that.
        sizer->Add(new wxPanel(m_frame), 1, wxEXPAND, 0);
        m_frame->SetSizer(sizer);
        // Set before Realize so that layout and the first paint already go through the recording
        // provider.
        m_parts.ribbonBar->SetArtProvider(new RecordingArt(m_paintLog));
        m_parts.ribbonBar->Realize();
        m_frame->Show();
        m_frame->Layout();
        // A fatal assertion in a void helper only returns from the helper; gtest still records the
        // failure, and the test body carries on.
        ASSERT_TRUE(TestSupport::WaitFor([this] { return m_frame->IsShownOnScreen(); }));
    }
    void DestroyFrame()
    {
        if (m_frame != nullptr) {
            // Destroy does not delete the frame at once; the Yield that follows lets pending
            // events run before another frame is built.
            m_frame->Destroy();
            m_frame = nullptr;
            wxTheApp->Yield(true);
        }
    }

    // Makes the page current and waits until each of its bars has painted.
    void ShowPage(size_t index)
    {
        wxRibbonPage* page = m_parts.ribbonBar->GetPage(static_cast<int>(index));
        m_parts.ribbonBar->SetActivePage(page);
        std::vector<wxWindow*> bars;
        for (wxWindow* bar : BarsOf<wxRibbonButtonBar>(page)) {
            bars.push_back(bar);
        }
        for (wxWindow* bar : BarsOf<wxRibbonToolBar>(page)) {
            bars.push_back(bar);
        }
        for (wxWindow* bar : bars) {
            // Erasing the entry first means the wait below only accepts this paint, not one left
            // over from an earlier visit to the page.
            m_paintLog->erase(bar);
            bar->Refresh();
            // Refresh marks the bar for repainting, and Update asks for that paint now instead of
            // at a later idle.
            bar->Update();
        }
        // Each bar needs at least one logged item; a bar that paints only its background stays
        // empty and keeps the wait going until the limit of 5000.
        bool painted = TestSupport::WaitFor([&] {
            for (wxWindow* bar : bars) {
                auto drawn = m_paintLog->find(bar);
                if (drawn == m_paintLog->end() || drawn->second.empty()) {
                    return false;
                }
            }
            return true;
        }, 5000);
        // On timeout the assertion returns from ShowPage, and callers go on to read whatever the
        // log holds.
        ASSERT_TRUE(painted) << "page " << page->GetLabel().utf8_string() << " did not paint";
    }

    std::vector<FoundItem> WalkButtons(wxRibbonPage* page, wxRibbonPanel* panel, wxRibbonButtonBar* bar)
    {
        std::vector<FoundItem> found;
        // operator[] adds an empty entry for a bar that never painted, so its buttons come out as
        // '<not painted>' items rather than failing to be read.
        const std::vector<DrawnItem>& drawn = (*m_paintLog)[bar];
        // Button i is taken to be the i-th one painted; the log has no identifiers, so order is
        // the only link between a drawn label or picture and the button.
        for (size_t i = 0; i < bar->GetButtonCount(); ++i) {
            int id = bar->GetItemId(bar->GetItem(i));
            // The help text is what the pointer shows over the button.
            wxMouseEvent hover(wxEVT_MOTION);
            // Moving the pointer to the button's centre makes the bar show that button's help as
            // its tooltip, which GetToolTipText reads back for the found item.
            hover.SetPosition(Centre(bar->GetItemRect(id)));
            bar->GetEventHandler()->ProcessEvent(hover);
            // The fallback kind is hybrid, so an unpainted button is coded '?' with the label
            // '<not painted>', and both fail the comparison.
            DrawnItem item = i < drawn.size() ? drawn[i] : DrawnItem{"<not painted>", wxRIBBON_BUTTON_HYBRID, {}};
            // Only normal buttons get a code; every other kind becomes '?', because the table
            // lists button bar items as 'n' only.
            found.push_back({page->GetLabel(), panel->GetLabel(), 'B', id,
                             item.kind == wxRIBBON_BUTTON_NORMAL ? 'n' : '?', item.label, bar->GetToolTipText(),
                             item.image});
        }
        return found;
    }

    std::vector<FoundItem> WalkTools(wxRibbonPage* page, wxRibbonPanel* panel, wxRibbonToolBar* bar)
    {
        std::vector<FoundItem> found;
        const std::vector<DrawnItem>& drawn = (*m_paintLog)[bar];
        std::map<size_t, int> ids = ToolIdsByPosition(bar);
        // The log holds DrawTool calls only, so drawnIndex advances over real tools alone; with a
        // separator at position 4, the tool at position 5 takes drawn entry 4.
        size_t drawnIndex = 0;
        // GetToolCount counts separators too, so any position missing from ids is a separator.
        for (size_t pos = 0; pos < bar->GetToolCount(); ++pos) {
            auto tool = ids.find(pos);
            if (tool == ids.end()) {
                found.push_back({page->GetLabel(), panel->GetLabel(), 'T', 0, '|', "", "", {}});
                continue;
            }
            int id = tool->second;
            wxRibbonButtonKind kind = bar->GetToolKind(id);
            // Tools are either normal or toggle in the table; any other kind is coded '?'.
            char kindCode = kind == wxRIBBON_BUTTON_NORMAL ? 'n' : kind == wxRIBBON_BUTTON_TOGGLE ? 't' : '?';
            wxBitmap image = drawnIndex < drawn.size() ? drawn[drawnIndex].image : wxBitmap();
            ++drawnIndex;
            // Help comes straight from the bar for the identifier, so unlike buttons no hover is
            // needed.
            found.push_back({page->GetLabel(), panel->GetLabel(), 'T', id, kindCode, "", bar->GetToolHelpString(id),
                             image});
        }
        return found;
    }

    // Every item of the ribbon in order, with what the user sees of it.
    std::vector<FoundItem> WalkRibbon()
    {
        std::vector<FoundItem> found;
        for (size_t p = 0; p < m_parts.ribbonBar->GetPageCount(); ++p) {
            ShowPage(p);
            wxRibbonPage* page = m_parts.ribbonBar->GetPage(static_cast<int>(p));
            // Panels and bars are visited in child order, the order the expected table is written
            // in.
            for (wxWindow* child : page->GetChildren()) {
                auto* panel = wxDynamicCast(child, wxRibbonPanel);
                if (panel == nullptr) {
                    continue;
                }
                for (wxWindow* barWindow : panel->GetChildren()) {
                    std::vector<FoundItem> items;
                    if (auto* buttons = wxDynamicCast(barWindow, wxRibbonButtonBar)) {
                        items = WalkButtons(page, panel, buttons);
                    } else if (auto* tools = wxDynamicCast(barWindow, wxRibbonToolBar)) {
                        items = WalkTools(page, panel, tools);
                    }
                    // A child that is neither kind of bar leaves items empty and adds nothing.
                    found.insert(found.end(), items.begin(), items.end());
                }
            }
        }
        return found;
    }

    // The item's rectangle in its bar, with the bar; its page is made current first.
    std::pair<wxWindow*, wxRect> LocateItem(const ExpectedItem& item)
    {
        for (size_t p = 0; p < m_parts.ribbonBar->GetPageCount(); ++p) {
            wxRibbonPage* page = m_parts.ribbonBar->GetPage(static_cast<int>(p));
            if (page->GetLabel() != item.page) {
                continue;
            }
            // ShowPage is skipped for the page that is already current, which saves a repaint wait
            // per item; rectangles are read only once the page is shown.
            if (m_parts.ribbonBar->GetActivePage() != static_cast<int>(p)) {
                ShowPage(p);
            }
            for (wxRibbonButtonBar* bar : BarsOf<wxRibbonButtonBar>(page)) {
                // Button bars are searched before tool bars, and the first bar holding the
                // identifier wins.
                if (bar->GetItemById(item.id) != nullptr) {
                    return {bar, bar->GetItemRect(item.id)};
                }
            }
            for (wxRibbonToolBar* bar : BarsOf<wxRibbonToolBar>(page)) {
                if (bar->FindById(item.id) != nullptr) {
                    return {bar, bar->GetToolRect(item.id)};
                }
            }
        }
        // A null bar with an empty rectangle means the item is not on its page, which the click
        // test asserts against.
        return {nullptr, wxRect()};
    }

    wxFrame* m_frame = nullptr;
    RibbonBuilder::Parts m_parts;
    // Shared with every RecordingArt, so the providers and the fixture see one log.
    std::shared_ptr<PaintLog> m_paintLog = std::make_shared<PaintLog>();
};

// Without alpha every pixel counts as opaque, so the answer is true; with alpha, one nonzero alpha
// byte is enough.
bool HasVisiblePixel(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) {
        return true;
    }
    const unsigned char* alpha = image.GetAlpha();
    return std::any_of(alpha, alpha + image.GetWidth() * image.GetHeight(), [](unsigned char a) { return a != 0; });
}

// Equal size, colours and transparency: the same picture, wherever it came from.
::testing::AssertionResult SamePicture(const wxBitmap& shown, const wxBitmap& expected)
{
    // Only the shown bitmap is checked for validity; the expected one comes from a caller that has
    // already asserted it loaded.
    if (!shown.IsOk()) {
        return ::testing::AssertionFailure() << "no picture shown";
    }
    wxImage a = shown.ConvertToImage();
    wxImage b = expected.ConvertToImage();
    if (a.GetSize() != b.GetSize()) {
        return ::testing::AssertionFailure() << "size " << a.GetWidth() << "x" << a.GetHeight() << " instead of "
                                             << b.GetWidth() << "x" << b.GetHeight();
    }
    // Computed in size_t so width times height cannot overflow int; colour data has three bytes
    // per pixel and alpha one, so 32x32 compares 3072 colour bytes and 1024 alpha bytes.
    size_t pixels = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight());
    if (!std::equal(a.GetData(), a.GetData() + pixels * 3, b.GetData())) {
        return ::testing::AssertionFailure() << "other colours";
    }
    // Alpha presence must match too: a picture with alpha never equals one without, even when
    // every pixel is opaque.
    if (a.HasAlpha() != b.HasAlpha() ||
        (a.HasAlpha() && !std::equal(a.GetAlpha(), a.GetAlpha() + pixels, b.GetAlpha()))) {
        return ::testing::AssertionFailure() << "other transparency";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The loop runs to the longer of the two lists, so an extra or missing item fails with a message
// naming it; pictures are left to the image test.
TEST_F(RibbonTest, EveryItemSitsOnItsPageAndPanelInOrderWithItsIdKindLabelAndHelp)
{
    std::vector<FoundItem> found = WalkRibbon();
    const std::vector<ExpectedItem>& expected = ExpectedRibbon();
    for (size_t i = 0; i < std::max(found.size(), expected.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        // ASSERT stops at the first length mismatch, because indexing past either list would be
        // out of range.
        ASSERT_LT(i, found.size()) << "missing: id " << expected[i].id << " in " << expected[i].panel;
        ASSERT_LT(i, expected.size()) << "unexpected: id " << found[i].id << " in " << found[i].panel.utf8_string();
        EXPECT_EQ(found[i].page, expected[i].page);
        EXPECT_EQ(found[i].panel, expected[i].panel);
        EXPECT_EQ(found[i].bar, expected[i].bar);
        EXPECT_EQ(found[i].id, expected[i].id);
        EXPECT_EQ(found[i].kind, expected[i].kind);
        EXPECT_EQ(found[i].label, expected[i].label);
        EXPECT_EQ(found[i].helpText, expected[i].helpText);
    }
}

// Row tops are the distinct y values of the tool rectangles, so each tool bar on the first page
// must place its tools at exactly two heights.
TEST_F(RibbonTest, ToolBarsLayTheirToolsOutInTwoRows)
{
    ShowPage(0);
    std::vector<wxRibbonToolBar*> bars = BarsOf<wxRibbonToolBar>(m_parts.ribbonBar->GetPage(0));
    ASSERT_FALSE(bars.empty());
    for (wxRibbonToolBar* bar : bars) {
        std::set<int> rowTops;
        // Separators have no identifier here, so only real tools add row tops.
        for (const auto& [pos, id] : ToolIdsByPosition(bar)) {
            rowTops.insert(bar->GetToolRect(id).y);
        }
        EXPECT_EQ(rowTops.size(), 2u) << bar->GetParent()->GetLabel().utf8_string();
    }
}

// Each item gets its own connection just before its click; connections build up, but with one
// click at a time and the recorder cleared first, received should hold one command.
TEST_F(RibbonTest, ClickingAnItemReachesTheFramesHandlerForItsIdAndEventType)
{
    CommandRecorder recorder;
    auto bind = [&](int id, wxEventType type) {
        m_frame->Connect(id, type, wxCommandEventHandler(CommandRecorder::OnCommand), nullptr, &recorder);
    };
    for (const ExpectedItem& item : ExpectedRibbon()) {
        if (item.kind == '|') {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "id " << item.id);
        // Button bars and tool bars raise different event types; connecting the wrong one would
        // leave received empty.
        wxEventType type = item.bar == 'B' ? wxEVT_COMMAND_RIBBONBUTTON_CLICKED : wxEVT_COMMAND_RIBBONTOOL_CLICKED;
        bind(item.id, type);
        auto [bar, rect] = LocateItem(item);
        ASSERT_NE(bar, nullptr);
        // An empty rectangle means the item has no place on screen, so a click at its centre could
        // not reach it.
        ASSERT_FALSE(rect.IsEmpty());
        recorder.received.clear();
        ClickAt(bar, Centre(rect));
        // Exactly one: more would mean a handler fired twice or fired for another identifier.
        ASSERT_EQ(recorder.received.size(), 1u);
        EXPECT_EQ(recorder.received[0].id, item.id);
        EXPECT_EQ(recorder.received[0].type, type);
    }

    // The File button's click comes as a plain button click with identifier 4.
    bind(4, wxEVT_COMMAND_BUTTON_CLICKED);
    recorder.received.clear();
    // (1, 1) sits just inside the button's corner, so the press lands on the button whatever its
    // size.
    ClickAt(m_parts.fileButton, wxPoint(1, 1));
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].id, 4);
    EXPECT_EQ(recorder.received[0].type, wxEVT_COMMAND_BUTTON_CLICKED);
}

TEST_F(RibbonTest, FileMenuOffersTheFileCommandsAndOpensBelowTheFileButton)
{
    struct MenuLine
    {
        int id;
        const char* label;
        const char* help;
    };
    // Menu lines in order; labels include the mnemonic and the accelerator exactly as GetItemLabel
    // returns them.
    const MenuLine lines[] = {
        {6, "&New\tCtrl+N", ""}, {7, "Open", ""},         {wxID_SEPARATOR, "", ""}, {8, "&Save\tCtrl+S", "Save a file"},
        {9, "Save As", ""},      {wxID_SEPARATOR, "", ""}, {5, "Exit", ""},
    };
    std::unique_ptr<wxMenu> menu = RibbonBuilder::CreateFileMenu();
    const wxMenuItemList& items = menu->GetMenuItems();
    // Counts must match first so that lines[i] stays in range inside the loop.
    ASSERT_EQ(items.size(), std::size(lines));
    size_t i = 0;
    for (const wxMenuItem* item : items) {
        SCOPED_TRACE(testing::Message() << "menu line " << i);
        if (lines[i].id == wxID_SEPARATOR) {
            EXPECT_TRUE(item->IsSeparator());
        } else {
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            EXPECT_EQ(item->GetId(), lines[i].id);
            EXPECT_EQ(item->GetItemLabel(), lines[i].label);
            EXPECT_EQ(item->GetHelp(), lines[i].help);
        }
        ++i;
    }

    // The ribbon fills the top of the frame, so the button's corner in its
    // parent is its corner in the frame.
    const wxWindow& button = *m_parts.fileButton;
    EXPECT_EQ(button.GetPosition(), wxPoint(3, 0));
    // The button's screen corner, turned into frame client coordinates and moved down by its
    // height, is the bottom-left point where the menu should open.
    wxPoint belowButton = m_frame->ScreenToClient(button.GetScreenPosition()) + wxPoint(0, button.GetSize().y);
    EXPECT_EQ(RibbonBuilder::FileMenuPosition(button), belowButton);
}

TEST_F(RibbonTest, EveryItemShowsItsThemeImageOrAnEmptyOneWithoutTheArchive)
{
    struct Case
    {
        const char* name;
        bool archive;
    };
    // The case without the archive runs first; if no archive file exists, GTEST_SKIP ends the
    // whole test at the second case, after the first has already run.
    const Case cases[] = {{"without the theme archive", false}, {"with the theme archive", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.archive && !wxFileName::FileExists(GetThemeArchivePath())) {
            GTEST_SKIP() << "no theme archive at " << GetThemeArchivePath().utf8_string();
        }
        // What the ribbon should show is what the archive gives, read the
        // same way the ribbon is built.
        std::optional<HiddenThemeArchive> hidden;
        // The hidden archive lives until the end of the loop body, so the ribbon is built and the
        // expected images are loaded while it is in effect.
        if (!c.archive) {
            hidden.emplace();
        }
        // The frame from SetUp is replaced so the ribbon is built under this case's archive state.
        DestroyFrame();
        BuildRibbon();
        std::vector<FoundItem> found = WalkRibbon();
        const std::vector<ExpectedItem>& expected = ExpectedRibbon();
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            if (expected[i].kind == '|') {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "id " << expected[i].id << " " << expected[i].image);
            wxBitmap themed = LoadThemeBitmap(expected[i].image, wxBITMAP_TYPE_PNG);
            // Confirms that the archive state took effect: images load only when the archive is
            // present.
            ASSERT_EQ(themed.IsOk(), c.archive);
            if (c.archive) {
                EXPECT_TRUE(SamePicture(found[i].image, themed));
            } else {
                // Without the archive an item still shows a valid bitmap, but one with no visible
                // pixel.
                ASSERT_TRUE(found[i].image.IsOk());
                EXPECT_FALSE(HasVisiblePixel(found[i].image)) << "a missing image shows as an empty picture";
            }
        }

        // The File button is there either way; without the archive it has no images.
        ASSERT_NE(m_parts.fileButton, nullptr);
        EXPECT_EQ(m_parts.fileButton->GetId(), 4);
        // Each File button state is paired with its theme image; without the archive the button
        // holds no bitmap for any state.
        const std::pair<const char*, const wxBitmap*> roles[] = {
            {"image/filemenu/button-normal.png", m_parts.fileButton->GetNormalBitmap()},
            {"image/filemenu/button-current.png", m_parts.fileButton->GetHoverBitmap()},
            {"image/filemenu/button-pressed.png", m_parts.fileButton->GetPressedBitmap()},
        };
        for (const auto& [path, held] : roles) {
            SCOPED_TRACE(path);
            wxBitmap themed = LoadThemeBitmap(path, wxBITMAP_TYPE_PNG);
            ASSERT_EQ(themed.IsOk(), c.archive);
            if (c.archive) {
                ASSERT_NE(held, nullptr);
                EXPECT_TRUE(SamePicture(*held, themed));
            } else {
                EXPECT_EQ(held, nullptr);
            }
        }
        if (c.archive) {
            // With the archive the button takes the size of its normal picture.
            EXPECT_EQ(m_parts.fileButton->GetSize(), m_parts.fileButton->GetNormalBitmap()->GetSize());
        }
    }
}
