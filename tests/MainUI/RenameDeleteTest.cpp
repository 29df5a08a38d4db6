/*
 * Drives renames and deletes of book files through the main frame's Book Browser on GTK. It checks
 * every place a file's name lives: the package document, chapter and style sheet text in memory
 * and on disk, the book's NCX and its source copy, tree labels, tab titles and the status bar. The
 * RenameDelete fixture loads a fixed book of three chapters that cross-link and share images. Each
 * test then ends label edits, sends commands or queues dialog answers, and inspects the result.
 * MenuItemClicker and the pointer and keyboard simulators cover paths where a real popup menu,
 * focus and X events matter, with waits on the event loop between steps.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "MainUI/TableOfContents.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Tabs/FlowTab.h"
#include "ViewEditors/PvoWebView.h"
#include "Util/TextFiles.h"
#include "support/PointerClick.h"
#include "support/TestSupport.h"

namespace {

// Clicks the item of a popup menu with the real pointer once the menu is on
// screen, from within the menu's own event loop, in which the test waits.
// A menu may take the first release after it opened for the end of the
// click that opened it; a menu still open is clicked again, a bounded number of times.
class MenuItemClicker
{
public:
    // Binds to the menu-open event of the window the popup belongs to, so the clicker learns of
    // the menu only once wx opens it.
    MenuItemClicker(wxWindow& window, int id) : m_window(window), m_id(id)
    {
        m_window.Bind(wxEVT_MENU_OPEN, &MenuItemClicker::OnOpen, this);
    }
    // Unbinding, and removing a pending GLib source, keep a later menu or timer tick from calling
    // into a destroyed clicker.
    ~MenuItemClicker()
    {
        m_window.Unbind(wxEVT_MENU_OPEN, &MenuItemClicker::OnOpen, this);
        if (m_source != 0) {
            g_source_remove(m_source);
        }
    }
    // Copying is deleted because this object's address is registered both with wx and as the GLib
    // timeout's data.
    MenuItemClicker(const MenuItemClicker&) = delete;
    MenuItemClicker& operator=(const MenuItemClicker&) = delete;

    int Clicks() const { return m_clicks; }

private:
    void OnOpen(wxMenuEvent& event)
    {
        // Skip lets the menu's normal open handling go on.
        event.Skip();
        wxMenuItem* item = event.GetMenu() ? event.GetMenu()->FindItem(m_id) : nullptr;
        // A menu without the item, or another open while a timer runs, is ignored, so at most one
        // timeout source exists at a time.
        if (item == nullptr || m_source != 0) {
            return;
        }
        // The GTK widgets of the item and the menu are kept so Tick can test their mapping and
        // geometry directly.
        m_item = item->GetMenuItem();
        m_menu = event.GetMenu()->m_menu;
        // Polls every 50 ms from the GLib main loop, which keeps running inside the popup's own
        // loop.
        m_source = g_timeout_add(50, &MenuItemClicker::Tick, this);
    }

    static gboolean Tick(gpointer data)
    {
        auto* self = static_cast<MenuItemClicker*>(data);
        const bool open = gtk_widget_get_mapped(self->m_menu);
        // Stops once the menu has closed after at least one click, or after 200 ticks, about ten
        // seconds at 50 ms. Short-circuiting leaves the tick count alone when the first condition
        // already holds.
        if ((!open && self->m_clicks > 0) || ++self->m_ticks > 200) {
            self->m_source = 0;
            return G_SOURCE_REMOVE;
        }
        GtkAllocation box;
        gtk_widget_get_allocation(self->m_item, &box);
        GdkWindow* window = gtk_widget_get_window(self->m_item);
        // Clicks only when menu and item are mapped, the item has a window, and its allocation is
        // wider than one pixel. It also clicks only on ticks 1, 11, 21 and so on, so a menu that
        // ignored a click is retried about every half second.
        if (!open || !gtk_widget_get_mapped(self->m_item) || window == nullptr || box.width <= 1 ||
            self->m_ticks % 10 != 1) {
            return G_SOURCE_CONTINUE;
        }
        gint x = 0;
        gint y = 0;
        // The allocation is relative to the item's GdkWindow, so adding that window's screen
        // origin gives screen coordinates. Origin (100, 200) with box x 4, y 30, width 120 and
        // height 24 clicks at (164, 242), the item's centre.
        gdk_window_get_origin(window, &x, &y);
        wxUIActionSimulator pointer;
        pointer.MouseMove(x + box.x + box.width / 2, y + box.y + box.height / 2);
        pointer.MouseClick();
        ++self->m_clicks;
        return G_SOURCE_CONTINUE;
    }

    wxWindow& m_window;
    int m_id;
    GtkWidget* m_item = nullptr;
    GtkWidget* m_menu = nullptr;
    guint m_source = 0;
    int m_ticks = 0;
    int m_clicks = 0;
};

// Every page links ../Styles/style.css, which is why deleting the style sheet names all three
// chapters as users.
const std::string PageStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
                              "<link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/></head><body>";
const std::string PageEnd = "</body></html>";

// Chapter a links to b and shows pic.jpg and epic.jpg; b shows pic.jpg; c
// shows only epic.jpg, whose name holds "pic.jpg".
const std::pair<const char*, std::string> Chapters[] = {
    {"a.xhtml", "<p id=\"y\"><a href=\"b.xhtml#x\">to b</a><img src=\"../Images/pic.jpg\" alt=\"\"/>"
                "<img src=\"../Images/epic.jpg\" alt=\"\"/></p>"},
    {"b.xhtml", "<p id=\"x\"><img src=\"../Images/pic.jpg\" alt=\"\"/></p>"},
    {"c.xhtml", "<p><img src=\"../Images/epic.jpg\" alt=\"\"/></p>"},
};

// a (with b#x under it), then c (with a#y under it).
const char* const Ncx =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
    "<docTitle><text>t</text></docTitle><navMap>"
    "<navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>A</text></navLabel><content src=\"Text/a.xhtml\"/>"
    "<navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>B</text></navLabel><content src=\"Text/b.xhtml#x\"/>"
    "</navPoint></navPoint>"
    "<navPoint id=\"n3\" playOrder=\"3\"><navLabel><text>C</text></navLabel><content src=\"Text/c.xhtml\"/>"
    "<navPoint id=\"n4\" playOrder=\"4\"><navLabel><text>A2</text></navLabel><content src=\"Text/a.xhtml#y\"/>"
    "</navPoint></navPoint></navMap></ncx>\n";

} // namespace

/// A book of three chapters, a style sheet and three images in the main
/// frame, renamed and deleted through the "Book Browser"'s events.
class RenameDelete : public FrameFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before MakeFrame, and the book is in the frame before any test body
        // starts.
        FrameFixture::SetUp();
        MakeFrame();
        LoadBook(true);
    }

    void LoadBook(bool allChapters)
    {
        // Each call builds a new Book from files rewritten under m_sources, so tests call it again
        // to start each case from the same state.
        BookPtr book(new Book);
        for (const auto& [name, body] : Chapters) {
            Resource* chapter = Add(*book, name, PageStart + body + PageEnd);
            // The chapter's text is also set in memory, matching the bytes written to its file.
            static_cast<HTMLResource*>(chapter)->SetText(wxString::FromUTF8(PageStart + body + PageEnd));
            // Without allChapters only a.xhtml is added: the loop stops after the first chapter.
            if (!allChapters) {
                break;
            }
        }
        Add(*book, "style.css", "p { background: url(../Images/pic.jpg) }\n");
        for (const char* image : {"pic.jpg", "epic.jpg", "unused.png"}) {
            Add(*book, image, "image bytes");
        }
        // Imported books give their items ids that are not file names.
        OPFResource& opf = *book->GetOpfResource();
        wxString package = opf.GetText();
        package.Replace("\"b.xhtml\"", "\"chap2\"");
        opf.SetText(package);
        // The same NCX goes to the book's own path and to source.ncx, registered as the source
        // NCX; renames and deletes below must edit both copies.
        WriteUtf8TextFile(wxString::FromUTF8(Ncx), book->GetNcxPath());
        // As for an imported book, whose NCX the save copies over the book's own.
        WriteUtf8TextFile(wxString::FromUTF8(Ncx), m_sources.Join("source.ncx"));
        book->SetSourceNcxPath(m_sources.Join("source.ncx"));
        ASSERT_TRUE(m_frame->SetNewBook(book));
        // Waits for one tab, then flushes pending events so tree and tab are settled before the
        // test goes on.
        ASSERT_TRUE(WaitForTabs(1));
        wxTheApp->Yield(true);
    }

    Resource* Add(Book& book, const wxString& name, const std::string& bytes)
    {
        // The bytes go to a file named after the resource in the sources folder, and that file is
        // what the folder keeper adds.
        TestSupport::WriteBytes(m_sources.Join(name), bytes);
        return book.GetFolderKeeper().AddFile(m_sources.Join(name), true);
    }

    /// A further chapter of the book on show, with the text body.
    HTMLResource* AddChapter(const wxString& name, const wxString& body)
    {
        const wxString text = wxString::FromUTF8(PageStart) + body + wxString::FromUTF8(PageEnd);
        auto* chapter = static_cast<HTMLResource*>(Add(*m_frame->GetBook(), name, text.utf8_string()));
        chapter->SetText(text);
        // The tree is rebuilt so the new chapter gets an item that Item can find.
        m_frame->GetBookBrowser()->Rebuild();
        return chapter;
    }

    /// Saves the book as the file with the name in the sources' folder; its path.
    wxString SaveAs(const wxString& name)
    {
        const wxString target = m_sources.Join(name);
        // The target is pushed onto m_paths before the Save As command is sent, and the file must
        // exist afterwards.
        m_paths.push_back(target);
        Send(CommandId::MenuSaveAs, wxEVT_MENU);
        EXPECT_TRUE(wxFileName::FileExists(target)) << name;
        return target;
    }

    FolderKeeper& Keeper() const { return m_frame->GetBook()->GetFolderKeeper(); }
    Resource* Find(const wxString& name) const { return Keeper().FindResourceByFilename(name); }
    wxString Text(const wxString& name) const
    {
        // Non-text resources and unknown names give an empty string instead of a null dereference.
        auto* text = dynamic_cast<TextResource*>(Find(name));
        return text ? text->GetText() : wxString();
    }
    wxString Package() const { return m_frame->GetBook()->GetOpfResource()->GetText(); }
    wxString NcxOnDisk() const { return ReadUtf8TextFile(m_frame->GetBook()->GetNcxPath()); }
    wxString SourceNcx() const { return ReadUtf8TextFile(m_frame->GetBook()->GetSourceNcxPath()); }
    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }

    TestSupport::ScopedTempDir m_sources;
};

TEST(KeepExtensionOnRename, AFileKeepsItsOldExtensionInLowerCaseWhenItWasChanged)
{
    struct Case
    {
        const char* typed;
        const char* old;
        const char* result;
    };
    // A typed name without an extension takes the old one. A different extension is replaced by
    // the old one in lowercase: "photo.PNG" over "pic.JPG" gives "photo.jpg". One equal ignoring
    // case is kept as typed, and only the last dot counts: "a.b.c" gives "a.b.xhtml". An empty
    // typed name, or an old name without an extension, gives an empty result.
    const Case cases[] = {
        {"photo", "pic.jpg", "photo.jpg"},     {"photo.png", "pic.jpg", "photo.jpg"},
        {"Photo.JPG", "pic.jpg", "Photo.JPG"}, {"photo.PNG", "pic.JPG", "photo.jpg"},
        {"", "pic.jpg", ""},                   {"photo", "", ""},
        {"photo", "README", ""},               {"a.b.c", "x.xhtml", "a.b.xhtml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainFrame::KeepExtensionOnRename(c.typed, c.old), c.result) << c.typed << " " << c.old;
    }
}

TEST_F(RenameDelete, RefusedRenamesChangeNoFileNoPackageAndKeepTheLabelInItsFolder)
{
    struct Case
    {
        const char* what;
        const char* folder;
        const char* old;
        const char* typed;
        const char* message; // part of the message shown, or "" for none
    };
    // The extension-only case types "pic.png", which the extension rule turns back into the
    // unchanged "pic.jpg", so nothing happens and nothing is said. A style sheet rename is refused
    // without a message.
    const Case cases[] = {
        {"a chapter name with a blank", "Text", "b.xhtml", "my b", "can't contain"},
        {"an image name with a blank", "Images", "pic.jpg", "my pic", "can't contain"},
        {"the name of another chapter", "Text", "b.xhtml", "c", "already has a file named \"c.xhtml\""},
        {"the name of another image", "Images", "pic.jpg", "epic.jpg", "already has a file named \"epic.jpg\""},
        {"a style sheet", "Styles", "style.css", "other.css", ""},
        {"the label unchanged", "Images", "pic.jpg", "pic.jpg", ""},
        {"the extension only", "Images", "pic.jpg", "pic.png", ""},
        {"a folder", "", "Images", "Pictures", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString package = Package();
        // Messages and the status text are cleared per case, so only what this edit shows is
        // judged.
        m_dialogs.ClearMessages();
        m_frame->GetStatusBar()->SetStatusText(wxString(), 0);
        // The item id is taken before the edit, so the end can check that the label still sits in
        // its folder as the same tree item. With no folder the row names a top-level folder, and
        // no item is looked up.
        wxTreeItemId item = *c.folder ? Item(c.folder, c.old) : wxTreeItemId();
        if (*c.folder) {
            EXPECT_FALSE(EndEdit(c.folder, c.old, c.typed));
        }
        if (*c.message) {
            EXPECT_TRUE(m_dialogs.LastMessage().Contains(c.message)) << m_dialogs.LastMessage();
        } else {
            EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        }
        EXPECT_EQ(Package(), package);
        // Nothing was renamed, and the status bar does not say otherwise.
        EXPECT_FALSE(Status().Contains("after changed")) << Status();
        if (*c.folder) {
            EXPECT_NE(Find(c.old), nullptr);
            EXPECT_TRUE(wxFileName::FileExists(Find(c.old)->GetFullPath()));
            EXPECT_TRUE(Item(c.folder, c.old).IsOk());
            EXPECT_EQ(Item(c.folder, c.old), item);
        }
    }
}

TEST_F(RenameDelete, ACancelledOrEmptyEditIsLeftToTheTree)
{
    const wxString package = Package();
    // The first call, with true as the last argument, is the cancelled edit; the second ends with
    // empty text. Both must leave the package and the file alone.
    EXPECT_TRUE(EndEdit("Images", "pic.jpg", "", true));
    EXPECT_TRUE(EndEdit("Images", "pic.jpg", ""));
    EXPECT_EQ(Package(), package);
    EXPECT_NE(Find("pic.jpg"), nullptr);
}

TEST_F(RenameDelete, AnImageRenameFollowsInThePackageTheChaptersUsingItAndTheStyleSheet)
{
    const wxString untouched = Text("c.xhtml");
    // "photo.png" over "pic.jpg" becomes "photo.jpg" through the extension rule, as the status
    // line below states.
    EXPECT_FALSE(EndEdit("Images", "pic.jpg", "photo.png"));

    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(Status(), "The item is \"photo.jpg\" after changed");
    EXPECT_EQ(Find("pic.jpg"), nullptr);
    ASSERT_NE(Find("photo.jpg"), nullptr);
    EXPECT_TRUE(wxFileName::FileExists(Find("photo.jpg")->GetFullPath()));
    EXPECT_TRUE(Item("Images", "photo.jpg").IsOk());
    EXPECT_TRUE(Package().Contains("href=\"Images/photo.jpg\"")) << Package();
    EXPECT_FALSE(Package().Contains("Images/pic.jpg")) << Package();
    for (const char* user : {"a.xhtml", "b.xhtml"}) {
        EXPECT_TRUE(Text(user).Contains("../Images/photo.jpg")) << Text(user);
        EXPECT_FALSE(Text(user).Contains("\"../Images/pic.jpg\"")) << Text(user);
        // Each user chapter's file must match its text in memory, so the rename also wrote the
        // changed chapters to disk.
        EXPECT_EQ(ReadUtf8TextFile(Find(user)->GetFullPath()), Text(user));
    }
    // A longer name that holds the old one is another file.
    EXPECT_TRUE(Text("a.xhtml").Contains("../Images/epic.jpg")) << Text("a.xhtml");
    EXPECT_EQ(Text("c.xhtml"), untouched);
    // The style sheet is checked on disk, since its text is never loaded here.
    EXPECT_EQ(ReadUtf8TextFile(Find("style.css")->GetFullPath()), "p { background: url(../Images/photo.jpg) }\n");
}

TEST_F(RenameDelete, AChapterRenameKeepsItsSpinePlaceAndFollowsInLinksBothNcxAndItsTab)
{
    const wxArrayString spine = m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames();
    // b sits second in the spine, at index 1, and must still be there under its new name.
    ASSERT_EQ(spine.Index("b.xhtml"), 1);
    // b opens in a tab behind the current one.
    ContentTab* current = m_frame->GetTabManager()->GetCurrentTab();
    ASSERT_NE(current, nullptr);
    // b's tab is opened and then a's tab is made current again, so the renamed chapter's tab lies
    // behind the current one.
    m_frame->GetTabManager()->OpenResource(Find("b.xhtml"));
    ASSERT_TRUE(WaitForTabs(2));
    m_frame->GetTabManager()->OpenResource(current->GetResource());

    EXPECT_FALSE(EndEdit("Text", "b.xhtml", "second"));

    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames().Index("second.xhtml"), 1);
    // The relative link "b.xhtml#x" comes back with the folder spelled out,
    // "../Text/second.xhtml#x", keeping its fragment.
    EXPECT_TRUE(Text("a.xhtml").Contains("href=\"../Text/second.xhtml#x\"")) << Text("a.xhtml");
    EXPECT_FALSE(Text("a.xhtml").Contains("b.xhtml")) << Text("a.xhtml");
    EXPECT_TRUE(NcxOnDisk().Contains("src=\"Text/second.xhtml#x\"")) << NcxOnDisk();
    EXPECT_FALSE(NcxOnDisk().Contains("Text/b.xhtml")) << NcxOnDisk();
    EXPECT_TRUE(SourceNcx().Contains("src=\"Text/second.xhtml#x\"")) << SourceNcx();
    EXPECT_FALSE(SourceNcx().Contains("Text/b.xhtml")) << SourceNcx();
    EXPECT_TRUE(Item("Text", "second.xhtml").IsOk());
    const int tab = m_frame->GetTabManager()->FindTabForResource(Find("second.xhtml"));
    ASSERT_GE(tab, 0);
    // The tab's title follows the new file name, and the current tab stays on a.
    EXPECT_EQ(m_frame->GetTabManager()->GetNotebook()->GetPageText(tab), "second.xhtml");
    EXPECT_EQ(m_frame->GetTabManager()->GetCurrentTab()->GetResource(), Find("a.xhtml"));
}

TEST_F(RenameDelete, ATabThatCannotStoreItsPageStopsARenameAndADeleteAndIsNamed)
{
    TabManager& tabs = *m_frame->GetTabManager();
    // A tab on c that cannot store its page is added without being made current; both the rename
    // and the delete must stop and name c.xhtml.
    tabs.AddTab(new UnstorableTab(Find("c.xhtml"), tabs.GetNotebook()), false);
    const wxString package = Package();

    EXPECT_FALSE(EndEdit("Images", "pic.jpg", "photo"));
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("\"c.xhtml\"")) << m_dialogs.LastMessage();
    EXPECT_NE(Find("pic.jpg"), nullptr);

    m_dialogs.ClearMessages();
    // The queued yes answers the delete question, so the refusal comes from the tab and not from a
    // no.
    m_dialogs.Queue(wxID_YES);
    Delete("Images", "pic.jpg");
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("\"c.xhtml\"")) << m_dialogs.LastMessage();
    EXPECT_NE(Find("pic.jpg"), nullptr);
    EXPECT_EQ(Package(), package);
}

TEST_F(RenameDelete, DeletingAsksWhereItShouldAndRemovesWhatNamesTheFile)
{
    struct Case
    {
        const char* what;
        const char* folder;
        const char* name;
        std::vector<int> answers;
        bool deleted;
        const char* lastMessage; // part of the last message shown, "" for no message
    };
    // Answers are used in order. For pic.jpg the first answers the "Are you sure" question and the
    // second the warning listing users, so a single no stops at the question and yes then no stops
    // at the warning. The style sheet cases show only the warning. The NCX entry leading to c is
    // not a use, so c gets only the question. b's use by a is still found although its manifest id
    // is chap2.
    const Case cases[] = {
        {"an image two chapters and the style sheet use, kept at the warning", "Images", "pic.jpg",
         {wxID_YES, wxID_NO}, false,
         "\"pic.jpg\" is used by the following files: \r\n\"a.xhtml\",\r\n\"b.xhtml\",\r\n\"style.css\"\r\n\r\n"
         "Do you still"},
        {"an image kept at the question", "Images", "pic.jpg", {wxID_NO}, false, "Are you sure"},
        {"an image two chapters use", "Images", "pic.jpg", {wxID_YES, wxID_YES}, true, "is used by"},
        {"an image no chapter uses", "Images", "unused.png", {wxID_YES}, true, "Are you sure"},
        {"a style sheet the chapters use, kept at the warning", "Styles", "style.css", {wxID_NO}, false,
         "\"style.css\" is used by the following files: \r\n\"a.xhtml\",\r\n\"b.xhtml\",\r\n\"c.xhtml\"\r\n"},
        {"a style sheet the chapters use", "Styles", "style.css", {wxID_YES}, true, "is used by"},
        {"a chapter another links to, kept at the warning", "Text", "b.xhtml", {wxID_YES, wxID_NO}, false,
         "\"b.xhtml\" is used by the following files: \r\n\"a.xhtml\"\r\n\r\nDo you still"},
        {"a chapter whose manifest id is no file name", "Text", "b.xhtml", {wxID_YES, wxID_YES}, true, "is used by"},
        {"a chapter only the table of contents leads to", "Text", "c.xhtml", {wxID_YES}, true, "Are you sure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases delete files, so the book is reloaded for each case.
        LoadBook(true);
        m_dialogs.ClearMessages();
        m_dialogs.ClearQueue();
        for (int answer : c.answers) {
            m_dialogs.Queue(answer);
        }
        // Both paths are taken before the delete, since Find returns null once the resource is
        // gone.
        const wxString bookPath = Find(c.name)->GetBookRelativePath();
        const wxString path = Find(c.name)->GetFullPath();
        Delete(c.folder, c.name);

        if (*c.lastMessage) {
            EXPECT_TRUE(m_dialogs.LastMessage().Contains(c.lastMessage)) << m_dialogs.LastMessage();
        } else {
            EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        }
        EXPECT_EQ(Find(c.name) == nullptr, c.deleted);
        EXPECT_EQ(wxFileName::FileExists(path), !c.deleted);
        EXPECT_EQ(Item(c.folder, c.name).IsOk(), !c.deleted);
        // The manifest holds a quoted href of the file's book-relative path exactly while the file
        // exists.
        EXPECT_EQ(Package().Contains("\"" + bookPath + "\""), !c.deleted) << Package();
    }
}

TEST_F(RenameDelete, DeletingAFileAChapterStyleSheetOrDrawingUsesAsksAndNamesThemAndAnUnusedOneGoesAtOnce)
{
    struct Case
    {
        const char* what;
        const char* folder;
        const char* name;
        std::vector<int> answers;
        bool deleted;
        const char* message;    // the start of the last message, "" for no message
    };
    const Case cases[] = {
        {"a drawing a chapter shows, kept", "Images", "d.svg", {wxID_NO}, false,
         "\"d.svg\" is used by the following files: \r\n\"c.xhtml\"\r\n\r\nDo you still want to delete it ? "},
        {"a drawing a chapter shows", "Images", "d.svg", {wxID_YES}, true, "\"d.svg\" is used by"},
        {"a drawing nothing uses", "Images", "free.svg", {}, true, ""},
        {"a font the style sheet uses, kept", "Fonts", "f.ttf", {wxID_NO}, false,
         "\"f.ttf\" is used by the following files: \r\n\"style.css\"\r\n"},
        {"a sound a chapter plays, kept", "Audio", "s.mp3", {wxID_NO}, false,
         "\"s.mp3\" is used by the following files: \r\n\"b.xhtml\"\r\n"},
        {"an image only a drawing uses, kept at the warning", "Images", "unused.png", {wxID_YES, wxID_NO}, false,
         "\"unused.png\" is used by the following files: \r\n\"d.svg\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadBook(true);
        Book& book = *m_frame->GetBook();
        // d.svg uses unused.png through an xlink:href relative to its own folder, while free.svg
        // uses nothing; these files join the freshly loaded book for each case.
        Add(book, "d.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
            "<image xlink:href=\"unused.png\" width=\"4\" height=\"4\"/></svg>");
        Add(book, "free.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        Add(book, "f.ttf", "font bytes");
        Add(book, "s.mp3", "sound bytes");
        // The style sheet as its file holds it; its text was never loaded.
        TestSupport::WriteBytes(Find("style.css")->GetFullPath(),
                                "p { background: url(../Images/pic.jpg) }\n"
                                "@font-face { font-family: f; src: url(\"../Fonts/f.ttf\") }\n");
        // b now plays s.mp3 and c shows d.svg, both only in the chapters' text in memory.
        for (const auto& [chapter, body] : {std::pair<const char*, const char*>{"b.xhtml", "<audio src=\"../Audio/s.mp3\"/>"},
                                            {"c.xhtml", "<p><img src=\"../Images/d.svg\" alt=\"d\"/></p>"}}) {
            auto* html = static_cast<HTMLResource*>(Find(chapter));
            html->SetText(wxString::FromUTF8(PageStart + body + PageEnd));
        }
        // The tree is rebuilt so the added files get items that Delete can act on.
        m_frame->GetBookBrowser()->RebuildKeepingExpansion();
        m_dialogs.ClearMessages();
        m_dialogs.ClearQueue();
        for (int answer : c.answers) {
            m_dialogs.Queue(answer);
        }
        ASSERT_NE(Find(c.name), nullptr);
        const wxString path = Find(c.name)->GetFullPath();
        Delete(c.folder, c.name);

        if (*c.message) {
            // Each dialog shown uses one queued answer, so the message count equals the answers
            // given. d.svg shows its warning alone, while unused.png, used only by a drawing, gets
            // the question and then the warning.
            EXPECT_EQ(m_dialogs.Messages().size(), c.answers.size());
            EXPECT_TRUE(m_dialogs.LastMessage().StartsWith(c.message)) << m_dialogs.LastMessage();
        } else {
            EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        }
        EXPECT_EQ(Find(c.name) == nullptr, c.deleted);
        EXPECT_EQ(wxFileName::FileExists(path), !c.deleted);
        EXPECT_EQ(Item(c.folder, c.name).IsOk(), !c.deleted);
    }
}

TEST_F(RenameDelete, ADeletedChapterLeavesSpineAndNcxAndItsTabClosesWithAnotherOpenedFirst)
{
    ContentTab* current = m_frame->GetTabManager()->GetCurrentTab();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->GetFilename(), "a.xhtml");
    m_dialogs.Queue(wxID_YES);
    Delete("Text", "c.xhtml");
    // The entry under c that points at a moves up into c's place.
    EXPECT_FALSE(NcxOnDisk().Contains("Text/c.xhtml")) << NcxOnDisk();
    EXPECT_TRUE(NcxOnDisk().Contains("Text/a.xhtml#y")) << NcxOnDisk();
    EXPECT_FALSE(SourceNcx().Contains("Text/c.xhtml")) << SourceNcx();
    std::vector<TocEntry> entries;
    ASSERT_TRUE(TableOfContents::ReadEntriesFromNcx(entries, m_frame->GetBook()->GetSourceNcxPath()));
    ASSERT_EQ(entries.size(), 3u);
    // After c goes, the source NCX holds A, B and A2; A2, formerly under c, is now third and at
    // level "1", the top level.
    EXPECT_EQ(entries[2].title, "A2");
    EXPECT_EQ(entries[2].level, "1");

    // a links to b: the question, then the warning that names a.
    m_dialogs.Queue(wxID_YES);
    m_dialogs.Queue(wxID_YES);
    Delete("Text", "b.xhtml");
    // The manifest item with id chap2 leaves the package together with b.
    EXPECT_FALSE(Package().Contains("chap2")) << Package();
    EXPECT_FALSE(NcxOnDisk().Contains("Text/b.xhtml")) << NcxOnDisk();
    EXPECT_FALSE(SourceNcx().Contains("Text/b.xhtml")) << SourceNcx();

    // a is the only chapter left: it is never deleted.
    m_dialogs.Queue(wxID_YES);
    Delete("Text", "a.xhtml");
    EXPECT_EQ(m_dialogs.LastMessage(), "EPUB file must be contain at least one HTML file !");
    EXPECT_NE(Find("a.xhtml"), nullptr);
}

TEST_F(RenameDelete, DeletingTheChapterOfTheOnlyTabOpensAnotherChapterFirst)
{
    ASSERT_EQ(m_frame->GetTabManager()->GetTabCount(), 1u);
    // a is the only tab's chapter and no other file uses it, so one yes answers the only question.
    m_dialogs.Queue(wxID_YES);
    Delete("Text", "a.xhtml");
    EXPECT_EQ(Find("a.xhtml"), nullptr);
    // Another chapter's tab takes a's place, leaving one tab, and it shows b.
    ASSERT_TRUE(WaitForTabs(1));
    ContentTab* shown = m_frame->GetTabManager()->GetCurrentTab();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFilename(), "b.xhtml");
}

TEST_F(RenameDelete, EditsMadeInATabAreStoredBeforeARenameAndADeleteReadTheChapters)
{
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetFilename(), "a.xhtml");
    // Both tabs must have loaded their pages, or the script could run against an empty view.
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    // c's page now shows unused.png too, only in the tab so far.
    m_frame->GetTabManager()->OpenResource(Find("c.xhtml"));
    ASSERT_TRUE(WaitForTabs(2));
    auto* other = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([other] { return other->IsPageLoaded(); }));
    wxString result;
    // The script replaces c's page body inside the web view only, and its last expression 'ok'
    // becomes the result; c's stored text still lacks the image.
    ASSERT_TRUE(other->GetWebView()->RunScript(
        "document.body.innerHTML = '<p>typed <img src=\"../Images/unused.png\" alt=\"\"/></p>'; 'ok';", &result));

    // "fresh" takes the old extension and becomes fresh.png. The rename must first store the tab's
    // page, so the link typed there is followed too.
    EXPECT_FALSE(EndEdit("Images", "unused.png", "fresh"));
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_TRUE(Text("c.xhtml").Contains("typed")) << Text("c.xhtml");
    EXPECT_TRUE(Text("c.xhtml").Contains("../Images/fresh.png")) << Text("c.xhtml");

    // The tab shows the chapter again, and the delete warning names it.
    ASSERT_TRUE(TestSupport::WaitFor([this] {
        auto* shown = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        return shown != nullptr && shown->IsPageLoaded();
    }));
    // The question is answered yes and the warning no; a warning naming c.xhtml shows that the
    // stored page's use was found.
    m_dialogs.Queue(wxID_YES);
    m_dialogs.Queue(wxID_NO);
    Delete("Images", "fresh.png");
    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith("\"fresh.png\" is used by the following files: \r\n\"c.xhtml\"\r\n"))
        << m_dialogs.LastMessage();
    EXPECT_NE(Find("fresh.png"), nullptr);
}

TEST_F(RenameDelete, APackageDocumentThatDoesNotParseIsReportedAndNothingIsRenamedOrDeleted)
{
    OPFResource& opf = *m_frame->GetBook()->GetOpfResource();
    // The package text no longer parses, so both the rename and the delete must report a problem
    // and change nothing.
    opf.SetText("this is no package document");
    const wxString path = Find("pic.jpg")->GetFullPath();

    EXPECT_FALSE(EndEdit("Images", "pic.jpg", "photo"));
    EXPECT_FALSE(m_dialogs.Messages().empty());
    EXPECT_NE(Find("pic.jpg"), nullptr);
    EXPECT_TRUE(wxFileName::FileExists(path));
    EXPECT_EQ(Find("photo.jpg"), nullptr);
    EXPECT_TRUE(Text("a.xhtml").Contains("../Images/pic.jpg"));

    m_dialogs.ClearMessages();
    Delete("Styles", "style.css");
    EXPECT_FALSE(m_dialogs.Messages().empty());
    EXPECT_NE(Find("style.css"), nullptr);
    EXPECT_TRUE(Item("Styles", "style.css").IsOk());
}

TEST_F(RenameDelete, RenameFromTheMenuEditsTheLabelInPlaceAndEnterEndsWithTheNameTheFileGot)
{
    const wxTreeItemId item = Item("Images", "pic.jpg");
    ASSERT_TRUE(item.IsOk());
    Tree().SetFocus();
    Tree().SelectItem(item);
    // Sends the Rename command with the image's item selected and the tree focused.
    Send(CommandId::Rename, wxEVT_MENU);
    // The edit opens from the event loop, once a menu that sent the command has closed.
    ASSERT_TRUE(TestSupport::WaitFor([this] { return Tree().GetEditControl() != nullptr; }));
    wxTextCtrl* edit = Tree().GetEditControl();
    edit->SetValue("photo");
    // Enter, as the edit control gets it from the keyboard.
    wxKeyEvent enter(wxEVT_CHAR);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(edit);
    // The event is handled at once by the edit control; closing the editor happens later, hence
    // the wait below.
    edit->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(TestSupport::WaitFor([this] { return Tree().GetEditControl() == nullptr; }));
    // Yield lets the events queued by the end of the edit run before the checks.
    wxTheApp->Yield(true);

    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    ASSERT_NE(Find("photo.jpg"), nullptr);
    // The label shows the name the file got, with the old extension, not the typed "photo", and it
    // is still the same tree item.
    EXPECT_EQ(Tree().GetItemText(item), "photo.jpg");
    EXPECT_EQ(Item("Images", "photo.jpg"), item);
    EXPECT_TRUE(Text("b.xhtml").Contains("../Images/photo.jpg")) << Text("b.xhtml");
}

TEST_F(RenameDelete, AnotherFilesNameInAnyCaseOrUnicodeFormIsRefusedAndAFileMayChangeTheCaseOfItsOwn)
{
    // "café" in form C; the user types it in form D, e with a combining acute.
    const wxString formC = wxString::FromUTF8("caf\xC3\xA9.xhtml");
    const wxString formD = wxString::FromUTF8("cafe\xCC\x81.xhtml");
    for (const wxString& name : {wxString("imprint.xhtml"), wxString("colophon.xhtml"), formC}) {
        AddChapter(name, "<p>" + name + "</p>");
    }
    // The book is saved before any rename, giving the epubcheck comparison its baseline.
    const wxString before = SaveAs("before.epub");

    struct Case
    {
        const char* folder;
        wxString old;
        wxString typed;
        wxString holder; // the file that has the name already
    };
    // Each typed name clashes with another file ignoring case or Unicode normalization. "IMPRINT"
    // and "EPIC" first take the old extensions, becoming "IMPRINT.xhtml" and "EPIC.jpg", before
    // they clash.
    const Case cases[] = {
        {"Text", "colophon.xhtml", "Imprint.xhtml", "imprint.xhtml"},
        {"Text", "colophon.xhtml", "IMPRINT.XHTML", "imprint.xhtml"},
        {"Text", "colophon.xhtml", "IMPRINT", "imprint.xhtml"},
        {"Text", "colophon.xhtml", formD, formC},
        {"Images", "pic.jpg", "Epic.jpg", "epic.jpg"},
        {"Images", "pic.jpg", "EPIC", "epic.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.utf8_string());
        const wxString package = Package();
        const wxString oldPath = Find(c.old)->GetFullPath();
        const wxString holderPath = Find(c.holder)->GetFullPath();
        const wxString holderBytes = ReadUtf8TextFile(holderPath);
        m_dialogs.ClearMessages();

        EXPECT_FALSE(EndEdit(c.folder, c.old, c.typed));

        // The message names the holder as the book spells it, and the old name as kept.
        EXPECT_EQ(m_dialogs.LastMessage(), "The book already has a file named \"" + c.holder + "\", so \"" + c.old +
                                               "\" keeps its name.");
        EXPECT_EQ(Package(), package);
        EXPECT_EQ(Find(c.old)->GetFullPath(), oldPath);
        EXPECT_TRUE(wxFileName::FileExists(oldPath));
        // The holder's bytes are compared too, so a clash never overwrites the other file.
        EXPECT_EQ(ReadUtf8TextFile(holderPath), holderBytes);
        EXPECT_TRUE(Item(c.folder, c.old).IsOk());
        EXPECT_TRUE(Item(c.folder, c.holder).IsOk());
        EXPECT_FALSE(Status().Contains("after changed")) << Status();
    }

    // Only the file itself may take another spelling of its name.
    m_dialogs.ClearMessages();
    EXPECT_FALSE(EndEdit("Text", "imprint.xhtml", "Imprint"));
    // "Pic.JPG" keeps its extension as typed, because it equals the old one ignoring case.
    EXPECT_FALSE(EndEdit("Images", "pic.jpg", "Pic.JPG"));
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    for (const char* renamed : {"Imprint.xhtml", "Pic.JPG"}) {
        ASSERT_NE(Find(renamed), nullptr) << renamed;
        EXPECT_TRUE(wxFileName::FileExists(Find(renamed)->GetFullPath())) << renamed;
    }
    EXPECT_EQ(Find("imprint.xhtml"), nullptr);
    EXPECT_EQ(Find("pic.jpg"), nullptr);
    EXPECT_TRUE(Package().Contains("href=\"Text/Imprint.xhtml\"")) << Package();
    EXPECT_TRUE(Package().Contains("href=\"Images/Pic.JPG\"")) << Package();
    EXPECT_TRUE(Text("b.xhtml").Contains("../Images/Pic.JPG")) << Text("b.xhtml");
    const wxString after = SaveAs("after.epub");

    wxString why;
    // Without epubcheck only the rest is skipped; every assertion above has already run.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    wxArrayString books;
    books.Add(before);
    books.Add(after);
    // Both books are checked in one run, and the renamed book must report the same problem codes
    // as the baseline and none with the code checked below.
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    ASSERT_TRUE(reports[after].checked);
    EXPECT_EQ(EpubCheckRunner::ProblemCodes(reports[after]), EpubCheckRunner::ProblemCodes(reports[before]))
        << reports[after].output.utf8_string();
    EXPECT_FALSE(reports[after].output.Contains("OPF-060")) << reports[after].output.utf8_string();
}

TEST_F(RenameDelete, RenamingAnImageAChapterKeptAsItCameShowsWritesThatChapterAndReloadsItsTab)
{
    // The unknown entity keeps the chapter from parsing, cleaned or not.
    HTMLResource* kept = AddChapter("k.xhtml", "<p><img src=\"../Images/pic.jpg\" alt=\"\"/> x &bogus; y</p>");
    TabManager& tabs = *m_frame->GetTabManager();
    tabs.OpenResource(kept);
    ASSERT_TRUE(WaitForTabs(2));
    // The images the tab of the chapter shows; empty while it shows none.
    auto shownImages = [&tabs, kept] {
        auto* tab = dynamic_cast<FlowTab*>(tabs.GetCurrentTab());
        wxString sources;
        if (!tab || tab->GetResource() != kept || !tab->GetWebView() ||
            !tab->GetWebView()->RunScript("Array.prototype.map.call(document.getElementsByTagName('img'),"
                                          "function(i){return i.getAttribute('src');}).join(' ')",
                                          &sources)) {
            return wxString();
        }
        return sources;
    };
    // Waits until k's page has loaded showing the old image, so the reload check below has a known
    // starting point.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return shownImages() == "../Images/pic.jpg"; })) << shownImages();
    // Messages shown before the rename are skipped by starting from this count.
    const size_t toldBefore = m_dialogs.Messages().size();

    EXPECT_FALSE(EndEdit("Images", "pic.jpg", "photo"));

    // What is told is that the file was renamed, and no failure.
    EXPECT_EQ(Status(), "The item is \"photo.jpg\" after changed");
    // After the rename only the engine's messages about k may appear, one for each time the tab
    // loads the page.
    for (size_t i = toldBefore; i < m_dialogs.Messages().size(); ++i) {
        // The engine's word on the chapter it cannot read, again for the reloaded tab.
        EXPECT_TRUE(m_dialogs.Messages()[i].StartsWith("The HTML engine could not read \"k.xhtml\""))
            << m_dialogs.Messages()[i];
    }
    // The rename rewrote only the image link and kept the unknown entity and the rest of the
    // paragraph, both in memory and on disk.
    const wxString followed = "<img src=\"../Images/photo.jpg\" alt=\"\"/> x &bogus; y";
    EXPECT_TRUE(Text("k.xhtml").Contains(followed)) << Text("k.xhtml");
    EXPECT_TRUE(ReadUtf8TextFile(kept->GetFullPath()).Contains(followed)) << ReadUtf8TextFile(kept->GetFullPath());
    // The tab shows the new link once it has reloaded.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return shownImages() == "../Images/photo.jpg"; })) << shownImages();
}

TEST_F(RenameDelete, RenameFromTheContextMenuOpensTheLabelEditorOnTheSelectedNameAndTypingRenames)
{
    const wxTreeItemId item = Item("Images", "pic.jpg");
    ASSERT_TRUE(item.IsOk());
    Tree().EnsureVisible(item);
    wxRect box;
    // The rectangle of the label text alone (third argument true), in tree client coordinates; its
    // centre is right-clicked below.
    ASSERT_TRUE(Tree().GetBoundingRect(item, box, true));

    // The window has the keyboard, as a window manager gives it, and the
    // user was typing in the chapter.
    gtk_window_present(GTK_WINDOW(m_frame->GetHandle()));
    ASSERT_TRUE(TestSupport::WaitFor([this] { return gtk_window_is_active(GTK_WINDOW(m_frame->GetHandle())); }));
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_NE(tab, nullptr);
    // Focus goes into the chapter view, so the label editor has to take the keyboard from it.
    tab->FocusView();
    // A right click on the label, then Rename in the menu, with the pointer.
    MenuItemClicker rename(Tree(), CommandId::Rename);
    ASSERT_TRUE(TestSupport::ClickWithPointer(Tree(), wxPoint(box.x + box.width / 2, box.y + box.height / 2),
                                              wxMOUSE_BTN_RIGHT));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return rename.Clicks() > 0 && Tree().GetEditControl() != nullptr; }));
    wxTextCtrl* edit = Tree().GetEditControl();
    EXPECT_EQ(Tree().GetSelection(), item);
    EXPECT_EQ(edit->GetValue(), "pic.jpg");
    long from = -1;
    long to = -1;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // The editor opens on the full name with characters 0 to 3 selected, which is "pic", leaving
    // the extension out.
    EXPECT_EQ(to, 3);

    // Keys typed on the keyboard go, through the X server's focus, to the
    // edit box, and Enter ends it. The X server sends keys where its focus
    // is now, so they are typed once the box has it.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Tree().GetEditControl() == edit && wxWindow::FindFocus() == edit; }));
    wxUIActionSimulator keyboard;
    keyboard.Text("photo");
    keyboard.Char(WXK_RETURN);
    ASSERT_TRUE(TestSupport::WaitFor([this] { return Tree().GetEditControl() == nullptr; }));
    wxTheApp->Yield(true);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(Status(), "The item is \"photo.jpg\" after changed");
    ASSERT_NE(Find("photo.jpg"), nullptr);
    EXPECT_EQ(Find("pic.jpg"), nullptr);
    EXPECT_TRUE(Item("Images", "photo.jpg").IsOk());
    EXPECT_TRUE(Text("b.xhtml").Contains("../Images/photo.jpg")) << Text("b.xhtml");
}

TEST_F(RenameDelete, RenameBegunWhileAChapterOpensEditsTheFileItWasChosenForAndKeepsTheKeyboard)
{
    struct Case
    {
        const char* opened;  // the chapter double-clicked
        const char* renamed; // the chapter Rename was chosen for while it opened
        const char* typed;
        const char* result;
    };
    // The chapter being opened selects its own item when its tab comes: a
    // rename chosen for another chapter meanwhile still goes to that one.
    const Case cases[] = {
        {"b.xhtml", "b.xhtml", "second", "second.xhtml"},
        {"c.xhtml", "a.xhtml", "third", "third.xhtml"},
    };
    // Raised once before the cases, so the window holds the keyboard for both of them.
    gtk_window_present(GTK_WINDOW(m_frame->GetHandle()));
    ASSERT_TRUE(TestSupport::WaitFor([this] { return gtk_window_is_active(GTK_WINDOW(m_frame->GetHandle())); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renamed);
        const wxTreeItemId item = Item("Text", c.opened);
        ASSERT_TRUE(item.IsOk());
        wxRect box;
        ASSERT_TRUE(Tree().GetBoundingRect(item, box, true));
        // True once the current tab is a FlowTab for the double-clicked chapter with its page
        // loaded.
        auto openedTabLoaded = [this, &c] {
            auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
            return tab != nullptr && tab->GetFilename() == c.opened && tab->IsPageLoaded();
        };

        // Opening a chapter waits on the HTML engine, and the window goes on
        // taking the user's input meanwhile: Rename from the menu, chosen
        // (with a right click selecting its item) right after the double
        // click, is handled while the chapter's tab is made.
        bool queued = false;
        bool handled = false;
        bool loadedWhenHandled = false;
        // On the first activation only, the Rename command is queued on the frame, so the event
        // loop handles it later, while the chapter's tab is being made. Skip lets the activation
        // still open the chapter.
        auto renameWhileOpening = [&](wxTreeEvent& event) {
            event.Skip();
            if (!queued) {
                queued = true;
                m_frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, CommandId::Rename));
            }
        };
        // Records that the command arrived and whether the opened page had loaded by then, and
        // selects the chapter chosen for renaming as a right click would. Skip passes the command
        // on so the rename itself still runs.
        auto chooseRename = [&](wxCommandEvent& event) {
            event.Skip();
            handled = true;
            loadedWhenHandled = openedTabLoaded();
            Tree().SelectItem(Item("Text", c.renamed));
        };
        Tree().Bind(wxEVT_TREE_ITEM_ACTIVATED, renameWhileOpening);
        m_frame->Bind(wxEVT_MENU, chooseRename, CommandId::Rename);
        wxUIActionSimulator pointer;
        pointer.MouseMove(Tree().ClientToScreen(wxPoint(box.x + box.width / 2, box.y + box.height / 2)));
        pointer.MouseDblClick();
        // The activation handler stays bound until the opened chapter has loaded; the Rename
        // handler is unbound only after the command was handled.
        const bool opened = TestSupport::WaitFor(openedTabLoaded);
        Tree().Unbind(wxEVT_TREE_ITEM_ACTIVATED, renameWhileOpening);
        ASSERT_TRUE(queued);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return handled; }));
        m_frame->Unbind(wxEVT_MENU, chooseRename, CommandId::Rename);
        // The command must have been handled before the page finished loading, or the overlap this
        // case depends on never happened.
        EXPECT_FALSE(loadedWhenHandled);

        // The edit opens on the chosen chapter once the opening is over,
        // and it keeps the keyboard: keys go to it, not to the opened page.
        ASSERT_TRUE(TestSupport::WaitFor([this] { return Tree().GetEditControl() != nullptr; }));
        wxTextCtrl* edit = Tree().GetEditControl();
        // The editor opens on the chapter chosen for renaming, even when the opened chapter
        // selected its own item as its tab came.
        EXPECT_EQ(edit->GetValue(), c.renamed);
        ASSERT_TRUE(
            TestSupport::WaitFor([&] { return Tree().GetEditControl() == edit && wxWindow::FindFocus() == edit; }));
        wxUIActionSimulator keyboard;
        keyboard.Text(c.typed);
        keyboard.Char(WXK_RETURN);
        ASSERT_TRUE(TestSupport::WaitFor([this] { return Tree().GetEditControl() == nullptr; }));
        wxTheApp->Yield(true);
        EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        EXPECT_NE(Find(c.result), nullptr);
        EXPECT_EQ(Find(c.renamed), nullptr);
        // The opened chapter is found under its own name, unless it was the one renamed, in which
        // case it is found under the new name.
        EXPECT_NE(Find(wxString(c.opened) == c.renamed ? c.result : c.opened), nullptr);
    }
}
