/*
 * Integration tests that drive FlowTab, the tab that edits one chapter in the web engine, through
 * TabManager inside TabsFixture. Opening a chapter writes a hidden copy beside it and loads that
 * into a PvoWebView. Edit commands and the fixture's script evaluation act on the live page, and
 * SaveContent reads the page back into the HTMLResource, where each test checks the stored text. A
 * tab must finish loading before it can store, so most tests open through OpenAndWait and then
 * assert IsPageLoaded. Further tests cover recovery from a page that stops answering, switching
 * between edit and preview, heading state and zoom.
 */
#include <gtest/gtest.h>
#include <functional>
#include <wx/app.h>
#include <wx/filename.h>
#include <iostream>
#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/stdpaths.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "BookModel/Book.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Tabs/FlowTab.h"
#include "Xml/DomUtil.h"
#include "Tabs/TabManager.h"
#include "Tabs/TabsFixture.h"
#include "ViewEditors/PvoWebView.h"
#include "support/DialogDriver.h"
#include "support/EngineWait.h"
#include "support/ScriptWaitBound.h"
#include "support/WindowShot.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::EngineTimeoutMs;
using TestSupport::WaitFor;

// A minimal XHTML chapter whose paragraph with the id "first" is the target of most selections
// below.
const char* const PlainChapter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Plain</title></head>\n"
    "<body><p id=\"first\">Plain words</p><p>Other words</p></body></html>\n";

// Holds a head script and an onclick that would change the title if either ran, a self-closed
// anchor that HTML reading would leave open, and an SVG image with an xlink reference; each must
// survive opening and storing.
const char* const RichChapter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
    "<head><title>Rich</title>"
    "<script type=\"text/javascript\">document.title = 'script ran';</script></head>\n"
    "<body><p>Before<a id=\"x\"/>after</p>"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
    "<image width=\"10\" height=\"10\" xlink:href=\"../Images/cover.png\"/></svg>"
    "<p onclick=\"document.title = 'clicked';\">Tail</p></body></html>\n";

class FlowTabTest : public TabsFixture
{
protected:
    // Adds a blank chapter to the fixture's book, replaces its text with the given markup and
    // returns the new resource.
    HTMLResource* AddChapter(const char* text = PlainChapter)
    {
        HTMLResource* chapter = m_book->AddNewBlankHtmlFile();
        chapter->SetText(wxString::FromUTF8(text));
        return chapter;
    }

    // Returns null if the current tab is not a FlowTab. If the page never loads, a failure is
    // recorded but the tab is still returned, so callers can assert on it.
    FlowTab* OpenAndWait(HTMLResource* chapter)
    {
        m_tabs->OpenResource(chapter, false);
        auto* tab = dynamic_cast<FlowTab*>(m_tabs->GetCurrentTab());
        if (tab && !WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "the chapter never loaded";
        }
        return tab;
    }

    // Selects the contents of the element that the script expression names.
    void SelectContentsOf(FlowTab* tab, const wxString& element)
    {
        // The script ends with a string literal, so its result is a plain string rather than the
        // selection object.
        Evaluate(tab, "var r = document.createRange(); r.selectNodeContents(" + element +
                          "); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'done';");
    }

};

} // namespace

// The copy sits in the chapter's own folder, so relative references such as "../Images" resolve as
// they would from the chapter. A leading dot hides it, and an XHTML chapter keeps an .xhtml copy.
TEST_F(FlowTabTest, ChapterLoadsThroughAHiddenCopyBesideItAndBecomesEditable)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->IsPageLoaded());

    const wxFileName copy(tab->GetDisplayPath());
    EXPECT_TRUE(copy.FileExists());
    EXPECT_TRUE(copy.GetFullName().StartsWith("."));
    EXPECT_EQ(copy.GetPath(), wxFileName(chapter->GetFullPath()).GetPath());
    EXPECT_TRUE(wxString(copy.GetFullName()).EndsWith(".xhtml"));
    EXPECT_TRUE(tab->GetWebView()->IsEditable());
    EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"), "Plain words");
}

TEST_F(FlowTabTest, BoldOnASelectionEndsUpInTheStoredChapter)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    SelectContentsOf(tab, "document.getElementById('first')");
    // The engine may write either b or strong for bold, so both are accepted below; the stored
    // text must hold no file URL of the copy.
    tab->ExecBold();

    ASSERT_TRUE(tab->SaveContent());
    const wxString stored = chapter->GetText();
    EXPECT_TRUE(stored.Contains("<b>Plain words</b>") || stored.Contains("<strong>Plain words</strong>"))
        << stored;
    EXPECT_TRUE(stored.Contains("Other words")) << stored;
    EXPECT_FALSE(stored.Contains("file://")) << stored;
}

// KeepDoctype with an empty string marks a chapter that keeps no DOCTYPE: it is stored without one
// and with its numeric reference kept. The unmarked chapter is stored with a DOCTYPE and with
// "&nbsp;" in place of the numeric reference.
TEST_F(FlowTabTest, AChapterThatKeepsItsDoctypeIsStoredWithItAndEveryOtherGetsXhtml11)
{
    // An EPUB 3 chapter without DOCTYPE, as its import marks it, and the same chapter unmarked.
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "keeps no DOCTYPE" : "not marked");
        HTMLResource* chapter = AddChapter(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Three</title></head>\n"
            "<body><p id=\"first\">Plain words</p><p>a&#160;b</p></body></html>\n");
        if (keeps) {
            chapter->KeepDoctype(wxString());
        }
        FlowTab* tab = OpenAndWait(chapter);
        ASSERT_TRUE(tab && tab->IsPageLoaded());
        SelectContentsOf(tab, "document.getElementById('first')");
        tab->ExecBold();

        ASSERT_TRUE(tab->SaveContent());
        const wxString stored = chapter->GetText();
        EXPECT_TRUE(stored.Contains("<b>Plain words</b>") || stored.Contains("<strong>Plain words</strong>"))
            << stored;
        EXPECT_EQ(stored.Contains("<!DOCTYPE"), !keeps) << stored;
        EXPECT_EQ(stored.Contains("&nbsp;"), !keeps) << stored;
        EXPECT_EQ(stored.Contains("a&#160;b"), keeps) << stored;
        // Closing the tab at the end of each pass lets the next pass open a fresh tab for its own
        // chapter.
        m_tabs->CloseAllTabs();
    }
}

// The tab is not waited for: SaveContent must fail, leave the chapter's text exactly as it was,
// and closing must still leave no tab behind.
TEST_F(FlowTabTest, StoringBeforeTheTabHasLoadedChangesNothing)
{
    HTMLResource* chapter = AddChapter();
    const wxString before = chapter->GetText();
    m_tabs->OpenResource(chapter, false);
    auto* tab = dynamic_cast<FlowTab*>(m_tabs->GetCurrentTab());
    ASSERT_NE(tab, nullptr);

    EXPECT_FALSE(tab->SaveContent());
    m_tabs->CloseAllTabs();
    EXPECT_EQ(chapter->GetText(), before);
    EXPECT_EQ(m_tabs->GetTabCount(), 0u);
}

TEST_F(FlowTabTest, SelfClosedAnchorSvgImageAndScriptSurviveOpenAndStore)
{
    HTMLResource* chapter = AddChapter(RichChapter);
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    // Neither the head script nor the handler may run while editing.
    EXPECT_EQ(Evaluate(tab, "document.title"), "Rich");
    // The self-closed anchor must stay empty; read as an open tag, it would take "after" in as a
    // child.
    EXPECT_EQ(Evaluate(tab, "document.getElementById('x').childNodes.length"), "0");

    ASSERT_TRUE(tab->SaveContent());
    const wxString stored = chapter->GetText();
    EXPECT_TRUE(stored.Contains("id=\"x\"")) << stored;
    EXPECT_TRUE(stored.Contains("xlink:href=\"../Images/cover.png\"")) << stored;
    EXPECT_TRUE(stored.Contains("<script type=\"text/javascript\">")) << stored;
    EXPECT_TRUE(stored.Contains("document.title = 'script ran';")) << stored;
    EXPECT_TRUE(stored.Contains("onclick=")) << stored;
    // No mark of any kind may reach the stored chapter.
    EXPECT_FALSE(stored.Contains("quillery")) << stored;
}

TEST_F(FlowTabTest, ClosingTheTabRemovesItsDisplayCopy)
{
    HTMLResource* first = AddChapter();
    HTMLResource* second = AddChapter();
    FlowTab* tab = OpenAndWait(first);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    const wxString copy = tab->GetDisplayPath();
    // Opening a second chapter keeps one tab open after the first is closed, which the count below
    // checks.
    OpenAndWait(second);

    m_tabs->CloseTab(m_tabs->FindTabForResource(first), false);
    EXPECT_FALSE(wxFileName::FileExists(copy));
    EXPECT_EQ(m_tabs->GetTabCount(), 1u);
}

// Without the XHTML namespace the chapter is shown as HTML, from an .html copy. Its self-closed a
// and div are expanded first, so neither swallows the text after it.
TEST_F(FlowTabTest, AChapterThatIsNotXhtmlIsShownAsHtmlWithItsEmptyElementsClosed)
{
    HTMLResource* chapter = AddChapter(
        "<html><head><title>Loose</title></head>"
        "<body><p>Before<a id=\"x\"/>after</p><div id=\"d\"/><p id=\"next\">Next</p></body></html>\n");
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());

    EXPECT_TRUE(tab->GetDisplayPath().EndsWith(".html"));
    EXPECT_EQ(Evaluate(tab, "document.getElementById('x').childNodes.length"), "0");
    EXPECT_EQ(Evaluate(tab, "document.getElementById('d').childNodes.length"), "0");
    ASSERT_TRUE(tab->SaveContent());
    EXPECT_TRUE(chapter->GetText().Contains("id=\"x\"")) << chapter->GetText();
    EXPECT_TRUE(chapter->GetText().Contains("Next")) << chapter->GetText();
}

TEST_F(FlowTabTest, AbsoluteFileUrlsIntoTheBookAreStoredAsRelativeReferences)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    // The chapter lies in a Text folder, so dropping the last folder and adding "Images" gives its
    // sibling folder: ".../OEBPS/Text/x.xhtml" leads to ".../OEBPS/Images/a.png", which is stored
    // as "../Images/a.png".
    wxFileName image(chapter->GetFullPath());
    image.RemoveLastDir();
    image.AppendDir("Images");
    image.SetFullName("a.png");
    SelectContentsOf(tab, "document.getElementById('first')");
    ASSERT_TRUE(tab->PasteHtml("<img alt=\"a\" src=\"" + wxFileName::FileNameToURL(image) + "\"/>"));

    ASSERT_TRUE(tab->SaveContent());
    EXPECT_TRUE(chapter->GetText().Contains("src=\"../Images/a.png\"")) << chapter->GetText();
    EXPECT_FALSE(chapter->GetText().Contains("file:")) << chapter->GetText();
}

TEST_F(FlowTabTest, AWorkingFolderWithBlanksHashAndAccentsLeavesNoAbsoluteUrl)
{
    TestSupport::ScopedTempDir folder;
    // The folder name holds a blank, a "#" and an accented letter, each of which a file URL must
    // escape; a "#" left bare would start a fragment.
    const wxString main = folder.Join(wxString::FromUTF8("w\xC3\xB6rk #1 book"));
    const wxString path = main + "/OEBPS/Text/odd.xhtml";
    TestSupport::WriteBytes(path, PlainChapter);
    // This resource lives on the stack rather than in the book, so the tab has to be closed before
    // the resource goes out of scope.
    HTMLResource chapter(main, path);
    FlowTab* tab = OpenAndWait(&chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    wxFileName image(path);
    image.RemoveLastDir();
    image.AppendDir("Images");
    image.SetFullName("a.png");
    SelectContentsOf(tab, "document.getElementById('first')");
    ASSERT_TRUE(tab->PasteHtml("<img alt=\"a\" src=\"" + wxFileName::FileNameToURL(image) + "\"/>"));

    ASSERT_TRUE(tab->SaveContent());
    EXPECT_TRUE(chapter.GetText().Contains("src=\"../Images/a.png\"")) << chapter.GetText();
    EXPECT_FALSE(chapter.GetText().Contains("file:")) << chapter.GetText();
    // The tab must not outlive the resource it points at.
    m_tabs->CloseAllTabs();
}

TEST_F(FlowTabTest, FormattingOfASelectionEndsUpInTheStoredChapter)
{
    struct Case
    {
        const char* what;
        std::function<void(FlowTab*)> apply;
        // The engine may write the same formatting in several ways, so any one of these listed
        // forms is accepted.
        std::vector<const char*> anyOf; // the stored chapter holds one of these
    };
    const Case cases[] = {
        {"italic", [](FlowTab* tab) { tab->ExecItalic(); }, {"<i>Plain words</i>", "<em>Plain words</em>"}},
        {"centred", [](FlowTab* tab) { tab->ExecJustifyCenter(); }, {"center"}},
        {"bullets", [](FlowTab* tab) { tab->ExecInsertUnorderedList(); }, {"<ul>"}},
        {"font face", [](FlowTab* tab) { tab->SetFontName("Courier"); }, {"Courier"}},
        {"text colour", [](FlowTab* tab) { tab->SetForeColor("#ff0000"); }, {"ff0000", "FF0000", "255, 0, 0"}},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh chapter and tab, so no earlier formatting can satisfy a later
        // check.
        HTMLResource* chapter = AddChapter();
        FlowTab* tab = OpenAndWait(chapter);
        ASSERT_TRUE(tab && tab->IsPageLoaded()) << c.what;
        SelectContentsOf(tab, "document.getElementById('first')");
        c.apply(tab);
        ASSERT_TRUE(tab->SaveContent()) << c.what;
        const wxString stored = chapter->GetText();
        bool found = false;
        for (const char* expected : c.anyOf) {
            found = found || stored.Contains(expected);
        }
        EXPECT_TRUE(found) << c.what << ": " << stored;
        // Whatever form the engine chooses, the stored chapter must still be well-formed XML.
        EXPECT_TRUE(DomUtil::IsWellFormed(stored)) << c.what;
        m_tabs->CloseAllTabs();
    }
}

TEST_F(FlowTabTest, AnEditSurvivesStoreAndReopen)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    // The text is changed through the page itself, not through an edit command; storing must still
    // pick it up.
    Evaluate(tab, "document.getElementById('first').textContent = 'Changed words'; 'done';");
    ASSERT_TRUE(tab->SaveContent());
    m_tabs->CloseAllTabs();

    // Reopening loads the stored text into a new copy, so the changed words prove the store
    // reached the resource.
    FlowTab* reopened = OpenAndWait(chapter);
    ASSERT_TRUE(reopened && reopened->IsPageLoaded());
    EXPECT_EQ(Evaluate(reopened, "document.getElementById('first').textContent"), "Changed words");
}



TEST_F(FlowTabTest, APageThatNeverAnswersIsGivenUpOnceAndTheChapterShownAgainSayingWhatIsLost)
{
    const unsigned int bound = 800;
    // Bounds how long a call into the page waits, for as long as shortWait lives; the first
    // blocked command below is expected back within this bound plus 4000 ms.
    const TestSupport::ScriptWaitBound shortWait(bound);
    // Answers the dialogs the tab shows and keeps their messages for the checks below.
    TestSupport::DialogAnswerer dialogs;
    struct Case
    {
        const char* what;
        bool storeFirst;
        bool editAfterStore;
        // The start of the sentence the message must hold about what was lost.
        const char* told;
    };
    const Case cases[] = {
        {"edited, never stored", false, true, "The edits made in it since it was opened are lost."},
        {"edited after a store", true, true, "The edits made in it since "},
        {"stored after its edit", true, false, "No edit of it is lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HTMLResource* chapter = AddChapter();
        FlowTab* tab = OpenAndWait(chapter);
        ASSERT_TRUE(tab && tab->IsPageLoaded());
        // The "Stored words" edit is stored only in the cases with storeFirst; "Lost words" comes
        // after any store and is never stored.
        Evaluate(tab, "document.getElementById('first').textContent = 'Stored words'; 'done';");
        if (c.storeFirst) {
            ASSERT_TRUE(tab->SaveContent());
        }
        if (c.editAfterStore) {
            Evaluate(tab, "document.getElementById('first').textContent = 'Lost words'; 'done';");
        }
        const wxString stored = chapter->GetText();
        dialogs.ClearMessages();

        // The page is busy for good, as with a command that loops in it.
        tab->GetWebView()->RunScriptAsync("for (;;) {}");
        wxStopWatch clock;
        // This is the call that waits for the bound and then gives the page up.
        tab->ExecInsertUnorderedList();
        EXPECT_LT(clock.Time(), long(bound) + 4000);
        // The next calls, the refresh of the selection among them, wait no more.
        clock.Start();
        tab->RefreshSelectionState();
        EXPECT_FALSE(tab->HasSelection());
        EXPECT_FALSE(tab->SaveContent());
        EXPECT_FALSE(tab->HasStorablePage());
        EXPECT_LT(clock.Time(), 500);
        EXPECT_EQ(chapter->GetText(), stored);

        // The tab reloads the stored chapter and shows exactly one message, which names the file
        // and says what was lost.
        ASSERT_TRUE(WaitFor([&] { return !dialogs.Messages().empty() && tab->IsPageLoaded(); }));
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        const wxString message = dialogs.Messages().front();
        EXPECT_TRUE(message.Contains("\"" + chapter->GetFilename() + "\" stopped answering")) << message;
        EXPECT_TRUE(message.Contains(c.told)) << message;
        // The tab shows the stored chapter again, and its page answers.
        EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"),
                  c.storeFirst ? "Stored words" : "Plain words");
        // The new page answers and stores without a second message.
        EXPECT_TRUE(tab->SaveContent());
        EXPECT_EQ(dialogs.Messages().size(), 1u);
        m_tabs->CloseAllTabs();
    }
}

// Leaves a picture of an open chapter, as the engine rendered it, beside the
// test binary, so that a reader can see the page really renders.
TEST_F(FlowTabTest, ScreenshotOfAnOpenChapterTab)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());

    // The picture goes to the test artifact folder, and its path is printed to standard output
    // with an ARTIFACT tag so a reader can find it.
    const wxString path = TestSupport::ArtifactFolder() + "/chapter-tab.png";
    EXPECT_TRUE(TestSupport::SaveEngineShot(*tab->GetWebView(), path));
    std::cout << "[ ARTIFACT ] " << path.utf8_string() << std::endl;
}

TEST_F(FlowTabTest, HeadingWrapperAndLinkReachTheStoredChapter)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    SelectContentsOf(tab, "document.getElementById('first')");
    // Pasting an h1 that holds the selected text replaces the first paragraph with a heading.
    ASSERT_TRUE(tab->PasteHtml("<h1>" + tab->GetSelectedText() + "</h1>"));
    // Selects the last paragraph, "Other words", as the text of the link.
    SelectContentsOf(tab, "document.getElementsByTagName('p')[document.getElementsByTagName('p').length - 1]");
    ASSERT_TRUE(tab->InsertHyperlink("Section0002.html#part \"2\""));

    ASSERT_TRUE(tab->SaveContent());
    const wxString stored = chapter->GetText();
    EXPECT_TRUE(stored.Contains("<h1>Plain words</h1>")) << stored;
    // The engine writes the blank of the target as %20; the quotes stay escaped data.
    EXPECT_TRUE(stored.Contains("href=\"Section0002.html#part%20&quot;2&quot;\">Other words</a>")) << stored;
    EXPECT_TRUE(DomUtil::IsWellFormed(stored)) << stored;
}

TEST_F(FlowTabTest, AChapterNamedWithHashAndAccentsLoads)
{
    HTMLResource* chapter = AddChapter();
    // A "#" and accents in the chapter's file name must still give a copy the engine can load, and
    // must not leave a file URL in what is stored.
    ASSERT_TRUE(chapter->Rename(wxString::FromUTF8("ch #1 \xC3\xA9t\xC3\xA9.xhtml")));
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"), "Plain words");
    ASSERT_TRUE(tab->SaveContent());
    EXPECT_FALSE(chapter->GetText().Contains("file:")) << chapter->GetText();
}

namespace {

// A head script that would change the title if it ran; the preview test checks that the title
// stays "Scripted".
const char* const ScriptedChapter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Scripted</title>"
    "<script type=\"text/javascript\">document.title = 'script ran';</script></head>\n"
    "<body><p id=\"first\">Plain words</p></body></html>\n";

// Headings of levels 1, 2 and 6, the last inside a div, plus one plain paragraph that lies in no
// heading.
const char* const HeadingsChapter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Headings</title></head>\n"
    "<body><h1 id=\"one\">Title</h1><h2 id=\"two\">Section</h2><div><h6 id=\"six\">Aside</h6></div>"
    "<p id=\"para\">Words</p></body></html>\n";

// A fixed font size and nowrap keep the words on one line, so the paragraph's height changes only
// with the text's size, not with wrapping as the width changes.
const char* const ZoomChapter =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Zoom</title></head>\n"
    "<body><p id=\"text\" style=\"font-size: 16px; white-space: nowrap\">Words</p></body></html>\n";

} // namespace

TEST_F(FlowTabTest, PreviewShowsTheStoredEditsReadOnlyAndEditModeMakesThemEditableAgain)
{
    HTMLResource* chapter = AddChapter(ScriptedChapter);
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    Evaluate(tab, "document.getElementById('first').textContent = 'Edited words'; 'done';");
    // A preview is shown only when asked for.
    EXPECT_FALSE(tab->LoadPreview());

    tab->PrepareForPreview();
    ASSERT_TRUE(tab->LoadPreview());
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPreviewLoaded(); }));
    EXPECT_EQ(tab->GetViewState(), FlowTab::PreviewState);
    EXPECT_FALSE(tab->GetWebView()->IsEditable());
    EXPECT_FALSE(tab->IsEditState());
    EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"), "Edited words");
    EXPECT_EQ(Evaluate(tab, "document.title"), "Scripted");
    // Going to preview stores the edits first, and the preview shows them read-only with the
    // script still not run.
    EXPECT_TRUE(chapter->GetText().Contains("Edited words")) << chapter->GetText();
    const wxString previewCopy = tab->GetDisplayPath();

    // Nothing done in the preview reaches the chapter.
    const wxString stored = chapter->GetText();
    SelectContentsOf(tab, "document.getElementById('first')");
    tab->ExecBold();
    // In preview, pasting and storing fail, and bold changes nothing stored.
    EXPECT_FALSE(tab->PasteHtml("<em>pasted</em>"));
    EXPECT_FALSE(tab->SaveContent());
    EXPECT_EQ(chapter->GetText(), stored);
    tab->PrepareForPreview();
    // Asking for a preview again while one is shown is refused.
    EXPECT_FALSE(tab->LoadPreview());

    // Going back to edit reloads an editable page with the edits and deletes the preview's copy.
    tab->PrepareForEdit();
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPageLoaded(); }));
    EXPECT_EQ(tab->GetViewState(), FlowTab::EditState);
    EXPECT_TRUE(tab->GetWebView()->IsEditable());
    EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"), "Edited words");
    EXPECT_FALSE(wxFileName::FileExists(previewCopy));
}

TEST_F(FlowTabTest, EditModeWhileEditingReloadsWithoutLosingEdits)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    Evaluate(tab, "document.getElementById('first').textContent = 'Unsaved words'; 'done';");

    // Asking for edit while already editing reloads the page and still keeps the edit that was
    // never stored.
    tab->PrepareForEdit();
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPageLoaded(); }));
    EXPECT_TRUE(tab->GetWebView()->IsEditable());
    EXPECT_EQ(Evaluate(tab, "document.getElementById('first').textContent"), "Unsaved words");
}

TEST_F(FlowTabTest, ViewStateSwitchesOnlyBetweenEditAndPreview)
{
    HTMLResource* chapter = AddChapter();
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    // SetViewState refuses the state already current and an unknown value such as 20; it answers
    // true only for a real switch.
    EXPECT_FALSE(tab->SetViewState(FlowTab::EditState));
    EXPECT_FALSE(tab->SetViewState(20));

    ASSERT_TRUE(tab->SetViewState(FlowTab::PreviewState));
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPreviewLoaded(); }));
    EXPECT_FALSE(tab->GetWebView()->IsEditable());
    EXPECT_FALSE(tab->SetViewState(FlowTab::PreviewState));

    ASSERT_TRUE(tab->SetViewState(FlowTab::EditState));
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPageLoaded(); }));
    EXPECT_TRUE(tab->GetWebView()->IsEditable());
}

TEST_F(FlowTabTest, HeadingStateFollowsTheCaret)
{
    HTMLResource* chapter = AddChapter(HeadingsChapter);
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    struct Case
    {
        const char* id;
        int level; // 0: in no heading
    };
    const Case cases[] = {{"two", 2}, {"one", 1}, {"para", 0}, {"six", 6}};
    // Gives the first level from 1 to 6 that the tab reports as checked, or 0 if none is.
    auto checkedLevel = [tab] {
        for (int level = 1; level <= 6; ++level) {
            if (tab->IsHeadingChecked(level)) {
                return level;
            }
        }
        return 0;
    };
    for (const Case& c : cases) {
        // Places a collapsed caret one character into the element's first text node, so the caret
        // sits inside that element.
        Evaluate(tab, wxString("var r = document.createRange(); r.setStart(document.getElementById('") + c.id +
                          "').firstChild, 1); r.collapse(true); var s = window.getSelection();"
                          " s.removeAllRanges(); s.addRange(r); 'done';");
        // The heading state follows the caret only some time after it moves, so the check waits
        // for it.
        EXPECT_TRUE(WaitFor([&] { return checkedLevel() == c.level; })) << c.id << ": " << checkedLevel();
        // With no argument, IsHeadingChecked answers as for level 1: true only inside the h1.
        EXPECT_EQ(tab->IsHeadingChecked(), c.level == 1) << c.id;
    }
}

TEST_F(FlowTabTest, ZoomLevelsScaleTheTextOrThePageByZoomType)
{
    HTMLResource* chapter = AddChapter(ZoomChapter);
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_TRUE(tab && tab->IsPageLoaded());
    PvoWebView* view = tab->GetWebView();
    // A new tab starts at medium zoom, and its view scales text rather than layout while being
    // able to switch to layout.
    EXPECT_EQ(tab->GetZoom(), wxWEBVIEW_ZOOM_MEDIUM);
    EXPECT_EQ(view->GetZoomType(), wxWEBVIEW_ZOOM_TYPE_TEXT);
    EXPECT_TRUE(view->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT));

    // What the reader sees: text zoom makes the words taller and leaves the
    // page's width alone; layout zoom makes the whole page bigger, so fewer
    // of its pixels fit across the view. The engine takes the view's size
    // and each zoom some time after they were set, so every figure is waited
    // for: the medium figures once the page is as wide as its view (before
    // that it may not be laid out in its width), the others once they change.
    auto measure = [&](const char* what) { return wxAtof(Evaluate(tab, what)); };
    const char* const textHeight = "String(document.getElementById('text').getBoundingClientRect().height)";
    const char* const pageWidth = "String(window.innerWidth)";
    double mediumText = 0;
    double mediumWidth = 0;
    ASSERT_TRUE(WaitFor([&] {
        // One evaluation, so that the height is that of the width beside it.
        const wxString both = Evaluate(tab, wxString(pageWidth) + " + ' ' + " + textHeight);
        mediumWidth = wxAtof(both.BeforeFirst(' '));
        mediumText = wxAtof(both.AfterFirst(' '));
        // Medium is recorded only once the page's width equals the view's client width and the
        // text has a height.
        return mediumWidth == view->GetClientSize().x && mediumText > 0;
    })) << mediumWidth << " " << view->GetClientSize().x;

    const wxWebViewZoom levels[] = {wxWEBVIEW_ZOOM_TINY, wxWEBVIEW_ZOOM_SMALL, wxWEBVIEW_ZOOM_MEDIUM,
                                    wxWEBVIEW_ZOOM_LARGE, wxWEBVIEW_ZOOM_LARGEST};
    // Every level set is the level the tab then reports.
    for (wxWebViewZoom level : levels) {
        tab->SetZoom(level);
        EXPECT_EQ(tab->GetZoom(), level);
    }

    // Back at medium, the page is as it loaded once the zoom has taken effect.
    tab->SetZoom(wxWEBVIEW_ZOOM_MEDIUM);
    EXPECT_TRUE(WaitFor([&] { return measure(textHeight) == mediumText && measure(pageWidth) == mediumWidth; }))
        << measure(textHeight) << " " << measure(pageWidth) << ", at first " << mediumText << " " << mediumWidth;
    tab->SetZoom(wxWEBVIEW_ZOOM_LARGEST);
    // At the largest text zoom the words grow past 1.3 times their medium height, while the page's
    // width in CSS pixels stays the same.
    EXPECT_TRUE(WaitFor([&] { return measure(textHeight) > mediumText * 1.3; })) << measure(textHeight);
    EXPECT_EQ(measure(pageWidth), mediumWidth);

    view->SetZoomType(wxWEBVIEW_ZOOM_TYPE_LAYOUT);
    tab->SetZoom(wxWEBVIEW_ZOOM_LARGEST);
    EXPECT_EQ(view->GetZoomType(), wxWEBVIEW_ZOOM_TYPE_LAYOUT);
    // At the largest layout zoom each CSS pixel takes more screen, so the page's width drops below
    // 0.8 times its medium width.
    EXPECT_TRUE(WaitFor([&] { return measure(pageWidth) < mediumWidth * 0.8; })) << measure(pageWidth);

    // A preview keeps its own medium zoom; the tab's zoom is the edit state's.
    ASSERT_TRUE(tab->SetViewState(FlowTab::PreviewState));
    ASSERT_TRUE(WaitFor([tab] { return tab->IsPreviewLoaded(); }));
    // In preview, the tab's SetZoom leaves the view at medium text zoom, even though layout zoom
    // was set just before.
    tab->SetZoom(wxWEBVIEW_ZOOM_LARGEST);
    EXPECT_EQ(view->GetZoom(), wxWEBVIEW_ZOOM_MEDIUM);
    EXPECT_EQ(view->GetZoomType(), wxWEBVIEW_ZOOM_TYPE_TEXT);
}
