/*
 * Tests the book browser tree by placing it in a shown frame under a fixed identifier and
 * recording the tree activation and selection events that reach the frame, as the main frame's
 * handlers receive them. The fixture builds books in a temporary source folder through the folder
 * keeper, or imports one from the shared corpus, and attaches them to the browser. Helpers then
 * walk the root's children or one folder's children to compare labels and order. Opening a chapter
 * and showing a context menu happen from the event loop, so those tests drain the queue or poll
 * with a timeout. Two standalone tests check the static name predicates.
 */
#include <gtest/gtest.h>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "MainUI/BookBrowser.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "support/EngineWait.h"
#include "support/TestSupport.h"

namespace {

// Shared by the browser's construction and the frame's Bind calls, so the frame's handlers only
// see tree events carrying this identifier.
const int BrowserId = 2;
// Upper bound, in milliseconds, on each WaitFor poll; a deferred step that never runs fails the
// test after five seconds instead of hanging it.
const long EventTimeoutMs = 5000;

// Content written into every chapter file the tests add.
const char* const ChapterPage = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                                "<body><p>text</p></body></html>\n";

// Keeps the vector's order, so comparing the result with tree labels also checks ordering.
wxArrayString Names(const std::vector<Resource*>& resources)
{
    wxArrayString names;
    for (const Resource* resource : resources) {
        names.Add(resource->GetFilename());
    }
    return names;
}

// Builds an expected label list from UTF-8 literals in the order given.
wxArrayString Strings(std::initializer_list<const char*> texts)
{
    wxArrayString strings;
    for (const char* text : texts) {
        strings.Add(wxString::FromUTF8(text));
    }
    return strings;
}

/// A shown frame holding a "Book Browser" under the main frame's identifier;
/// the frame records the item activations and selections that reach it, as
/// the main frame's handlers would see them.
class BookBrowserTest : public ::testing::Test
{
protected:
    // The frame is 300x500 and a vertical sizer stretches the browser over it. The activation
    // handler reads the browser when the event arrives, so m_activated holds the selected label,
    // while m_activatedResources holds the resource of the event's own item.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "browser", wxDefaultPosition, wxSize(300, 500));
        m_browser = new BookBrowser(m_frame, BrowserId);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_browser, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Bind(
            wxEVT_TREE_ITEM_ACTIVATED,
            [this](wxTreeEvent& event) {
                m_activated.Add(m_browser->GetSelectedItemText());
                m_activatedResources.push_back(m_browser->ResourceForItem(event.GetItem()));
            },
            BrowserId);
        m_frame->Bind(
            wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { m_selections.Add(m_browser->GetSelectedItemText()); },
            BrowserId);
        // Shown because GetSelectedItemText returns an empty string while the browser is hidden,
        // as one test checks.
        m_frame->Show();
    }

    void TearDown() override
    {
        // Destroy queues the frame for deletion; yielding lets that deletion and any events still
        // queued for the browser run before the next test builds a new frame.
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    wxTreeCtrl& Tree() const { return *m_browser->GetTree(); }

    // Linear search of the root's direct children by exact label; returns a default, invalid id
    // when no child matches.
    wxTreeItemId TopLevel(const wxString& label) const
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = Tree().GetRootItem();
        for (wxTreeItemId item = Tree().GetFirstChild(root, cookie); item.IsOk();
             item = Tree().GetNextChild(root, cookie)) {
            if (Tree().GetItemText(item) == label) {
                return item;
            }
        }
        return wxTreeItemId();
    }

    // Direct children only, in tree order; nested items are not listed.
    wxArrayString Labels(const wxTreeItemId& parent) const
    {
        wxArrayString labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = Tree().GetFirstChild(parent, cookie); item.IsOk();
             item = Tree().GetNextChild(parent, cookie)) {
            labels.Add(Tree().GetItemText(item));
        }
        return labels;
    }

    wxArrayString FolderLabels(const wxString& folder) const { return Labels(TopLevel(folder)); }

    // An invalid result means either the folder or the label is absent.
    wxTreeItemId ItemUnder(const wxString& folder, const wxString& label) const
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId parent = TopLevel(folder);
        for (wxTreeItemId item = Tree().GetFirstChild(parent, cookie); item.IsOk();
             item = Tree().GetNextChild(parent, cookie)) {
            if (Tree().GetItemText(item) == label) {
                return item;
            }
        }
        return wxTreeItemId();
    }

    /// Lets every event queued so far be handled: a marker queued behind
    /// them is handled last.
    void HandleQueuedEvents()
    {
        bool done = false;
        m_browser->CallAfter([&done] { done = true; });
        // ASSERT in a void helper only returns from the helper: after a timeout the failure is
        // recorded but the test body goes on.
        ASSERT_TRUE(TestSupport::WaitFor([&done] { return done; }, EventTimeoutMs));
    }

    // Writes the bytes under that name in the temporary source folder, then registers the file
    // with the current book's folder keeper, so m_book must be set first.
    Resource* AddFile(const wxString& name, const std::string& bytes = "x")
    {
        TestSupport::WriteBytes(m_sources.Join(name), bytes);
        return m_book->GetFolderKeeper().AddFile(m_sources.Join(name), true);
    }

    /// A book with chapters added in the order a, b, c, loose1, loose2; the
    /// spine lists c, a, b, and the two loose chapters are in no spine entry.
    /// Beside them images, many style sheets, a font, a text file, audio and video.
    void BuildBook()
    {
        m_book.reset(new Book);
        for (const char* name : {"a.xhtml", "b.xhtml", "c.xhtml", "loose1.xhtml", "loose2.xhtml"}) {
            AddFile(name, ChapterPage);
        }
        OPFResource& opf = *m_book->GetOpfResource();
        // Each chapter added got one spine entry in the order added, so ids[2] is c, ids[0] is a
        // and ids[1] is b.
        const wxArrayString ids = opf.GetSpineIDRefs();
        ASSERT_EQ(ids.size(), 5u);
        // The spine is cleared and rebuilt from three ids, which leaves loose1 and loose2 outside
        // it.
        opf.ClearSpine();
        wxArrayString spine;
        spine.Add(ids[2]);
        spine.Add(ids[0]);
        spine.Add(ids[1]);
        opf.AppendSpineItemrefs(spine);
        for (const char* name :
             {"pic.png", "drawing.svg", "two.css", "font.ttf", "notes.txt", "song.mp3", "clip.mp4"}) {
            AddFile(name);
        }
        // Enough style sheets that the toolkit's sort would reorder equal keys.
        for (int sheet = 1; sheet <= 40; ++sheet) {
            // %02d gives sheet01 to sheet40, so alphabetical and numeric order agree.
            AddFile(wxString::Format("sheet%02d.css", sheet));
        }
    }

    /// The pandoc-made French book of the shared corpus, imported as the Open command does.
    BookPtr ImportCorpusBook()
    {
        // EXPECT rather than ASSERT lets the helper return a null book, which callers stop on with
        // ASSERT_TRUE.
        ImporterFactory factory;
        Importer* importer = factory.ImporterForPath(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
        EXPECT_NE(importer, nullptr);
        return importer ? importer->LoadBook() : BookPtr();
    }

    /// The registry's order of the files of one type.
    wxArrayString RegistryNames(int type) const
    {
        wxArrayString names;
        // Filters ListResources by type and keeps its order, the reference the folder order is
        // compared with.
        for (Resource* resource : m_book->GetFolderKeeper().ListResources()) {
            if (resource->Type() == type) {
                names.Add(resource->GetFilename());
            }
        }
        return names;
    }

    // Temporary source folder the added files are written into.
    TestSupport::ScopedTempDir m_sources;
    BookPtr m_book;
    wxFrame* m_frame = nullptr;
    BookBrowser* m_browser = nullptr;
    // One entry per activation reaching the frame, in arrival order; the two lists grow together.
    wxArrayString m_activated;
    std::vector<Resource*> m_activatedResources;
    // One label per selection change reaching the frame.
    wxArrayString m_selections;
};

} // namespace

// Nine top-level items are expected: seven folders in a fixed order, then the two package files in
// either order, which is why only that tail is sorted.
TEST_F(BookBrowserTest, FoldersHoldTheFilesByKindAndThePackageFilesFollowTheFolders)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);

    const wxArrayString top = Labels(Tree().GetRootItem());
    ASSERT_EQ(top.size(), 9u);
    EXPECT_EQ(wxArrayString(top.begin(), top.begin() + 7),
              Strings({"Text", "Styles", "Images", "Fonts", "Misc", "Audio", "Video"}));
    wxArrayString packageFiles(top.begin() + 7, top.end());
    packageFiles.Sort();
    EXPECT_EQ(packageFiles, Strings({"content.opf", "toc.ncx"}));

    // Chapters out of the spine first, in the registry's order among
    // themselves, then the spine's order whatever the names.
    wxArrayString loose = RegistryNames(Resource::HTMLResourceType);
    for (const char* inSpine : {"a.xhtml", "b.xhtml", "c.xhtml"}) {
        loose.Remove(inSpine);
    }
    // With the loose chapters loose1 and loose2 and the spine c, a, b, this is loose1 and loose2
    // in registry order, then c.xhtml, a.xhtml, b.xhtml.
    wxArrayString text = loose;
    for (const char* name : {"c.xhtml", "a.xhtml", "b.xhtml"}) {
        text.Add(name);
    }
    EXPECT_EQ(FolderLabels("Text"), text);
    EXPECT_EQ(Names(m_browser->GetTextResources()), text);

    // Every other folder keeps the registry's order: no alphabetical sort.
    EXPECT_EQ(FolderLabels("Styles"), RegistryNames(Resource::CSSResourceType));
    // Images are compared with the browser's list unsorted, and only their set is checked after
    // sorting.
    wxArrayString images = FolderLabels("Images");
    EXPECT_EQ(Names(m_browser->GetImageResources()), images);
    images.Sort();
    EXPECT_EQ(images, Strings({"drawing.svg", "pic.png"}));
    EXPECT_EQ(FolderLabels("Fonts"), Strings({"font.ttf"}));
    EXPECT_EQ(FolderLabels("Misc"), Strings({"notes.txt"}));
    EXPECT_EQ(FolderLabels("Audio"), Strings({"song.mp3"}));
    EXPECT_EQ(FolderLabels("Video"), Strings({"clip.mp4"}));
    EXPECT_EQ(Names(m_browser->GetFolderResources(Resource::FontResourceType)), Strings({"font.ttf"}));
    // The package files are top-level items rather than folder contents, so the OPF type's folder
    // yields nothing.
    EXPECT_TRUE(m_browser->GetFolderResources(Resource::OPFResourceType).empty());

    // A folder item maps to no resource, while a package-file item and a file item map to their
    // resources.
    EXPECT_EQ(m_browser->ResourceForItem(TopLevel("Text")), nullptr);
    EXPECT_EQ(m_browser->ResourceForItem(TopLevel("content.opf")), m_book->GetOpfResource());
    EXPECT_EQ(m_browser->ResourceForItem(ItemUnder("Fonts", "font.ttf")),
              m_browser->FindResourceByFilename("font.ttf"));
}

TEST_F(BookBrowserTest, SettingABookOpensItsFirstChapterFromTheEventLoop)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    const wxString first = FolderLabels("Text")[0];

    // AttachBookAndOpenFirst expands and selects at once but posts the activation, so nothing has
    // reached the frame yet.
    EXPECT_TRUE(m_activated.empty()) << "the activation waits for the event loop";
    EXPECT_TRUE(Tree().IsExpanded(TopLevel("Text")));
    EXPECT_EQ(m_browser->GetSelectedItemText(), first);
    ASSERT_TRUE(TestSupport::WaitFor([this] { return !m_activated.empty(); }, EventTimeoutMs));
    EXPECT_EQ(m_activated[0], first);
    EXPECT_EQ(m_activatedResources[0], m_browser->FindResourceByFilename(first));

    m_activated.clear();
    m_activatedResources.clear();
    // The Text folder's last entry is b.xhtml, the spine's last chapter.
    m_browser->AttachBookAndOpenLast(m_book);
    ASSERT_TRUE(TestSupport::WaitFor([this] { return !m_activated.empty(); }, EventTimeoutMs));
    EXPECT_EQ(m_activated[0], "b.xhtml");
    EXPECT_EQ(m_activatedResources[0], m_browser->FindResourceByFilename("b.xhtml"));
}

TEST_F(BookBrowserTest, AnImportedBookShowsItsChaptersInSpineOrderAndOpensTheOneOutsideTheSpine)
{
    BookPtr imported = ImportCorpusBook();
    ASSERT_TRUE(imported);
    m_book = imported;
    m_browser->AttachBookAndOpenFirst(imported);
    imported.reset(); // the browser shares the book

    // nav.xhtml leads because it is outside the spine; the rest follow spine order.
    EXPECT_EQ(FolderLabels("Text"),
              Strings({"nav.xhtml", "title_page.xhtml", "ch001.xhtml", "ch002.xhtml", "ch003.xhtml"}));
    EXPECT_EQ(FolderLabels("Styles"), Strings({"stylesheet1.css"}));
    wxArrayString images = FolderLabels("Images");
    images.Sort();
    EXPECT_EQ(images, Strings({"file0.png", "file1.png"}));
    EXPECT_TRUE(TopLevel("content.opf").IsOk());
    EXPECT_TRUE(TopLevel("toc.ncx").IsOk());
    EXPECT_TRUE(FolderLabels("Misc").empty());

    ASSERT_TRUE(TestSupport::WaitFor([this] { return !m_activated.empty(); }, EventTimeoutMs));
    // Exactly one activation, for the chapter outside the spine, and its item resolves to a
    // chapter resource.
    EXPECT_EQ(m_activated, Strings({"nav.xhtml"}));
    ASSERT_NE(m_activatedResources[0], nullptr);
    EXPECT_EQ(m_activatedResources[0]->Type(), Resource::HTMLResourceType);
}

TEST_F(BookBrowserTest, ABookReplacedBeforeTheEventLoopRanOpensOnlyTheNewBooksChapter)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    BookPtr imported = ImportCorpusBook();
    ASSERT_TRUE(imported);
    // The second attach happens before the first posted activation has run; only one activation,
    // for the new book's chapter, may reach the frame.
    m_browser->AttachBookAndOpenFirst(imported);
    m_book = imported;

    HandleQueuedEvents();
    EXPECT_EQ(m_activated, Strings({"nav.xhtml"}));
    // The resource comes from the new book's keeper, not from the replaced book.
    EXPECT_EQ(m_activatedResources[0], m_book->GetFolderKeeper().FindResourceByFilename("nav.xhtml"));
}

TEST_F(BookBrowserTest, ABookWithoutChaptersOpensNothing)
{
    // A book holding only a style sheet: the Text folder is empty, so no activation is posted and
    // draining the queue records none.
    m_book.reset(new Book);
    AddFile("one.css");
    m_browser->AttachBookAndOpenFirst(m_book);
    HandleQueuedEvents();
    EXPECT_TRUE(m_activated.empty());
    EXPECT_EQ(FolderLabels("Styles"), Strings({"one.css"}));
    EXPECT_TRUE(m_browser->GetTextResources().empty());
}

TEST_F(BookBrowserTest, TheSelectedLabelIsWhatTheFrameReadsUnlessTheTreeCannotTakeTheFocus)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    // Attaching selected the first chapter; the list is cleared so only the selections made below
    // are counted.
    m_selections.clear();

    m_browser->SelectTextItem("a.xhtml");
    // One selection event per call, carrying the new label.
    EXPECT_EQ(m_selections, Strings({"a.xhtml"}));
    EXPECT_EQ(m_browser->GetSelectedItemText(), "a.xhtml");
    m_browser->SelectTextItem("pic.png"); // not a chapter: the selection stays
    EXPECT_EQ(m_browser->GetSelectedName(), "a.xhtml");

    // GetSelectedItemText gives an empty string while the tree is disabled or the browser hidden,
    // whereas GetSelectedName still reports the selected label.
    m_browser->GetTree()->Disable();
    EXPECT_EQ(m_browser->GetSelectedItemText(), "");
    m_browser->GetTree()->Enable();
    m_browser->Hide();
    EXPECT_EQ(m_browser->GetSelectedItemText(), "");
    EXPECT_EQ(m_browser->GetSelectedName(), "a.xhtml");
    m_browser->Show();
    EXPECT_EQ(m_browser->GetSelectedItemText(), "a.xhtml");
}

TEST_F(BookBrowserTest, ARightClickSelectsTheItemAndAsksForTheMenuOnlyWhenOneIsSet)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    // Drains the posted first-chapter activation so it cannot interleave with the clicks below.
    HandleQueuedEvents();
    std::vector<wxPoint> menuRequests;
    // Handled here, so that no real menu opens and holds the test.
    m_browser->Bind(wxEVT_TREE_CONTEXT_MENU, [&menuRequests](wxTreeEvent& event) {
        menuRequests.push_back(event.GetPoint());
    });
    // Processes an item-menu event on the tree's handler at a fixed point, which the browser
    // passes on as the menu request's point.
    const auto rightClick = [this](const wxString& folder, const wxString& label) {
        wxTreeEvent click(wxEVT_TREE_ITEM_MENU, m_browser->GetTree(), ItemUnder(folder, label));
        click.SetPoint(wxPoint(12, 34));
        m_browser->GetTree()->GetEventHandler()->ProcessEvent(click);
    };

    rightClick("Text", "c.xhtml");
    EXPECT_EQ(m_browser->GetSelectedItemText(), "c.xhtml");
    HandleQueuedEvents();
    // With no menu set, the click still selects its item but no request follows, even after the
    // queue drains.
    EXPECT_TRUE(menuRequests.empty());

    wxMenu menu;
    menu.Append(53, "Delete");
    m_browser->SetContextMenu(&menu);
    rightClick("Styles", "two.css");
    EXPECT_EQ(m_browser->GetSelectedItemText(), "two.css");
    EXPECT_TRUE(menuRequests.empty()) << "the menu opens from the event loop";
    ASSERT_TRUE(TestSupport::WaitFor([&menuRequests] { return !menuRequests.empty(); }, EventTimeoutMs));
    // The request carries the click's point.
    EXPECT_EQ(menuRequests[0], wxPoint(12, 34));
}

TEST_F(BookBrowserTest, RenamingPreselectsTheNameBeforeTheExtension)
{
    BuildBook();
    AddFile("chapter.one.xhtml", ChapterPage);
    AddFile("README", "x");
    AddFile(".hidden", "x");
    m_browser->AttachBookAndOpenFirst(m_book);
    HandleQueuedEvents();

    struct Case
    {
        const char* folder;
        const char* label;
        long from;
        long to;
    };
    // The expected selection ends before the last dot: c.xhtml gives 0 to 1 and chapter.one.xhtml
    // 0 to 11, keeping its inner dot; README has no dot and .hidden starts with its only dot, so
    // both select the whole name, 6 and 7 characters.
    const Case cases[] = {
        {"Text", "c.xhtml", 0, 1},
        {"Text", "chapter.one.xhtml", 0, 11},
        {"Misc", "README", 0, 6},
        {"Misc", ".hidden", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const wxTreeItemId item = ItemUnder(c.folder, c.label);
        ASSERT_TRUE(item.IsOk());
        Tree().SelectItem(item);
        ASSERT_TRUE(m_browser->BeginRenameSelected());
        // Pending events are run before the edit control is read.
        wxTheApp->Yield(true);
        wxTextCtrl* edit = Tree().GetEditControl();
        ASSERT_NE(edit, nullptr);
        long from = -1;
        long to = -1;
        edit->GetSelection(&from, &to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        // true discards the edit, so no rename follows; the yield closes the editor before the
        // next case.
        Tree().EndEditLabel(item, true);
        wxTheApp->Yield(true);
    }
}

TEST_F(BookBrowserTest, ARefusedNameOrAnEditedFolderGetsItsLabelBackAndKeepsItsFile)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    HandleQueuedEvents();
    // What the main frame does at the end of an edit: record the old label,
    // and put it back when the new one is refused.
    m_frame->Bind(
        wxEVT_TREE_END_LABEL_EDIT,
        [this](wxTreeEvent& event) {
            m_browser->CommitRename(event.GetItem());
            const wxString old = m_book->GetPendingRenameName();
            // A folder or package-file label makes IsFileItemName false and goes to
            // ReplaceSelectedUnderRoot; a file name holding a refused character goes to
            // ReplaceSelectedUnderText.
            if (!BookBrowser::IsFileItemName(old)) {
                m_browser->ReplaceSelectedUnderRoot(old);
            } else if (!BookBrowser::FindInvalidNameCharacter(event.GetLabel()).empty()) {
                m_browser->ReplaceSelectedUnderText(old);
            }
        },
        BrowserId);
    // Types the new label and ends the edit keeping it, then drains the queue so the frame's
    // handler and anything it posts have run.
    const auto editLabel = [this](const wxTreeItemId& item, const wxString& typed) {
        Tree().SelectItem(item);
        ASSERT_TRUE(m_browser->BeginRenameSelected());
        Tree().GetEditControl()->SetValue(typed);
        Tree().EndEditLabel(item, false);
        HandleQueuedEvents();
    };
    const wxArrayString text = FolderLabels("Text");

    // The space is refused, so the pending name stays c.xhtml, the label comes back and the
    // chapter list is unchanged.
    editLabel(ItemUnder("Text", "c.xhtml"), "c d.xhtml");
    EXPECT_EQ(m_book->GetPendingRenameName(), "c.xhtml");
    EXPECT_EQ(FolderLabels("Text"), text);
    EXPECT_EQ(m_browser->GetSelectedItemText(), "c.xhtml");
    EXPECT_EQ(Names(m_browser->GetTextResources()), text) << "the label still opens its chapter";

    const wxArrayString styles = FolderLabels("Styles");
    // A folder label is no file name, so the folder item is put back under the root and still
    // lists the same style sheets.
    editLabel(TopLevel("Styles"), "Sheets");
    EXPECT_TRUE(TopLevel("Styles").IsOk());
    EXPECT_EQ(FolderLabels("Styles"), styles);
    EXPECT_EQ(Names(m_browser->GetFolderResources(Resource::CSSResourceType)), styles);

    // A refused image name is put back under "Text" by the frame's rename
    // road; the stand-in must not count as a chapter.
    const size_t images = m_browser->GetImageResources().size();
    editLabel(ItemUnder("Images", "pic.png"), "pic x.png");
    EXPECT_EQ(Names(m_browser->GetTextResources()), text);
    for (const Resource* chapter : m_browser->GetTextResources()) {
        EXPECT_EQ(chapter->Type(), Resource::HTMLResourceType);
    }
    // The image count may not grow.
    EXPECT_LE(m_browser->GetImageResources().size(), images);
}

TEST_F(BookBrowserTest, DeletingRemovesAFileItemItsFileAndItsResourceButNeverAFolder)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    HandleQueuedEvents();
    // Taken before deleting, to check afterwards that the file on disk is gone.
    const wxString path = m_browser->FindResourceByFilename("two.css")->GetFullPath();
    wxArrayString styles = FolderLabels("Styles");
    styles.Remove("two.css");

    Tree().SelectItem(ItemUnder("Styles", "two.css"));
    m_browser->DeleteSelectedFile();
    EXPECT_FALSE(ItemUnder("Styles", "two.css").IsOk());
    EXPECT_FALSE(wxFileName::FileExists(path));
    EXPECT_EQ(m_browser->FindResourceByFilename("two.css"), nullptr);

    // A folder and a package file are each selected and deleted; both stay in the tree, the OPF
    // keeps its resource and the folder keeps its remaining sheets.
    for (const char* label : {"Styles", "content.opf"}) {
        Tree().SelectItem(TopLevel(label));
        m_browser->DeleteSelectedFile();
        EXPECT_TRUE(TopLevel(label).IsOk()) << label;
    }
    EXPECT_NE(m_browser->FindResourceByFilename("content.opf"), nullptr);
    EXPECT_EQ(FolderLabels("Styles"), styles);
}

TEST_F(BookBrowserTest, RebuildingShowsNewFilesAndKeepsTheFoldersOpenAsTheyWere)
{
    BuildBook();
    m_browser->AttachBookAndOpenFirst(m_book);
    HandleQueuedEvents();
    // Collapses Text, which attaching expanded, and expands Images, so the rebuild must restore a
    // state it did not set itself.
    Tree().Collapse(TopLevel("Text"));
    Tree().Expand(TopLevel("Images"));
    // Registered after the tree was built, so it shows only after the rebuild.
    AddFile("new.png");

    m_browser->RebuildKeepingExpansion();
    EXPECT_FALSE(Tree().IsExpanded(TopLevel("Text")));
    EXPECT_TRUE(Tree().IsExpanded(TopLevel("Images")));
    EXPECT_TRUE(ItemUnder("Images", "new.png").IsOk());
}

TEST(BookBrowserNames, FolderLabelsAndPackageFilesAreNoFileItems)
{
    // Exact labels of the folders and package files are not file items.
    for (const char* name : {"Text", "Styles", "Images", "Fonts", "Misc", "Audio", "Video", "content.opf", "toc.ncx"}) {
        EXPECT_FALSE(BookBrowser::IsFileItemName(name)) << name;
    }
    // Matching is case-sensitive: text and Content.opf count as file items, and so does an empty
    // name.
    for (const char* name : {"text", "Content.opf", "a.xhtml", ""}) {
        EXPECT_TRUE(BookBrowser::IsFileItemName(name)) << name;
    }
}

TEST(BookBrowserNames, TheFirstCharacterAFileNameMayNotHoldIsFound)
{
    struct Case
    {
        const char* name;
        const char* refused;
    };
    // Each case gives the first refused character, or an empty string when all pass: space, plus,
    // slash, question mark and percent are refused, while letters, digits, hyphen, underscore, dot
    // and capitals pass, as does an empty name.
    const Case cases[] = {
        {"chapter 1.xhtml", " "},       {"chap-1_b.xhtml", ""},    {"Chapter2.XHTML", ""},
        {"\xc3\xa9t\xc3\xa9.xhtml", "\xc3\xa9"}, {"a+b.xhtml", "+"}, {"a/b", "/"},
        {"what?.png", "?"},             {"100%.css", "%"},         {"", ""},
    };
    for (const Case& c : cases) {
        // Both sides are built from UTF-8, so a multi-byte character compares as one character.
        EXPECT_EQ(BookBrowser::FindInvalidNameCharacter(wxString::FromUTF8(c.name)), wxString::FromUTF8(c.refused))
            << c.name;
    }
}
