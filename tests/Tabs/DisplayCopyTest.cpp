/*
 * Tests for DisplayCopy, which turns chapter markup into a copy the engine can show without
 * running scripts and turns the engine's output back into the stored form. NeutraliseScripts
 * rewrites script types, on-handler attributes, javascript: references and frame srcdoc into
 * marked forms that carry this run's SessionToken. RestoreScripts undoes exactly those marks, so
 * every case checks a byte-exact round trip as well as the marked form. Further tests cover the
 * expansion of self-closed elements, which documents count as XHTML, the hidden copy's file names
 * and MakeDisplayText on a chapter with its own entities.
 */
#include <gtest/gtest.h>

#include "Tabs/DisplayCopy.h"
#include "Util/SessionToken.h"
#include "support/TestSupport.h"

namespace {
// A mark as this run writes it: "quillery-" carries the run's token.
wxString Marked(const char* text)
{
    // Puts the run's token after every "quillery-" in the expected text, because wxString::Replace
    // replaces all occurrences by default. For example, "data-quillery-onerror" becomes
    // "data-quillery-" + token + "-onerror", which is the form only this run's marks take.
    wxString marked(text);
    marked.Replace("quillery-", "quillery-" + SessionToken() + "-");
    return marked;
}
}

// Each input is neutralised once as XHTML and once as HTML; both results must lose their live
// handlers and restore to the exact input.
TEST(DisplayCopyTest, NeutralisedScriptsAndHandlersComeBackExactly)
{
    // The last case has no script but holds escaped tags and a bare "a < b", which must not be
    // read as a tag or changed on the way back.
    const char* const cases[] = {
        "<script type=\"text/javascript\">go();</script>",
        "<script>go();</script>",
        "<script src=\"a.js\"/>",
        "<p onclick=\"go()\" class=\"c\">x</p><body onload=\"go()\">",
        "<p>no script, one &lt;b&gt; and a < b</p>",
    };
    for (const char* text : cases) {
        for (bool asXhtml : {true, false}) {
            const wxString neutral = DisplayCopy::NeutraliseScripts(text, asXhtml);
            // The leading blank matters: a renamed handler ends in "onclick=" too, but after its
            // prefix rather than after a blank.
            EXPECT_FALSE(neutral.Contains(" onclick=") || neutral.Contains(" onload=")) << neutral;
            EXPECT_EQ(DisplayCopy::RestoreScripts(neutral), wxString(text));
        }
    }
    // In XHTML mode a script's type is replaced by the inert type in quotes, and the mark sits at
    // the very start of the tag.
    EXPECT_TRUE(DisplayCopy::NeutraliseScripts("<script>go();</script>", true)
                    .StartsWith(Marked("<script type=\"text/x-quillery-inert\"")));
}

TEST(DisplayCopyTest, TagsAreReadWithQuotedValuesSlashesAndLocalNames)
{
    struct Case
    {
        const char* text;
        // Chooses XHTML or HTML reading; in the HTML cases the inserted type is written unquoted
        // and followed by a blank.
        bool asXhtml;
        const char* neutralHolds; // what the copy must hold in place of the live form
    };
    // Attributes may be split by "/" or by a closing quote with no blank. Names match in any case
    // but keep their spelling (ONERROR, SrcDoc), and prefixed names such as svg:script count by
    // their local name. A javascript: value is prefixed even with a leading blank, mixed case or
    // character references in it.
    const Case cases[] = {
        {"<img alt=\"a>b\" src=\"x.png\" onerror=\"go()\"/>", true, " data-quillery-onerror=\"go()\""},
        {"<img alt=\"a>b\" src=\"x.png\" onerror=\"go()\">", false, " data-quillery-onerror=\"go()\""},
        {"<img alt='a>b' src=x.png ONERROR=go()>", false, " data-quillery-ONERROR=go()"},
        {"<img/src=\"x.png\"/onerror=\"go()\">", false, "/data-quillery-onerror=\"go()\""},
        {"<img src=\"x.png\"onerror=\"go()\">", false, "\"data-quillery-onerror="},
        {"<svg:script type=\"text/javascript\">go()</svg:script>", true,
         "<svg:script type=\"text/x-quillery-inert\" data-quillery-type="},
        {"<svg><script>go()</script></svg>", false, "<script type=text/x-quillery-inert >"},
        {"<script/src=\"a.js\"></script>", false, "<script type=text/x-quillery-inert /src="},
        {"<a href=\"javascript:go()\">x</a>", true, "href=\"x-quillery-inert:javascript:go()\""},
        {"<a xlink:href=\" JavaScript:go()\">x</a>", true, "xlink:href=\" x-quillery-inert:JavaScript:go()\""},
        {"<a href=\"java&#x09;script&colon;go()\">x</a>", false, "href=\"x-quillery-inert:java&#x09;"},
        {"<a href=\"&#106;avascript:go()\">x</a>", false, "href=\"x-quillery-inert:&#106;avascript"},
        {"<set attributeName=\"href\" to=\"javascript:go()\"/>", true, "to=\"x-quillery-inert:javascript:"},
        // Inside what only looks like a tag's value, the real tag that follows is still read.
        {"<style>a[title=\"</style><img src=x onerror=go()>\"]{}</style>", false, " data-quillery-onerror=go()"},
        {"<!-- <a title=\"x --> <img src=x onerror=go()> -->", false, " data-quillery-onerror=go()"},
        {"<p title='<script>'>x</p>", false, "title='<script type=text/x-quillery-inert >'"},
        // A tag that never closes is dropped; the tags read inside it still count.
        {"<a title=\"x <b <img src=x onerror=go()>", false, " data-quillery-onerror=go()"},
        // A frame's srcdoc is a page of the same origin: its scripts would run live.
        {"<iframe srcdoc=\"&lt;script&gt;parent.go()&lt;/script&gt;\"></iframe>", false,
         "<iframe data-quillery-srcdoc=\"&lt;script&gt;"},
        {"<iframe SrcDoc='&lt;script&gt;parent.go()&lt;/script&gt;'/>", true, "<iframe data-quillery-SrcDoc='"},
        {"<iframe title=x srcdoc=<b>b</b>></iframe>", false, " data-quillery-srcdoc=<b>b</b>>"},
    };
    for (const Case& c : cases) {
        // Labels any failure in the loop with the input that caused it.
        SCOPED_TRACE(c.text);
        const wxString neutral = DisplayCopy::NeutraliseScripts(c.text, c.asXhtml);
        // The expected fragment goes through Marked, so only a mark carrying this run's token
        // satisfies it.
        EXPECT_TRUE(neutral.Contains(Marked(c.neutralHolds))) << neutral;
        EXPECT_EQ(DisplayCopy::RestoreScripts(neutral), wxString(c.text));
    }
}

// The closing "data-quillery-kept" is appended after Marked and so carries no token; it must come
// through untouched while every token-bearing mark, even one escaped inside a title value, is
// removed.
TEST(DisplayCopyTest, MarksComeOutOfWhatTheEngineWritesWhereverTheyLanded)
{
    // The engine quotes every value and lower-cases HTML names; marks that
    // fell into a value or a comment come back as they were written.
    EXPECT_EQ(DisplayCopy::RestoreScripts(Marked(
                  "<script type=\"text/x-quillery-inert\" data-quillery-type=\"text/javascript\">go()</script>"
                  "<img data-quillery-onerror=\"go()\"><a href=\"x-quillery-inert:javascript:go()\">x</a>"
                  "<p title=\"&lt;script type=text/x-quillery-inert &gt;\">x</p>"
                  "<!-- <img data-quillery-ONERROR=go()> -->") + "<p>data-quillery-kept</p>"),
              "<script type=\"text/javascript\">go()</script>"
              "<img onerror=\"go()\"><a href=\"javascript:go()\">x</a>"
              "<p title=\"&lt;script&gt;\">x</p>"
              "<!-- <img ONERROR=go()> --><p>data-quillery-kept</p>");
}

// Marks without the token, including one whose slot holds a token-shaped string, are foreign text:
// restoring must not treat them as marks.
TEST(DisplayCopyTest, LookAlikesOfTheMarksWithoutThisRunsTokenStayAsTheyStand)
{
    // Pasted markup in the old or another run's forms, and text a user typed:
    // storing must neither make them live nor cut them.
    const char* const texts[] = {
        "<p>x <a href=\"x-quillery-inert:javascript:void(0)\">u</a> <span data-quillery-onclick=\"alert(1)\">h</span></p>",
        "<script type=\"text/x-quillery-inert\" data-quillery-type=\"text/javascript\">go()</script>",
        "<p>typed x-quillery-inert: and data-quillery-onload as text</p>",
        "<a href=\"x-quillery-0123456789abcdef0123456789abcdef-inert:javascript:go()\">x</a>",
    };
    for (const char* text : texts) {
        // Restoring alone must leave them as they are.
        EXPECT_EQ(DisplayCopy::RestoreScripts(text), wxString(text));
        // Neutralising and then restoring must also give them back unchanged, so the inert forms
        // already in the text are not confused with new marks.
        EXPECT_EQ(DisplayCopy::RestoreScripts(DisplayCopy::NeutraliseScripts(text, false)), wxString(text));
    }
}

// Only non-void elements are split into a start and end tag: br and img stay self-closed, while a,
// div and span (even with a blank before "/>") get an end tag.
TEST(DisplayCopyTest, OnlyNonVoidSelfClosedElementsAreExpanded)
{
    EXPECT_EQ(DisplayCopy::ExpandSelfClosedElements("<a id=\"x\"/><div/><br/><img src=\"a.png\" />"),
              "<a id=\"x\"></a><div></div><br/><img src=\"a.png\" />");
    // A ">" inside a value does not end the tag; comments and raw text hold no tags.
    EXPECT_EQ(DisplayCopy::ExpandSelfClosedElements(
                  "<a title=\"a>b\" id=\"x\"/><!-- <b/> --><style>p{}/* <i/> */</style><span />"),
              "<a title=\"a>b\" id=\"x\"></a><!-- <b/> --><style>p{}/* <i/> */</style><span></span>");
}

// To count as XHTML, a document needs the XHTML namespace on html, must be well-formed and must
// carry no declarations in its document type.
TEST(DisplayCopyTest, OnlyWellFormedXhtmlIsShownAsXhtml)
{
    EXPECT_TRUE(DisplayCopy::IsXhtmlDocument(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>"));
    EXPECT_FALSE(DisplayCopy::IsXhtmlDocument("<html><body/></html>"));
    EXPECT_FALSE(DisplayCopy::IsXhtmlDocument(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p></body></html>"));
    // Declarations left in the document type would carry markup past the copy.
    EXPECT_FALSE(DisplayCopy::IsXhtmlDocument(
        "<!DOCTYPE html [<!ENTITY e 'x'>]><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>&e;</body></html>"));
    // The display and preview copies are hidden files, named with a leading dot, and the two names
    // differ for the same chapter, so both can exist side by side.
    EXPECT_TRUE(DisplayCopy::DisplayFilename("Section0001.xhtml", false).StartsWith("."));
    EXPECT_TRUE(DisplayCopy::PreviewFilename("Section0001.xhtml", true).StartsWith("."));
    EXPECT_NE(DisplayCopy::PreviewFilename("Section0001.xhtml", true),
              DisplayCopy::DisplayFilename("Section0001.xhtml", true));
}

// MakeDisplayText expands the entity, so its markup lands in the body and its handler is renamed
// there like any other, and no ENTITY declaration is left in what is shown.
TEST(DisplayCopyTest, MarkupInTheChaptersOwnEntitiesIsNeutralisedToo)
{
    const wxString chapter = "<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ENTITY e \"<b onclick='go()'>x</b>\">]>\n"
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                             "<body><p>&e;</p></body></html>";
    ASSERT_TRUE(DisplayCopy::IsXhtmlDocument(chapter));
    const wxString shown = DisplayCopy::MakeDisplayText(chapter, true);
    EXPECT_TRUE(shown.Contains(Marked("<p><b data-quillery-onclick='go()'>x</b></p>"))) << shown;
    EXPECT_FALSE(shown.Contains("ENTITY")) << shown;
}
