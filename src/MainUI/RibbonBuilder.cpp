/*
 * Builds the main window's ribbon from one static table of rows. Build walks the table in order,
 * carrying the current page and bar from row to row: a row with a page opens a page, a row with a
 * panel opens a panel, and every row then adds one item to the bar that is current. AddPanel gives
 * each panel either a button bar or a two-row tool bar, and AddItem adds to whichever of the two
 * is set. A picture that fails to load is replaced by a transparent square, so the item still
 * appears. A File button is placed left of the page tabs, and ShowFileMenu builds a fresh popup
 * menu each time it is shown.
 */
#include "MainUI/RibbonBuilder.h"

#include <algorithm>
#include <vector>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>

#include "Controls/KxBitmapButton.h"
#include "Controls/ThemeBitmap.h"
#include "MainUI/CommandIds.h"
#include "Util/AppConstants.h"

namespace {

// The bar value is read only on a row that opens a panel. Later rows in that panel go to whatever
// bar the panel got, whatever their own value says.
enum class BarKind { Buttons, Tools };
// The kind only matters on a tool bar. A button bar adds every row as a normal button.
enum class ItemKind { Normal, Toggle, Separator };

// One line of the ribbon: a null page or panel continues the one above, so
// the table reads like the ribbon itself, page by page, panel by panel.
struct RibbonRow
{
    // The first row of the table must set both page and panel. Otherwise Build would hand AddPanel
    // a null page, or AddItem a bar with neither pointer set.
    const char* page;
    const char* panel;
    BarKind bar;
    // This is the command id the item carries. Separator rows use 0, and that id is never read for
    // them.
    int id;
    ItemKind kind;
    // Only button bars show a label, so tool rows leave it empty.
    const char* label;
    // This text is passed to the bar as the item's help or tooltip. Some rows take it from the
    // TOOLTIP_ constants.
    wxString helpText;
    const char* image;
};

// The table is built once, on the first call, as a function-local static. The one-letter constants
// keep each row short, and the row order is the order in which items appear on screen.
const std::vector<RibbonRow>& RibbonRows()
{
    using namespace CommandId;
    const BarKind B = BarKind::Buttons;
    const BarKind T = BarKind::Tools;
    const ItemKind N = ItemKind::Normal;
    const ItemKind G = ItemKind::Toggle;
    // A separator has a null page and panel, so it continues the current panel. All three uses sit
    // in tool-bar panels (Font, Styles, Paragraph), where AddItem turns it into AddSeparator.
    const RibbonRow separator{nullptr, nullptr, T, 0, ItemKind::Separator, "", "", ""};
    static const std::vector<RibbonRow> rows = {
        {"Home", "File", B, New, N, "New", "Create a new book.", "image/ribbonbar/new.png"},
        {nullptr, nullptr, B, Open, N, "Open", "Open a book from disk.", "image/ribbonbar/open.png"},
        {nullptr, nullptr, B, Save, N, "Save", "Save the current book.", "image/ribbonbar/save.png"},
        {nullptr, "Clipboard", B, Undo, N, "Undo", "Reverts the changes of the previous operation.",
         "image/ribbonbar/undo.png"},
        {nullptr, nullptr, B, Redo, N, "Redo", "Restores the changes reverted by the previous Undo action.",
         "image/ribbonbar/redo.png"},
        {nullptr, nullptr, B, Paste, N, "Paste", "Pastes the content from the clipboard into the book.",
         "image/ribbonbar/paste.png"},
        {nullptr, nullptr, B, Cut, N, "Cut",
         "Cuts the selected text from the document and puts it on the clipboard.", "image/ribbonbar/cut.png"},
        {nullptr, nullptr, B, Copy, N, "Copy", "Copies the selected text and puts it on the clipboard.",
         "image/ribbonbar/copy.png"},
        {nullptr, "Font", T, FontName, N, "", TOOLTIP_FONT_FACE, "image/ribbonbar/font.png"},
        {nullptr, nullptr, T, TextColour, N, "", TOOLTIP_TEXT_COLOR, "image/ribbonbar/fontcolor.png"},
        {nullptr, nullptr, T, HighlightColour, N, "", TOOLTIP_HIGHLIGHT, "image/ribbonbar/fontbackcolor.png"},
        {nullptr, nullptr, T, PageColour, N, "", TOOLTIP_PAGE_BACKGROUND, "image/ribbonbar/bgColor.png"},
        separator,
        {nullptr, nullptr, T, Bold, G, "", TOOLTIP_BOLD, "image/ribbonbar/bold.png"},
        {nullptr, nullptr, T, Italic, G, "", TOOLTIP_ITALIC, "image/ribbonbar/italic.png"},
        {nullptr, nullptr, T, Underline, G, "", TOOLTIP_UNDERLINE, "image/ribbonbar/underline.png"},
        {nullptr, nullptr, T, Strikethrough, G, "", TOOLTIP_STRIKETHROUGH, "image/ribbonbar/strikethrough.png"},
        {nullptr, nullptr, T, ClearFormatting, N, "", TOOLTIP_CLEAR_FORMAT,
         "image/ribbonbar/clear-font-format.png"},
        {nullptr, "Styles", T, Heading1, N, "", "Format paragraph as a level 1 heading.", "image/ribbonbar/h1.png"},
        {nullptr, nullptr, T, Heading2, N, "", "Format paragraph as a level 2 heading.", "image/ribbonbar/h2.png"},
        {nullptr, nullptr, T, Heading3, N, "", "Format paragraph as a level 3 heading.", "image/ribbonbar/h3.png"},
        separator,
        {nullptr, nullptr, T, Heading4, N, "", "Format paragraph as a level 4 heading.", "image/ribbonbar/h4.png"},
        {nullptr, nullptr, T, Heading5, N, "", "Format paragraph as a level 5 heading.", "image/ribbonbar/h5.png"},
        {nullptr, nullptr, T, Heading6, N, "", "Format paragraph as a level 6 heading.", "image/ribbonbar/h6.png"},
        {nullptr, "Paragraph", T, BulletedList, G, "", "Create a bulleted list.", "image/ribbonbar/bullets.png"},
        {nullptr, nullptr, T, NumberedList, G, "", "Create a numbered list.", "image/ribbonbar/numbering.png"},
        {nullptr, nullptr, T, IncreaseIndent, N, "", "Increase the indent level of the paragraph.",
         "image/ribbonbar/increase-indent.png"},
        {nullptr, nullptr, T, DecreaseIndent, N, "", "Decrease the indent level of the paragraph.",
         "image/ribbonbar/decrease-indent.png"},
        separator,
        {nullptr, nullptr, T, AlignLeft, G, "", "Align the paragraph to the left.", "image/ribbonbar/align-left.png"},
        {nullptr, nullptr, T, AlignCenter, G, "", "Center the paragraph.", "image/ribbonbar/align-center.png"},
        {nullptr, nullptr, T, AlignRight, G, "", "Align the paragraph to the right.",
         "image/ribbonbar/align-right.png"},
        {nullptr, nullptr, T, HorizontalRule, G, "", "Create a Horizontal line. ", "image/ribbonbar/hr.png"},
        {nullptr, "Tools", B, Cover, N, "Cover", "Edit ePub cover.", "image/ribbonbar/cover.png"},
        {nullptr, nullptr, B, Metadata, N, "Info",
         "Edit and display information about your book including the author and title.",
         "image/ribbonbar/info.png"},
        {nullptr, nullptr, B, EditToc, N, "TOC", "Edit the Table of Content in your book.",
         "image/ribbonbar/contents.png"},
        {nullptr, "View", B, ShowBookBrowser, N, "Book Browser", "Show Book Browser window.",
         "image/ribbonbar/show_left.png"},
        {nullptr, nullptr, B, ShowTableOfContents, N, "Table of Contents", "Show Table of Contents window.",
         "image/ribbonbar/show_right.png"},
        {nullptr, "ePub", B, Validate, N, "Validate", "", "image/ribbonbar/epub_check.png"},

        {"Insert", "Pages", B, AddBlankHtml, N, "Blank HTML File", "Add a blank HTML File",
         "image/ribbonbar/blank-html.png"},
        {nullptr, nullptr, B, AddFiles, N, "Add Existing Files", "Add files from your computer to the book.",
         "image/ribbonbar/exist-html.png"},
        {nullptr, "Image", B, InsertImage, N, "Image", "Select image files from your book to insert into the text.",
         "image/ribbonbar/insert-image.png"},
        {nullptr, "Links", B, InsertHyperlink, N, "Hyperlink",
         "Insert or edit an anchor with a hyperlink to a target.", "image/ribbonbar/insert-hyperlink.png"},

        {"Help", "Help", B, About, N, "About", "About", "image/register/about.png"},
        {nullptr, nullptr, B, Help, N, "Help", "Help", "image/register/help.png"},
    };
    return rows;
}

// The ribbon's bars refuse an item without a picture, so a missing theme image
// becomes a fully transparent one of the usual size: the item stays, empty.
wxBitmap ItemImage(const char* path, BarKind bar)
{
    wxBitmap bitmap = LoadThemeBitmap(path, wxBITMAP_TYPE_PNG);
    if (bitmap.IsOk()) {
        return bitmap;
    }
    // The size follows the bar kind: button-bar items get a 32x32 square and tool-bar items a
    // 16x16 one.
    int side = bar == BarKind::Buttons ? 32 : 16;
    wxImage empty(side, side);
    empty.InitAlpha();
    // The alpha channel has one byte per pixel. Zeroing all side*side of them, for example 32*32 =
    // 1024 bytes, makes every pixel fully transparent.
    std::fill_n(empty.GetAlpha(), side * side, static_cast<unsigned char>(0));
    return wxBitmap(empty);
}

// The bar that receives the items of the current panel; one of the two is set.
struct CurrentBar
{
    wxRibbonButtonBar* buttons = nullptr;
    wxRibbonToolBar* tools = nullptr;
};

// The panel is titled by row.panel and created as a child of the page. Its single bar is a child
// of the panel, so the window tree owns both.
CurrentBar AddPanel(wxRibbonPage* page, const RibbonRow& row)
{
    auto* panel = new wxRibbonPanel(page, wxID_ANY, row.panel, wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                    wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    CurrentBar bar;
    if (row.bar == BarKind::Buttons) {
        bar.buttons = new wxRibbonButtonBar(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    } else {
        bar.tools = new wxRibbonToolBar(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        // A maximum of -1 means the same as the minimum, so the tools are always laid out in
        // exactly two rows.
        bar.tools->SetRows(2, -1);
    }
    return bar;
}

// The bar must have one pointer set, which AddPanel guarantees. A button bar takes every row as a
// normal button with its label. A tool bar takes no label, and the row's kind chooses between a
// separator, a toggle tool and a plain tool.
void AddItem(const CurrentBar& bar, const RibbonRow& row)
{
    if (bar.buttons != nullptr) {
        bar.buttons->AddButton(row.id, row.label, ItemImage(row.image, BarKind::Buttons), row.helpText,
                               wxRIBBON_BUTTON_NORMAL);
        return;
    }
    switch (row.kind) {
    case ItemKind::Separator:
        bar.tools->AddSeparator();
        break;
    case ItemKind::Toggle:
        bar.tools->AddToggleTool(row.id, ItemImage(row.image, BarKind::Tools), row.helpText);
        break;
    case ItemKind::Normal:
        bar.tools->AddTool(row.id, ItemImage(row.image, BarKind::Tools), row.helpText, wxRIBBON_BUTTON_NORMAL);
        break;
    }
}

// Each theme image comes back as an owned pointer. If the normal image is missing, the button gets
// a 0x0 size. It sits at (3,0), inside the margin that Build leaves before the tabs.
KxBitmapButton* AddFileButton(wxRibbonBar* ribbon)
{
    std::unique_ptr<wxBitmap> normal(LoadThemeBitmapPtr("image/filemenu/button-normal.png", wxBITMAP_TYPE_PNG));
    std::unique_ptr<wxBitmap> pressed(LoadThemeBitmapPtr("image/filemenu/button-pressed.png", wxBITMAP_TYPE_PNG));
    std::unique_ptr<wxBitmap> hover(LoadThemeBitmapPtr("image/filemenu/button-current.png", wxBITMAP_TYPE_PNG));
    wxSize size = normal ? normal->GetSize() : wxSize(0, 0);
    auto* button = new KxBitmapButton(ribbon, CommandId::FileButton, wxPoint(3, 0), size, wxBORDER_NONE,
                                      wxDefaultValidator);
    // The button takes the images over; the disabled look is the normal image again.
    wxBitmap* normalImage = normal.release();
    button->SetNormalBitmap(normalImage);
    button->SetPressedBitmap(pressed.release());
    button->SetHoverBitmap(hover.release());
    button->SetDisabledBitmap(normalImage);
    return button;
}

} // namespace

// Build assumes the table's first row opens a page and a panel, since page and bar begin unset.
// Realize runs once, after every page, panel and the File button exist, so the ribbon's layout
// covers them all.
RibbonBuilder::Parts RibbonBuilder::Build(wxWindow* frame)
{
    Parts parts;
    parts.ribbonBar = new wxRibbonBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxRIBBON_BAR_SHOW_PAGE_LABELS | wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS);
    // The page tabs start to the right of the File button.
    parts.ribbonBar->SetTabCtrlMargins(56, 20);

    wxRibbonPage* page = nullptr;
    CurrentBar bar;
    for (const RibbonRow& row : RibbonRows()) {
        if (row.page != nullptr) {
            page = new wxRibbonPage(parts.ribbonBar, wxID_ANY, row.page, wxNullBitmap, 0);
        }
        if (row.panel != nullptr) {
            bar = AddPanel(page, row);
        }
        AddItem(bar, row);
    }

    parts.fileButton = AddFileButton(parts.ribbonBar);
    parts.ribbonBar->Realize();
    return parts;
}

// Each call returns a new menu that the caller owns. Only New and Save carry keyboard accelerators
// in their labels.
std::unique_ptr<wxMenu> RibbonBuilder::CreateFileMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(CommandId::MenuNew, "&New\tCtrl+N");
    menu->Append(CommandId::MenuOpen, "Open");
    menu->AppendSeparator();
    menu->Append(CommandId::MenuSave, "&Save\tCtrl+S", "Save a file");
    menu->Append(CommandId::MenuSaveAs, "Save As");
    menu->AppendSeparator();
    menu->Append(CommandId::MenuExit, "Exit");
    return menu;
}

// The result is the button's bottom-left corner in its parent's coordinates. For example, a button
// at (3,0) that is 40 pixels high gives (3,40).
wxPoint RibbonBuilder::FileMenuPosition(const wxWindow& fileButton)
{
    wxPoint position = fileButton.GetPosition();
    return wxPoint(position.x, position.y + fileButton.GetSize().GetHeight());
}

// The menu lives only for this call. PopupMenu returns once the menu is dismissed, and the
// unique_ptr then frees it, so no menu is kept between showings.
void RibbonBuilder::ShowFileMenu(wxWindow& frame, const wxWindow& fileButton)
{
    std::unique_ptr<wxMenu> menu = CreateFileMenu();
    frame.PopupMenu(menu.get(), FileMenuPosition(fileButton));
}
