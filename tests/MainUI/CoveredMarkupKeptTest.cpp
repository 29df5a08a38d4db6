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
class CoveredMarkupKept : public FirstChapterFixture
{
protected:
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

    static int Occurrences(const wxString& text, const wxString& part)
    {
        wxString rest = text;
        return static_cast<int>(rest.Replace(part, wxString()));
    }

    static wxString Quoted(const wxString& text)
    {
        wxString quoted = text;
        quoted.Replace("\\", "\\\\");
        quoted.Replace("'", "\\'");
        return "'" + quoted + "'";
    }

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

namespace {

/// Paragraphs other places link to by id, the second linking to the third.
const char* const Linked = "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\">six <a href=\"#p7\">to seven</a></p>"
                           "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>";

enum class Action { Cut, DeleteKey, Backspace, Type, ViewDelete, Enter };

struct WholeBlocksCase
{
    const char* what;
    const char* body;
    const char* first; // the triple click's selection: from the start of this block
    const char* next;  // to the start of this one
    Action action;
    const char* page; // the body afterwards
};

const WholeBlocksCase WholeBlocksCases[] = {
    {"a paragraph cut", Linked, "p6", "p7", Action::Cut,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"two paragraphs cut", Linked, "p5", "p7", Action::Cut,
     "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph deleted", Linked, "p6", "p7", Action::DeleteKey,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph taken back", Linked, "p6", "p7", Action::Backspace,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph typed over", Linked, "p6", "p7", Action::Type,
     "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\">x</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>"
     "<p id=\"p8\">eight</p>"},
    {"two paragraphs typed over", Linked, "p5", "p7", Action::Type,
     "<p id=\"p5\">x</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph deleted by the view", Linked, "p6", "p7", Action::ViewDelete,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph replaced by Enter", Linked, "p6", "p7", Action::Enter,
     "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\"><br /></p><p class=\"k\"><br /></p>"
     "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a list item cut", "<ul id=\"l\"><li id=\"i1\">one</li><li id=\"i2\" class=\"k\">two</li></ul><p id=\"a\">after</p>",
     "i1", "i2", Action::Cut, "<ul id=\"l\"><li id=\"i2\" class=\"k\">two</li></ul><p id=\"a\">after</p>"},
    // A container left empty that carries attributes stays, as links and
    // rules may name it; a bare one goes with its only block.
    {"the only paragraph of a div with an id cut", "<div id=\"sec2\"><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o",
     "n", Action::Cut, "<div id=\"sec2\"></div><p id=\"n\">next</p>"},
    {"the only paragraph of a div with an id deleted",
     "<div id=\"sec2\"><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<div id=\"sec2\"></div><p id=\"n\">next</p>"},
    {"the only paragraph of a section with an id cut",
     "<section id=\"s\"><p id=\"o\">Only</p></section><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<section id=\"s\"></section><p id=\"n\">next</p>"},
    {"the only paragraph of a section with an id deleted",
     "<section id=\"s\"><p id=\"o\">Only</p></section><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<section id=\"s\"></section><p id=\"n\">next</p>"},
    {"the only paragraph of a quote with a class cut",
     "<blockquote class=\"q\"><p id=\"o\">Only</p></blockquote><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<blockquote class=\"q\"></blockquote><p id=\"n\">next</p>"},
    {"the only paragraph of a quote with a class deleted",
     "<blockquote class=\"q\"><p id=\"o\">Only</p></blockquote><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<blockquote class=\"q\"></blockquote><p id=\"n\">next</p>"},
    {"the only paragraph of an item with an id cut",
     "<ul><li id=\"i\"><p id=\"o\">Only</p></li></ul><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<ul><li id=\"i\"></li></ul><p id=\"n\">next</p>"},
    {"the only paragraph of an item with an id deleted",
     "<ul><li id=\"i\"><p id=\"o\">Only</p></li></ul><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<ul><li id=\"i\"></li></ul><p id=\"n\">next</p>"},
    {"the only paragraph of a bare div cut", "<div><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o", "n",
     Action::Cut, "<p id=\"n\">next</p>"},
};

} // namespace

TEST_F(CoveredMarkupKept, WholeBlocksCutDeletedOrTypedOverGoAndTheNextBlockStaysAsItWas)
{
    for (const WholeBlocksCase& c : WholeBlocksCases) {
        SCOPED_TRACE(c.what);
        SetBody(c.body);
        const wxString page = Body();
        SelectWhole(c.first, c.next);
        switch (c.action) {
        case Action::Cut: Send(CommandId::Cut, wxEVT_RIBBONBUTTONBAR_CLICKED); break;
        case Action::DeleteKey: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_Delete); break;
        case Action::Backspace: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_BackSpace); break;
        case Action::Type: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_x); break;
        case Action::ViewDelete: m_tab->GetWebView()->DeleteSelection(); break;
        case Action::Enter: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_Return); break;
        }
        EXPECT_TRUE(WaitFor([&] { return Body() != page; })) << Body();
        EXPECT_EQ(Body(), c.page);
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_EQ(StoredBody(), c.page);
        ExpectUndoGivesBack(page);
    }
}

TEST_F(CoveredMarkupKept, AParagraphCutAndPastedElsewhereLeavesEveryOtherBlockAndIdAsItWas)
{
    SetBody(Linked);
    ASSERT_TRUE(m_tab->SaveContent());
    const wxString before = m_folder.Join("before.epub");
    m_paths.push_back(before);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");

    SelectWhole("p6", "p7");
    Send(CommandId::Cut, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return !Body().Contains("six"); })) << Body();
    // Pasted at the start of the last paragraph, the cut one stands before
    // it, with its own id, and takes no other.
    Select("p8", 0, "p8", 0);
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return Body().Contains("six"); })) << Body();
    EXPECT_EQ(RepeatedIds(), "");
    wxString page = Body();
    page.Replace(wxString::FromUTF8("\u00a0"), " ");
    EXPECT_EQ(page, "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>"
                    "<p id=\"p6\" class=\"k\">six <a href=\"#p7\">to seven</a></p><p id=\"p8\">eight</p>");

    const wxString stored = StoredBody();
    EXPECT_TRUE(stored.StartsWith("<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>")) << stored;
    EXPECT_TRUE(stored.EndsWith("<a href=\"#p7\">to seven</a></p><p id=\"p8\">eight</p>")) << stored;
    for (const char* id : {"p5", "p6", "p7", "p8"}) {
        EXPECT_EQ(Occurrences(stored, wxString::Format("id=\"%s\"", id)), 1) << id << " " << stored;
    }

    const wxString after = m_folder.Join("after.epub");
    m_paths.push_back(after);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    wxArrayString books;
    books.Add(before);
    books.Add(after);
    auto reports = EpubCheckRunner::CheckAll(books);
    ASSERT_TRUE(reports[before].checked && reports[after].checked);
    EXPECT_LE(reports[after].errors, reports[before].errors) << reports[after].output.utf8_string();
}

TEST_F(CoveredMarkupKept, APasteOverAWholeParagraphLandsInItAndTheNextParagraphStaysAsItWas)
{
    const struct
    {
        const char* what;
        std::function<void()> paste;
    } cases[] = {
        {"ribbon", [this] { Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED); }},
        {"keys", [this] { TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_v, GDK_CONTROL_MASK); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetBody(Linked);
        Select("p8", 0, "p8", -1);
        Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
        SelectWhole("p6", "p7");
        c.paste();
        ASSERT_TRUE(WaitFor([&] { return !Body().Contains("six"); })) << Body();
        const wxString page = Body();
        EXPECT_TRUE(page.StartsWith("<p id=\"p5\">five</p>")) << page;
        EXPECT_TRUE(page.EndsWith("<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>")) << page;
        EXPECT_EQ(Occurrences(page, "eight"), 2) << page;
        EXPECT_EQ(RepeatedIds(), "");
    }
}
