/*
 * Exercises Add Existing Files on a fresh book. The fixture answers the file dialog with queued
 * path lists and records each request. The tests then inspect the book's resources, its package
 * document text, the book browser's lists, the current tab and the messages shown. The cases cover
 * a page arriving with its style sheet and images and rewritten references, a same-name image
 * replaced only on OK, refused duplicate page names, malformed pages and a malformed package, a
 * page map kept out of the spine, a refused extension ending the batch, uncopyable files, and the
 * name list AddFilesToBook returns.
 */
#include <gtest/gtest.h>
#include <wx/ribbon/buttonbar.h>

#include "BookModel/FolderKeeper.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Tabs/ContentTab.h"
#include "support/TestSupport.h"
#include "MainUI/FrameFixture.h"

using TestSupport::ReadBytes;
using TestSupport::SharedPath;
using TestSupport::WriteBytes;

namespace {

const std::string PageStart = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>";
const std::string PageEnd = "</body></html>";

// A shared corpus page whose links, as the checks below show, reach a style sheet and the images
// red.png and blue.png in a pics folder.
wxString CorpusPage()
{
    return SharedPath("corpus/html-page/page.html");
}

// The search resumes one character past each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int Occurrences(const wxString& text, const wxString& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

wxArrayString Paths(std::initializer_list<wxString> paths)
{
    wxArrayString list;
    for (const wxString& path : paths) {
        list.Add(path);
    }
    return list;
}

} // namespace

class AddFiles : public FrameFixture
{
protected:
    // Every test starts from a new book whose default chapter tab is already open. The count of
    // two text resources after one page relies on that default chapter.
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        m_frame->StartNewBook();
        ASSERT_TRUE(WaitForTabs(1));
    }

    /// Add Existing Files from the ribbon, the file dialog answering with the paths.
    void AddExisting(const wxArrayString& paths)
    {
        // The fixture answers the command's file dialog with this list; queue one list for each
        // command sent.
        m_pathLists.push_back(paths);
        Send(CommandId::AddFiles, wxEVT_RIBBONBUTTONBAR_CLICKED);
        // The activation of the last chapter is queued; it opens a tab here,
        // not in a frame already on its way out.
        wxTheApp->Yield(true);
    }

    FolderKeeper& Keeper() const { return m_frame->GetBook()->GetFolderKeeper(); }
    Resource* Find(const wxString& name) const { return Keeper().FindResourceByFilename(name); }
    // Gives an empty string for a missing or non-text resource, so the Contains checks on it fail
    // rather than crash.
    wxString Text(const wxString& name) const
    {
        auto* text = dynamic_cast<TextResource*>(Find(name));
        return text ? text->GetText() : wxString();
    }
    wxString Package() const { return m_frame->GetBook()->GetOpfResource()->GetText(); }

    /// Waits until the current tab shows the chapter of that name.
    bool WaitForCurrentChapter(const wxString& name)
    {
        // Polls, because the tab opens from queued work. It succeeds once the current tab shows a
        // file of that name.
        return TestSupport::WaitFor([&] {
            ContentTab* tab = m_frame->GetTabManager()->GetCurrentTab();
            return tab != nullptr && tab->GetFilename() == name;
        });
    }

    // Scratch folder where the tests write the source files they add.
    TestSupport::ScopedTempDir m_folder;
};

TEST_F(AddFiles, APageComesInWithItsStyleSheetAndImagesAndItsChapterOpens)
{
    AddExisting(Paths({CorpusPage()}));
    // Exactly one file dialog is asked for; its title and filter are checked.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Add Existing Files");
    EXPECT_EQ(m_requests[0].filter, "Html files (*.html;*.htm;*.xhtml;*.xml)|*.html;*.htm;*.xhtml;*.xml");
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();

    // The references the import rewrote stay pointed at the book's copies.
    const wxString chapter = Text("page.html");
    EXPECT_TRUE(chapter.Contains("src=\"../Images/red.png\"")) << chapter;
    EXPECT_TRUE(chapter.Contains("src=\"../Images/blue.png\"")) << chapter;
    EXPECT_TRUE(chapter.Contains("href=\"../Styles/page.css\"")) << chapter;
    EXPECT_TRUE(Text("page.css").Contains("url(../Images/blue.png)")) << Text("page.css");
    ASSERT_NE(Find("red.png"), nullptr);
    // The imported images are byte-for-byte copies of the corpus files.
    EXPECT_EQ(ReadBytes(Find("red.png")->GetFullPath()), ReadBytes(SharedPath("corpus/html-page/pics/red.png")));
    EXPECT_EQ(ReadBytes(Find("blue.png")->GetFullPath()), ReadBytes(SharedPath("corpus/html-page/pics/blue.png")));

    BookBrowser* browser = m_frame->GetBookBrowser();
    // Two text resources: the book's default chapter and the imported page, which is appended
    // last.
    ASSERT_EQ(browser->GetTextResources().size(), 2u);
    EXPECT_EQ(browser->GetTextResources().back()->GetFilename(), "page.html");
    EXPECT_EQ(browser->GetImageResources().size(), 2u);
    EXPECT_TRUE(WaitForCurrentChapter("page.html"));

    // The page's meta elements do not replace the book's metadata.
    const wxString opf = Package();
    EXPECT_FALSE(opf.Contains("Ann Author")) << opf;
    EXPECT_TRUE(m_frame->GetBook()->IsModified());
}

TEST_F(AddFiles, AnImageOfTheSameNameIsReplacedInPlaceOnlyWhenTheUserSaysOk)
{
    AddExisting(Paths({CorpusPage()}));
    OPFResource* opf = m_frame->GetBook()->GetOpfResource();
    const wxString redId = opf->GetImageManifestID("red.png");
    ASSERT_FALSE(redId.empty());
    // Making red.png the cover gives the package a reference to its id, which must survive a
    // replacement.
    opf->SetCoverMeta(redId);
    Resource* red = Find("red.png");
    const wxString identifier = red->GetIdentifier();
    const std::string oldBytes = ReadBytes(red->GetFullPath());
    WriteBytes(m_folder.Join("red.png"), "new red bytes");
    const wxString replaceQuestion =
        "The multimedia file \"red.png\" already exists in the book.\n\nOK to replace?";

    struct Case {
        int answer;
        std::string bytes;
    };
    // Cancel runs first because it expects the old bytes, which are gone once OK has replaced
    // them.
    const Case cases[] = {{wxID_CANCEL, oldBytes}, {wxID_OK, "new red bytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_dialogs.ClearMessages();
        m_dialogs.Queue(c.answer);
        AddExisting(Paths({m_folder.Join("red.png")}));
        ASSERT_EQ(m_dialogs.Messages().size(), 1u);
        EXPECT_EQ(m_dialogs.LastMessage(), replaceQuestion);
        EXPECT_EQ(ReadBytes(Find("red.png")->GetFullPath()), c.bytes);
        // One resource, one manifest item, and the cover meta still names it.
        EXPECT_EQ(Find("red.png")->GetIdentifier(), identifier);
        // No second resource under another name appears; the replacement happens in place.
        EXPECT_EQ(Find("red0001.png"), nullptr);
        EXPECT_EQ(Occurrences(Package(), "href=\"Images/red.png\""), 1) << Package();
        EXPECT_EQ(opf->GetImageManifestID("red.png"), redId);
        EXPECT_TRUE(Package().Contains("content=\"" + redId + "\"")) << Package();
    }
}

TEST_F(AddFiles, APageOfANameTheBookHasIsRefusedAndTwoNewPagesOfOneNameBothComeIn)
{
    AddExisting(Paths({CorpusPage()}));
    ASSERT_TRUE(WaitForCurrentChapter("page.html"));
    // Switching to the default chapter first means the wait below succeeds only if the command
    // opens page.html again, even though it refused the file.
    m_frame->GetTabManager()->OpenResource(m_frame->GetBookBrowser()->GetTextResources().front());
    AddExisting(Paths({CorpusPage()}));
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(m_dialogs.LastMessage(),
              "Unable to load \"page.html\"\n\nA file with this name already exists in the book.");
    EXPECT_EQ(m_frame->GetBookBrowser()->GetTextResources().size(), 2u);
    // The last chapter opens even when every file was refused.
    EXPECT_TRUE(WaitForCurrentChapter("page.html"));

    // The two sources share a leaf name. The first keeps "same.html" and the second gets another
    // name; the content checks tell them apart.
    WriteBytes(m_folder.Join("one/same.html"), PageStart + "<p>first copy</p>" + PageEnd);
    WriteBytes(m_folder.Join("two/same.html"), PageStart + "<p>second copy</p>" + PageEnd);
    AddExisting(Paths({m_folder.Join("one/same.html"), m_folder.Join("two/same.html")}));
    std::vector<Resource*> chapters = m_frame->GetBookBrowser()->GetTextResources();
    // The two earlier chapters plus the two new pages, appended in the order given.
    ASSERT_EQ(chapters.size(), 4u);
    const wxString first = chapters[2]->GetFilename();
    const wxString second = chapters[3]->GetFilename();
    EXPECT_EQ(first, "same.html");
    EXPECT_NE(second, first);
    EXPECT_TRUE(Text(first).Contains("first copy")) << Text(first);
    EXPECT_TRUE(Text(second).Contains("second copy")) << Text(second);
    // The chapter that opens is the last one added, under its new name.
    EXPECT_TRUE(WaitForCurrentChapter(second));
}

TEST_F(AddFiles, AMalformedPageIsReportedAndLeftOutWhileTheOthersComeIn)
{
    WriteBytes(m_folder.Join("broken.html"), PageStart + "<p>open paragraph" + PageEnd);
    WriteBytes(m_folder.Join("fine.xhtml"), PageStart + "<p>fine</p>" + PageEnd);
    AddExisting(Paths({m_folder.Join("broken.html"), m_folder.Join("fine.xhtml")}));
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith("\"" + m_folder.Join("broken.html") + "\" cannot be added: line 2"))
        << m_dialogs.LastMessage();
    EXPECT_EQ(Find("broken.html"), nullptr);
    EXPECT_NE(Find("fine.xhtml"), nullptr);
    EXPECT_FALSE(Package().Contains("broken.html")) << Package();

    // A package document gone bad stops the command with its reason, not the program.
    OPFResource* opf = m_frame->GetBook()->GetOpfResource();
    const wxString good = opf->GetText();
    opf->SetText("this is no package document");
    m_dialogs.ClearMessages();
    AddExisting(Paths({m_folder.Join("fine.xhtml")}));
    opf->SetText(good);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("line 1, column")) << m_dialogs.LastMessage();
}

TEST_F(AddFiles, APageMapIsKeptAsItIsOutsideTheSpineAndARefusedExtensionEndsTheOperation)
{
    // A page map comes in under its own media type and not as HTML. Its bytes are unchanged and
    // the spine is not touched.
    const std::string pageMap = "<?xml version=\"1.0\"?>\n<page-map xmlns=\"http://www.idpf.org/2007/opf\">"
                                "<page name=\"1\" href=\"Text/Section0001.xhtml\"/></page-map>\n";
    WriteBytes(m_folder.Join("page-map.xml"), pageMap);
    const wxArrayString spineBefore = m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames();
    AddExisting(Paths({m_folder.Join("page-map.xml")}));
    Resource* map = Find("page-map.xml");
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->Type(), Resource::HTMLResourceType);
    EXPECT_EQ(ReadBytes(map->GetFullPath()), pageMap);
    EXPECT_TRUE(Package().Contains("media-type=\"application/oebps-page-map+xml\"")) << Package();
    EXPECT_EQ(m_frame->GetBook()->GetOpfResource()->GetSpineOrderFilenames(), spineBefore);

    // The "+" in the extension is refused and quoted in the message. later.png, which comes after
    // it, is never added, so one refusal ends the whole batch.
    WriteBytes(m_folder.Join("odd.pn+g"), "x");
    WriteBytes(m_folder.Join("later.png"), "y");
    m_dialogs.ClearMessages();
    AddExisting(Paths({m_folder.Join("odd.pn+g"), m_folder.Join("later.png")}));
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("\"+\"")) << m_dialogs.LastMessage();
    EXPECT_EQ(Find("later.png"), nullptr);
}

TEST_F(AddFiles, AddingAListGivesForEachPathTheNameTheBookHoldsForIt)
{
    AddExisting(Paths({CorpusPage()}));
    WriteBytes(m_folder.Join("a/pic.png"), "first");
    WriteBytes(m_folder.Join("b/pic.png"), "second");
    WriteBytes(m_folder.Join("notes.txt"), "text");
    const wxString bookRed = Find("red.png")->GetFullPath();
    const std::string redBytes = ReadBytes(bookRed);
    WriteBytes(m_folder.Join("red.png"), "another red");
    // One name comes back for each input path, in order, or an empty string when that path was not
    // added.
    const wxArrayString names = m_frame->GetBookBrowser()->AddFilesToBook(
        Paths({m_folder.Join("a/pic.png"), m_folder.Join("b/pic.png"), bookRed, m_folder.Join("red.png"),
               m_folder.Join("notes.txt")}));
    ASSERT_EQ(names.size(), 5u);
    // a/pic.png takes the name and b/pic.png gets another one with its own bytes. The book's own
    // red.png path and an outside red.png both map to the existing red.png, neither asking nor
    // overwriting. notes.txt is not added.
    EXPECT_EQ(names[0], "pic.png");
    EXPECT_NE(names[1], "pic.png");
    EXPECT_FALSE(names[1].empty());
    EXPECT_EQ(ReadBytes(Find(names[1])->GetFullPath()), "second");
    EXPECT_EQ(names[2], "red.png");
    EXPECT_EQ(names[3], "red.png");
    EXPECT_EQ(names[4], "");
    // A name the book has is kept without a question.
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
    EXPECT_EQ(ReadBytes(bookRed), redBytes);
    EXPECT_EQ(Find("notes.txt"), nullptr);
}

TEST_F(AddFiles, AFileThatCannotBeCopiedIsReportedAndLeavesNoItemBehind)
{
    // The file went away between the choice and the copy.
    const wxString gone = m_folder.Join("gone.png");
    WriteBytes(m_folder.Join("kept.png"), "kept bytes");
    // The missing file is reported once and skipped; unlike the refused extension, it does not
    // stop kept.png after it.
    AddExisting(Paths({gone, m_folder.Join("kept.png")}));
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(m_dialogs.LastMessage(), "\"" + gone + "\" cannot be added: it could not be copied into the book.");
    EXPECT_EQ(Find("gone.png"), nullptr);
    EXPECT_FALSE(Package().Contains("gone.png")) << Package();
    ASSERT_NE(Find("kept.png"), nullptr);
    EXPECT_EQ(ReadBytes(Find("kept.png")->GetFullPath()), "kept bytes");

    m_dialogs.ClearMessages();
    // Called directly, a failed copy gives an empty name and again leaves no manifest item.
    const wxArrayString names = m_frame->GetBookBrowser()->AddFilesToBook(Paths({gone}));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(Find("gone.png"), nullptr);
    EXPECT_FALSE(Package().Contains("gone.png")) << Package();
}
