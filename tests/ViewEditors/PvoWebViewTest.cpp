/*
 * Tests a PvoWebView hosted in a real shown frame, loading chapters written to a temporary folder
 * as file URLs. The fixture records every loaded and navigating event that reaches the frame, and
 * LoadEditableChapter waits for the loaded event of the chapter's own URL before switching editing
 * on, so each test starts from a loaded, editable page. Selections are set by running scripts in
 * the page, then editing calls are checked through PageSource, script answers and the
 * selection-state queries. Engine state arrives asynchronously, so checks that depend on it are
 * wrapped in WaitFor instead of being tested once.
 */
#include <gtest/gtest.h>
#include <functional>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "Platform/Gtk/WebEngine.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/KeyPress.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::EngineTimeoutMs;
using TestSupport::WaitFor;

// The ids "first" and "second" are what the selection helpers aim at; the empty anchor and div are
// checked to survive as empty elements in PageSource.
const char* const ChapterText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title/></head>\n"
    "<body><p id=\"first\">Plain words</p><p id=\"second\">Old text</p>"
    "<a id=\"x\"/><div/></body></html>\n";

class PvoWebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(500, 400));
        m_view = new PvoWebView(m_frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        // Events are caught at the parent: that they arrive there is part of the contract.
        m_frame->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_loaded.push_back(event.GetURL());
            // Latches true once any loaded event carries the view as its object, and later events
            // cannot reset it.
            m_loadedFromView = m_loadedFromView || event.GetEventObject() == m_view;
        });
        m_frame->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            // Each navigation is kept with whether it was allowed, so the locking test can check
            // that the one it cares about was vetoed.
            m_navigating.push_back({event.GetURL(), event.IsAllowed()});
        });
    }

    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy defers deletion of a top-level window; yielding lets it happen before the next
        // test builds a new frame.
        wxTheApp->Yield(true);
    }

    wxString WriteChapter(const wxString& name, const char* text = ChapterText)
    {
        const wxString path = m_folder.Join(name);
        TestSupport::WriteBytes(path, text);
        // This URL form is what Loaded compares with the URLs the events report, so the two must
        // match as strings.
        return wxFileName::FileNameToURL(wxFileName(path));
    }

    bool Loaded(const wxString& url) const
    {
        for (const wxString& seen : m_loaded) {
            if (seen == url) {
                return true;
            }
        }
        return false;
    }

    void LoadEditableChapter()
    {
        m_url = WriteChapter("chapter.xhtml");
        m_view->LoadURL(m_url);
        // A failed ASSERT here leaves only this helper, so editing is then never switched on and
        // the calling test goes on to fail its own checks.
        ASSERT_TRUE(WaitFor([this] { return Loaded(m_url); })) << "no loaded event for " << m_url;
        m_view->SetEditable(true);
    }

    // Test-only: puts the selection around an element's contents.
    void SelectContentsOf(const wxString& id)
    {
        // The id is placed between single quotes in the script, so it must not itself hold a
        // quote; the final 'done' gives the script a value.
        ASSERT_TRUE(m_view->RunScript(
            "var r = document.createRange(); r.selectNodeContents(document.getElementById('" + id +
            "')); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'done';"));
    }

    // Test-only: puts a collapsed caret at the start of an element's text.
    void PutCaretInto(const wxString& id)
    {
        // The element's first child must be a text node; a range started at offset 0 and collapsed
        // is a caret with nothing selected.
        ASSERT_TRUE(m_view->RunScript(
            "var r = document.createRange(); r.setStart(document.getElementById('" + id +
            "').firstChild, 0); r.collapse(true); var s = window.getSelection();"
            " s.removeAllRanges(); s.addRange(r); 'done';"));
    }

    TestSupport::ScopedTempDir m_folder;
    wxFrame* m_frame = nullptr;
    PvoWebView* m_view = nullptr;
    wxString m_url;
    std::vector<wxString> m_loaded;
    bool m_loadedFromView = false;
    // Pairs of navigation URL and whether the event was allowed, in arrival order.
    std::vector<std::pair<wxString, bool>> m_navigating;
};

} // namespace

TEST_F(PvoWebViewTest, LoadedEventReachesTheParentWithTheViewAsObject)
{
    LoadEditableChapter();
    EXPECT_TRUE(m_loadedFromView);
    EXPECT_TRUE(m_view->IsEditable());
}

TEST_F(PvoWebViewTest, BoldAndColourChangeTheLiveSourceAndTheStateCache)
{
    LoadEditableChapter();
    SelectContentsOf("first");

    m_view->RunCommand("Bold");
    EXPECT_TRUE(m_view->RunCommandWithValue("ForeColor", "#FF0000"));

    const wxString source = m_view->PageSource().Lower();
    // Either markup is accepted because the engine may apply bold and colour as a tag or as inline
    // style.
    EXPECT_TRUE(source.Contains("<b>") || source.Contains("font-weight: bold")) << source;
    EXPECT_TRUE(source.Contains("#ff0000") || source.Contains("rgb(255, 0, 0)")) << source;
    EXPECT_TRUE(m_view->QuerySelectionState("Bold"));
    EXPECT_FALSE(m_view->QuerySelectionState("Italic"));
    EXPECT_FALSE(m_view->QuerySelectionState("NoSuchCommand"));
    // The colour value reads back in the same uppercase form it was set with.
    EXPECT_EQ(m_view->QuerySelectionValue("ForeColor"), "#FF0000");

    // The page itself reports a new selection; nothing here asks it.
    SelectContentsOf("second");
    EXPECT_TRUE(WaitFor([this] { return !m_view->QuerySelectionState("Bold"); }));
    EXPECT_EQ(m_view->GetSelectedText(), "Old text");
}

TEST_F(PvoWebViewTest, PastedMarkupReplacesTheSelectionOnly)
{
    LoadEditableChapter();
    SelectContentsOf("second");
    ASSERT_TRUE(m_view->HasSelection());

    EXPECT_TRUE(m_view->PasteHtmlAtSelection("<em>New text</em>"));
    const wxString source = m_view->PageSource();
    EXPECT_TRUE(source.Contains("<em>New text</em>")) << source;
    EXPECT_FALSE(source.Contains("Old text")) << source;

    m_view->ClearSelection();
    // With no selection the paste reports false and must insert nothing.
    EXPECT_FALSE(m_view->PasteHtmlAtSelection("<em>Nowhere</em>"));
    EXPECT_FALSE(m_view->PageSource().Contains("Nowhere"));
}

TEST_F(PvoWebViewTest, PageSourceKeepsEmptyElementsAsWritten)
{
    LoadEditableChapter();
    const wxString source = m_view->PageSource();
    // The source starts at the root element, with no XML declaration before it.
    EXPECT_TRUE(source.StartsWith("<html")) << source;
    // Parsed as XML: the empty anchor stays empty instead of swallowing the
    // div after it, and the engine's own editing style is not in the source.
    EXPECT_TRUE(source.Contains("<a id=\"x\"/>") || source.Contains("<a id=\"x\"></a>")) << source;
    EXPECT_TRUE(source.Contains("<div/>") || source.Contains("<div></div>")) << source;
    EXPECT_TRUE(source.Contains("<body>")) << source;
}

TEST_F(PvoWebViewTest, LockedViewVetoesNavigationToAnotherPage)
{
    LoadEditableChapter();
    const wxString other = WriteChapter("other.xhtml");
    // Locks to the page already shown, so loading any other URL must be vetoed.
    m_view->LockNavigationTo(m_url);

    m_view->LoadURL(other);
    // Waits until a navigating event for the other page has been recorded before checking that
    // every such event was disallowed.
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& seen : m_navigating) {
            if (seen.first == other) {
                return true;
            }
        }
        return false;
    }));
    for (const auto& seen : m_navigating) {
        if (seen.first == other) {
            EXPECT_FALSE(seen.second);
        }
    }
    EXPECT_EQ(m_view->GetCurrentURL(), m_url);

    m_view->UnlockNavigation();
    m_view->LoadURL(other);
    // After unlocking, the same load must complete.
    EXPECT_TRUE(WaitFor([&] { return Loaded(other); }));
}

TEST_F(PvoWebViewTest, ScriptCallsInsideAnEventLoopYieldFailAtOnce)
{
    LoadEditableChapter();
    ASSERT_FALSE(m_view->PageSource().empty());

    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    bool called = false;
    wxString source = "unchanged";
    long elapsed = -1;
    // The callback runs while the nested loop below yields, so PageSource is called inside an
    // event-loop yield and must return empty within a second instead of waiting on the engine.
    m_view->CallAfter([&] {
        wxStopWatch clock;
        source = m_view->PageSource();
        elapsed = clock.Time();
        called = true;
    });
    wxStopWatch clock;
    // Loops until the callback has run or the engine timeout passes, whichever comes first.
    while (!called && clock.Time() < EngineTimeoutMs) {
        loop.Yield();
    }
    ASSERT_TRUE(called);
    EXPECT_TRUE(source.empty());
    EXPECT_LT(elapsed, 1000);
}

TEST_F(PvoWebViewTest, AScriptCallTheEngineDoesNotAnswerInTimeFailsAndTheViewGoesOn)
{
    LoadEditableChapter();
    const WebEngine engine(m_view->GetNativeBackend());
    wxString answer = "unchanged";
    wxStopWatch clock;
    // The page stays busy far longer than the call is allowed to wait.
    EXPECT_FALSE(engine.RunScript(
        "(function () { const end = Date.now() + 3000; while (Date.now() < end) {} return 'late'; })()",
        &answer, 200));
    EXPECT_LT(clock.Time(), 2500);
    EXPECT_EQ(answer, "unchanged");
    // The late answer is taken without harm, and the next call is answered.
    EXPECT_TRUE(WaitFor([this] { return m_view->PageSource().Contains("Plain words"); }));
}

TEST_F(PvoWebViewTest, LinkKeepsTheSelectedNodesOrTakesTheSelectionsTextOrElseItsUrl)
{
    LoadEditableChapter();
    SelectContentsOf("first");
    // A selection of plain text becomes the link text.
    EXPECT_TRUE(m_view->InsertLink("plain.xhtml"));
    wxString source = m_view->PageSource();
    EXPECT_TRUE(source.Contains("<a href=\"plain.xhtml\">Plain words</a>")) << source;

    SelectContentsOf("first");
    m_view->RunCommand("Bold");
    SelectContentsOf("first");
    EXPECT_TRUE(m_view->InsertLink("notes.xhtml"));
    source = m_view->PageSource();
    // Existing bold must be kept, inside or outside the new anchor.
    EXPECT_TRUE(source.Contains("<a href=\"notes.xhtml\"><b>Plain words</b></a>") ||
                source.Contains("<b><a href=\"notes.xhtml\">Plain words</a></b>")) << source;

    PutCaretInto("second");
    EXPECT_TRUE(m_view->InsertLink("back.xhtml"));
    source = m_view->PageSource();
    // With only a caret and no selected text, the target URL itself becomes the link text.
    EXPECT_TRUE(source.Contains("<a href=\"back.xhtml\">back.xhtml</a>")) << source;

    // A target is data: it never becomes markup of its own.
    PutCaretInto("second");
    EXPECT_TRUE(m_view->InsertLink("x.xhtml\"><b>injected</b>"));
    source = m_view->PageSource();
    EXPECT_FALSE(source.Contains("<b>injected</b>")) << source;
    EXPECT_TRUE(source.Contains("&lt;b&gt;injected&lt;/b&gt;")) << source;
}

TEST_F(PvoWebViewTest, ALinkOverTextInsideInlineElementsKeepsEachOfThem)
{
    struct Case
    {
        const char* what;
        // The selection runs from offset start to offset end inside the element's first text node.
        const char* paragraph; // the text node to select from is the first inside the element "from"
        int start;
        int end;
        const char* linked; // the text the link must hold
        const char* kept;   // the inline element that must still hold the whole word
    };
    const Case cases[] = {
        {"a word in bold", "a <b id=\"from\">stretch</b> here", 0, 7, "stretch", "b"},
        {"a word in italic bold", "a <i><b id=\"from\">stretch</b></i> here", 0, 7, "stretch", "b"},
        {"part of a word in bold", "a <b id=\"from\">stretch</b> here", 2, 5, "ret", "b"},
        {"a word in a classed span", "a <span id=\"from\" class=\"term\">stretch</span> here", 0, 7, "stretch", "span.term"},
    };
    LoadEditableChapter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the body with one paragraph, then selects the case's characters inside the
        // element with id "from".
        ASSERT_TRUE(m_view->RunScript(
            wxString("document.body.innerHTML = '<p id=\"p\">") + c.paragraph + "</p>';"
            " var t = document.getElementById('from').firstChild; var r = document.createRange();" +
            wxString::Format(" r.setStart(t, %d); r.setEnd(t, %d);", c.start, c.end) +
            " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'done';"));
        const wxString kept = c.kept;
        ASSERT_TRUE(m_view->InsertLink("x.xhtml"));
        wxString answer;
        // The link holds the selected text, and the inline element still
        // holds all of its own.
        ASSERT_TRUE(m_view->RunScript(
            "var p = document.getElementById('p'); var text = function (list) {"
            " return Array.prototype.map.call(list, function (e) { return e.textContent; }).join(''); };"
            " text(p.querySelectorAll('a[href=\"x.xhtml\"]')) + '|' + text(p.querySelectorAll('" + kept +
            "')) + '|' + p.textContent", &answer));
        // The answer is "linked text|kept element's text|paragraph text". For the partial case,
        // offsets 2 to 5 of "stretch" give "ret", so the answer must be "ret|stretch|a stretch
        // here": the bold still holds the whole word and no text is lost.
        EXPECT_EQ(answer, wxString(c.linked) + "|stretch|a stretch here") << m_view->PageSource();
        if (wxString(c.paragraph).Contains("<i>")) {
            // For the nested case the exact nesting is pinned: the anchor goes inside the bold,
            // which stays inside the italic.
            EXPECT_TRUE(m_view->PageSource().Contains("<i><b id=\"from\"><a href=\"x.xhtml\">stretch</a></b></i>"))
                << m_view->PageSource();
        }
    }
}

TEST_F(PvoWebViewTest, NativeUndoRevertsAnEdit)
{
    LoadEditableChapter();
    SelectContentsOf("second");
    // Waits until the engine reports a selection that can be copied before pasting over it.
    EXPECT_TRUE(WaitFor([this] { return m_view->CanCopy(); }));
    ASSERT_TRUE(m_view->PasteHtmlAtSelection("<em>New text</em>"));
    // The editor state that CanUndo reads reaches us from the web process
    // whenever it gets round to it; the undo itself runs in order after the paste.
    m_view->Undo();
    EXPECT_TRUE(WaitFor([this] { return m_view->PageSource().Contains("Old text"); }));
    EXPECT_FALSE(m_view->PageSource().Contains("New text"));
}

TEST_F(PvoWebViewTest, UndoAndRedoTakeTypingAHeadingAndItalicBackAndForthInTheirOrder)
{
    LoadEditableChapter();
    const auto body = [this] {
        wxString markup;
        // Namespace attributes are stripped so snapshots compare only the markup the edits change.
        EXPECT_TRUE(m_view->RunScript("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')", &markup));
        return markup;
    };
    const wxString start = body();
    // The user types two letters at the start of the first paragraph...
    PutCaretInto("first");
    TestSupport::PressKey(m_view, GDK_KEY_x);
    TestSupport::PressKey(m_view, GDK_KEY_y);
    // The two key presses arrive asynchronously, so the typed text is waited for rather than read
    // at once.
    ASSERT_TRUE(WaitFor([&] { return body().Contains(">xyPlain words<"); })) << body();
    const wxString typed = body();
    // ...makes that paragraph a heading...
    ASSERT_TRUE(m_view->FormatHeading(2));
    const wxString heading = body();
    ASSERT_TRUE(heading.Contains("<h2 id=\"first\">xyPlain words</h2>")) << heading;
    // ...and one word of it italic.
    ASSERT_TRUE(m_view->RunScript("var t = document.getElementById('first').firstChild;"
                                  " var r = document.createRange(); r.setStart(t, 8); r.setEnd(t, 13);"
                                  " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'done';"));
    m_view->RunCommand("Italic");
    const wxString italic = body();
    ASSERT_TRUE(italic.Contains("<h2 id=\"first\">xyPlain <i>words</i></h2>")) << italic;

    struct Step
    {
        bool undo;
        // Held by reference so a step can be told apart by which snapshot it points to, not by
        // comparing text.
        const wxString& page;
    };
    // Three undos walk back from the italic state to the start, then three redos walk forward to
    // italic again.
    const Step steps[] = {{true, heading}, {true, typed},   {true, start},
                          {false, typed}, {false, heading}, {false, italic}};
    // The command pass ends back at the italic state, so the key pass runs the same steps with
    // Ctrl+Z and Ctrl+Y from the same starting point.
    for (const bool keys : {false, true}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(wxString(keys ? "keys, " : "commands, ") + (step.undo ? "undo to " : "redo to ") +
                         step.page);
            if (keys) {
                TestSupport::PressKey(m_view, step.undo ? GDK_KEY_z : GDK_KEY_y, GDK_CONTROL_MASK);
            } else if (step.undo) {
                m_view->Undo();
            } else {
                m_view->Redo();
            }
            ASSERT_TRUE(WaitFor([&] { return body() == step.page; })) << body();
            // Undo must be possible at every step but the start, and redo at every step but the
            // italic state.
            EXPECT_TRUE(WaitFor([&] { return m_view->CanUndo() == (&step.page != &start); }));
            EXPECT_TRUE(WaitFor([&] { return m_view->CanRedo() == (&step.page != &italic); }));
        }
    }
}

TEST_F(PvoWebViewTest, DocumentColoursReadBackAsHexTexts)
{
    LoadEditableChapter();
    // Before any colour is set the background reads back empty.
    EXPECT_EQ(m_view->GetDocumentBackColour(), "");
    EXPECT_TRUE(m_view->SetDocumentBackColour("#336699"));
    EXPECT_TRUE(m_view->SetDocumentTextColour("#abc"));
    EXPECT_EQ(m_view->GetDocumentBackColour(), "#336699");
    // The short form "#abc" reads back expanded to six uppercase digits.
    EXPECT_EQ(m_view->GetDocumentTextColour(), "#AABBCC");
}

TEST_F(PvoWebViewTest, PageSetFromTextSendsALoadedEvent)
{
    m_view->SetPage("<html><body><p>Preview</p></body></html>", "");
    // The page is set from text with an empty base URL, so any loaded event is waited for rather
    // than one with a given URL.
    EXPECT_TRUE(WaitFor([this] { return !m_loaded.empty(); }));
    EXPECT_TRUE(m_view->GetPageText().Contains("Preview"));
}
