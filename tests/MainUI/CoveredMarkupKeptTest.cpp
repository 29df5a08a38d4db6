#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>

#include "Exporters/EpubCheckRunner.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/KeyPress.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::WaitFor;

/// A new book's first chapter in the main frame, its body set by the test,
/// selections put by the page's own range calls and the window's commands
/// sent to it.
class CoveredMarkupKept : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        m_frame->StartNewBook();
        ASSERT_TRUE(WaitForTabs(1));
        m_tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        ASSERT_NE(m_tab, nullptr);
        ASSERT_TRUE(WaitFor([this] { return m_tab->IsPageLoaded(); }));
    }

    wxString Evaluate(const wxString& script)
    {
        wxString result;
        EXPECT_TRUE(m_tab->GetWebView()->RunScript(script, &result)) << script;
        return result;
    }

    void SetBody(const wxString& body)
    {
        Evaluate("document.body.innerHTML = " + Quoted(body) + "; 'ok';");
    }

    /// The live body's markup, the namespace declarations left out.
    wxString Body() { return Evaluate("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"); }

    /// Selects from a place in the first text of one element to a place in
    /// the last text of another (-1 is that text's end); the ribbon reads
    /// the selection's state from what the page reported.
    void Select(const wxString& from, int start, const wxString& to, int end)
    {
        EXPECT_EQ(Evaluate(wxString::Format(
                      "var text = function (id, last) { var w = document.createTreeWalker(document.getElementById(id),"
                      " NodeFilter.SHOW_TEXT); var t = w.nextNode(); for (var n = t; last && n; n = w.nextNode()) {"
                      " t = n; } return t; };"
                      " var at = function (t, o) { return o < 0 ? t.data.length : o; };"
                      " var a = text(%s, false); var b = text(%s, true); var r = document.createRange();"
                      " r.setStart(a, at(a, %d)); r.setEnd(b, at(b, %d)); var s = window.getSelection();"
                      " s.removeAllRanges(); s.addRange(r); 'ok';",
                      Quoted(from), Quoted(to), start, end)),
                  "ok");
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The selection a triple click makes of the blocks from one to another:
    /// from the start of the first to the start of the block after the last.
    void SelectWhole(const wxString& first, const wxString& next)
    {
        EXPECT_EQ(Evaluate("var r = document.createRange();"
                           " r.setStart(document.getElementById(" + Quoted(first) + ").firstChild, 0);"
                           " r.setEnd(document.getElementById(" + Quoted(next) + ").firstChild, 0);"
                           " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The ids that the live page holds more than once, comma-separated.
    wxString RepeatedIds()
    {
        return Evaluate("var ids = Array.prototype.map.call(document.querySelectorAll('[id]'),"
                        " function (e) { return e.id; }); String(ids.filter(function (id, i) {"
                        " return ids.indexOf(id) !== i; }))");
    }

    /// The chapter's stored body after the tab stored its page, the
    /// cleaner's line breaks between tags left out.
    wxString StoredBody()
    {
        if (!m_tab->SaveContent()) {
            return "(not stored)";
        }
        m_stored = dynamic_cast<HTMLResource*>(m_tab->GetResource())->GetText();
        wxString stored = m_stored;
        wxRegEx("^.*<body>", wxRE_ADVANCED).Replace(&stored, "");
        wxRegEx("</body>.*$", wxRE_ADVANCED).Replace(&stored, "");
        wxRegEx(">[ \t]*\n[ \t\n]*<", wxRE_ADVANCED).Replace(&stored, "><");
        return stored.Trim().Trim(false);
    }

    /// Undo through the ribbon gives the page back as it was.
    void ExpectUndoGivesBack(const wxString& page)
    {
        Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
        EXPECT_TRUE(WaitFor([&] { return Body() == page; })) << Body() << "\nexpected " << page;
    }

    static wxString Quoted(const wxString& text)
    {
        wxString quoted = text;
        quoted.Replace("\\", "\\\\");
        quoted.Replace("'", "\\'");
        return "'" + quoted + "'";
    }

    FlowTab* m_tab = nullptr;
    wxString m_stored; // the chapter's whole text when the tab last stored it
    TestSupport::ScopedTempDir m_folder;
};

struct StrikeCase
{
    const char* what;
    const char* body;
    const char* from; // the selection: from this place of this element's first text
    int start;
    const char* to; // to this place of this one's last text (-1: its end)
    int end;
    const char* stored; // the stored body
    std::vector<const char*> rules; // the stored style rules that strike its runs
};

// The cleaner turns each strike element into a class of its own element,
// or of the element whose whole text it held, that strikes through.
const char* const SpanStruck = "span.vgc-1 {text-decoration: line-through}";

const StrikeCase StrikeCases[] = {
    {"across a link", "<p id=\"a\" class=\"k\">see <a href=\"ch2.xhtml#x\">there</a> and here</p>", "a", 0, "a", -1,
     "<p id=\"a\" class=\"k\"><span class=\"vgc-1\">see <a href=\"ch2.xhtml#x\">there</a> and here</span></p>",
     {SpanStruck}},
    {"across two cells", "<table><tr><td id=\"c1\">one cell</td><td id=\"c2\" class=\"k\">two</td></tr></table>",
     "c1", 4, "c2", -1,
     "<table><tr><td id=\"c1\">one <span class=\"vgc-1\">cell</span></td><td id=\"c2\" class=\"k vgc-2\">two</td>"
     "</tr></table>",
     {SpanStruck, "td.vgc-2 {text-decoration: line-through}"}},
    {"across two paragraphs with ids",
     "<p id=\"p1\">first words</p><p id=\"p2\" class=\"k\">second <a href=\"#p1\">link</a> end</p>", "p1", 6, "p2",
     2,
     "<p id=\"p1\">first <span class=\"vgc-1\">words</span></p><p id=\"p2\" class=\"k\"><span class=\"vgc-1\">second "
     "<a href=\"#p1\">link</a> e</span>nd</p>",
     {SpanStruck}},
    {"inside one word", "<p id=\"w\">a stretch here</p>", "w", 3, "w", 6,
     "<p id=\"w\">a s<span class=\"vgc-1\">tre</span>tch here</p>", {SpanStruck}},
};

} // namespace

TEST_F(CoveredMarkupKept, StrikeThroughStrikesEachCoveredRunWhereItStandsAndUndoGivesThePageBack)
{
    for (const StrikeCase& c : StrikeCases) {
        SCOPED_TRACE(c.what);
        SetBody(c.body);
        const wxString page = Body();
        Select(c.from, c.start, c.to, c.end);
        Send(CommandId::Strikethrough, wxEVT_RIBBONTOOLBAR_CLICKED);
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_EQ(StoredBody(), c.stored);
        for (const char* rule : c.rules) {
            EXPECT_TRUE(m_stored.Contains(rule)) << rule << "\n" << m_stored;
        }
        ExpectUndoGivesBack(page);
        EXPECT_EQ(StoredBody(), wxString(c.body));
    }
}
