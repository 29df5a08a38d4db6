/*
 * Tests for MarkupBounds, which scans markup once and reports the first bound it breaks: nesting
 * depth, the length of a text between two tags, or a text's length times its pieces. CheckUtf8
 * reads UTF-8 bytes and Check reads characters; each takes a dialect, a depth bound and optional
 * text bounds. Most cases run through both and expect the same line. The returned Breach gives
 * kind, line, deepest and breaks, phrases itself through Describe, and tests false when nothing is
 * breached. CheckForToolkitReader applies the reader's own bound to a whole text.
 */
#include <gtest/gtest.h>

#include "Xml/MarkupBounds.h"

using Dialect = MarkupBounds::Dialect;
using Kind = MarkupBounds::Breach::Kind;

namespace {

// Builds count copies of piece; reserving first keeps the large inputs of 100000 and 300000
// repeats from reallocating as they grow.
std::string Repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t index = 0; index < count; ++index) {
        text += piece;
    }
    return text;
}

} // namespace

TEST(MarkupBounds, NestingIsMeasuredAsTheParsersWouldBuildTheTree)
{
    struct Case
    {
        const char* label;
        std::string text;
        Dialect dialect;
        size_t expectedLine; // 0: within the bound of 3
    };
    const Case cases[] = {
        {"three levels", "<a><b><c/></b></a>", Dialect::Xml, 0},
        {"four levels", "<a>\n<b>\n<c>\n<d>", Dialect::Xml, 4},
        {"siblings do not nest", Repeated("<p>x</p>\n", 50), Dialect::Xml, 0},
        {"self-closed elements open nothing", "<a><b><c><d/><d /><d x='/'/></c></b></a>", Dialect::Xml, 0},
        {"an HTML end tag closes the open one of its name", "<a><b><c></b><b><c></b></a>", Dialect::Html, 0},
        {"an XML end tag closes only the element it ends", "<a><b><c></b>\n<b>", Dialect::Xml, 2},
        {"an end tag of no open element closes nothing", "<a></x><a></x><a></x>\n<a></x>", Dialect::Xml, 2},
        {"XML names keep their case", "<a><b></B><c>\n<d>", Dialect::Xml, 2},
        {"markup inside comments, CDATA, instructions and quotes is text",
         "<a><!-- <b><c><d> --><![CDATA[<b><c><d>]]><?pi <b><c><d>?><b x=\"<c><d>\"><c/></b></a>", Dialect::Xml, 0},
        {"a < that starts no tag is text", "<a>1 < 2 << 3 <= 4</a>", Dialect::Xml, 0},
        {"elements an entity expands into count", "<!DOCTYPE a [<!ENTITY e \"<x><y>z</y></x>\">]>\n<a><b>&e;</b></a>",
         Dialect::Xml, 2},
        {"an entity without elements adds nothing", "<!DOCTYPE a [<!ENTITY e \"z\">]><a><b><c>&e;</c></b></a>",
         Dialect::Xml, 0},
        {"HTML void elements open nothing", "<div><p>" + Repeated("<br><img src=x><hr>", 20) + "</p></div>",
         Dialect::Html, 0},
        {"HTML names ignore case", "<DIV><div><Div></div></DIV></dIv>\n<div><div>", Dialect::Html, 0},
        {"paragraphs and list items without end tags are siblings",
         Repeated("<p>text\n", 20) + Repeated("<ul><li>a<li>b</ul>", 20) + Repeated("<tr><td>a<td>b", 20),
         Dialect::Html, 0},
        {"a list item inside a nested list stays open", "<ul><li>\n<ul><li>", Dialect::Html, 2},
        {"script and style hold text", "<div><script>if (a<b && c<d) x = '<e>';</script><style>a<b{}</style></div>",
         Dialect::Html, 0},
        {"the same text as XML counts every start tag", Repeated("<p>text\n", 5), Dialect::Xml, 4},
    };
    for (const Case& c : cases) {
        // Bound 3 on depth, no text bounds: only TooDeep or None can come back.
        const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(c.text, c.dialect, 3);
        EXPECT_EQ(c.expectedLine, breach.line) << c.label;
        EXPECT_EQ(c.expectedLine == 0 ? Kind::None : Kind::TooDeep, breach.kind) << c.label;
        // The text as characters gives the same answer as its bytes.
        EXPECT_EQ(c.expectedLine, MarkupBounds::Check(wxString::FromUTF8(c.text), c.dialect, 3).line) << c.label;
    }
}

TEST(MarkupBounds, ADeepTextIsFoundInOnePassWhereverItStops)
{
    // Deep enough to end a walk of one call per level; the scan stops at the bound.
    const std::string deep = "<?xml version=\"1.0\"?>\n<ncx>\n" + Repeated("<navPoint>", 100000);
    const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(deep, Dialect::Xml);
    EXPECT_EQ(Kind::TooDeep, breach.kind);
    EXPECT_EQ(3u, breach.line);
    EXPECT_EQ("line 3: the elements are nested more than 1000 levels deep", breach.Describe());
    // A thousand levels are allowed.
    const std::string allowed = Repeated("<div>", MarkupBounds::MaxDepth) + Repeated("</div>", MarkupBounds::MaxDepth);
    EXPECT_FALSE(MarkupBounds::CheckUtf8(allowed, Dialect::Html));
    // Many end tags that close nothing, below a deep stack, still end quickly.
    const std::string stray = Repeated("<a>", 999) + Repeated("</b>", 200000) + "<a>";
    EXPECT_EQ(Kind::None, MarkupBounds::CheckUtf8(stray, Dialect::Xml).kind);
}

TEST(MarkupBounds, ALongTextIsFoundOnlyWhenAskedFor)
{
    const std::string longText = "<package>\n<metadata>\n<title>" + Repeated("word\n", 30) + "</title></metadata>";
    const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(longText, Dialect::Xml, 1000, 100);
    EXPECT_EQ(Kind::TextTooLong, breach.kind);
    EXPECT_EQ(3u, breach.line);
    EXPECT_EQ("line 3: a text between two tags is longer than 100 characters", breach.Describe());
    // Without a text length bound the same input breaches nothing.
    EXPECT_FALSE(MarkupBounds::CheckUtf8(longText, Dialect::Xml));
    // Long stretches inside tags and comments are not texts; a long CDATA section is.
    const std::string attribute = "<a title=\"" + Repeated("x", 500) + "\"><!--" + Repeated("y", 500) + "--></a>";
    EXPECT_FALSE(MarkupBounds::CheckUtf8(attribute, Dialect::Xml, 1000, 100));
    EXPECT_EQ(Kind::TextTooLong,
              MarkupBounds::CheckUtf8("<a><![CDATA[" + Repeated("z", 500) + "]]></a>", Dialect::Xml, 1000, 100).kind);
    // A text given as characters is measured in characters, one given as UTF-8 in bytes.
    const std::string accents = "<a>" + Repeated("\xC3\xA9", 60) + "</a>";
    EXPECT_FALSE(MarkupBounds::Check(wxString::FromUTF8(accents), Dialect::Xml, 1000, 100));
    EXPECT_EQ(Kind::TextTooLong, MarkupBounds::CheckUtf8(accents, Dialect::Xml, 1000, 100).kind);
}

// Tidy and the parsers read on past markup that never ends, end most "<!"
// and "<?" at the first ">", and hide end tags inside constructs of their
// own: the scan must count at least the depth they build.
TEST(MarkupBounds, MarkupTheParsersReadOtherwiseCannotHideTheNesting)
{
    struct Case
    {
        const char* label;
        std::string text;
        Dialect dialect;
    };
    // Five nested blockquotes on lines of their own. With bound 4 they breach it whatever way the
    // unfinished construct before them is read.
    const std::string nest = Repeated("<blockquote class=\"q\">\n", 5);
    const Case cases[] = {
        {"a declaration with a bracket", "<html><body><!x[>" + nest, Dialect::Html},
        {"a declaration with a quote", "<html><body><!x don't>" + nest, Dialect::Html},
        {"the same in XML", "<a><!x[>" + nest, Dialect::Xml},
        {"a comment never closed", "<body><!-- " + nest, Dialect::Html},
        {"an instruction never closed", "<a><? x" + nest, Dialect::Xml},
        {"an HTML instruction ends at its first >", "<body><?x>" + nest + "?>", Dialect::Html},
        {"a quote never closed", "<body><p title=\"x>" + Repeated("<div>", 5), Dialect::Html},
        {"a quote that starts no value", "<body><p \"x>" + nest + "\">", Dialect::Html},
        {"a quote inside an unquoted value", "<a b=x\"y>" + nest + "\">", Dialect::Xml},
        {"a < inside a tag starts the next", Repeated("<p a=x<blockquote>", 5), Dialect::Html},
        {"</ and a space is text", Repeated("</ <blockquote>", 5), Dialect::Html},
        {"an end tag never closed", "<body></x" + Repeated("<div>", 5), Dialect::Html},
        {"a script never closed", "<body><script>" + nest, Dialect::Html},
        {"a style sheet ended by another end tag", "<body><style></x>" + nest + "</style>", Dialect::Html},
        {"end tags inside a quoted value", Repeated("<div><p title=\"</div>\">", 5), Dialect::Html},
        {"end tags inside a server block", Repeated("<div><% </div> %>", 5), Dialect::Html},
        {"end tags inside a PHP instruction", Repeated("<div><?php > </div> ?>", 5), Dialect::Html},
        {"end tags inside a section", Repeated("<div><![x[ > </div> ]]>", 5), Dialect::Html},
        {"end tags inside a style sheet", Repeated("<div><style>x{} <!-- > </div> --> </style>", 5), Dialect::Html},
        {"an XML end tag of an outer element", Repeated("<a><b></a>", 3), Dialect::Xml},
    };
    for (const Case& c : cases) {
        // Every case must breach in both readings; a reading that swallowed the nest or closed it
        // early would give None.
        EXPECT_EQ(Kind::TooDeep, MarkupBounds::CheckUtf8(c.text, c.dialect, 4).kind) << c.label;
        EXPECT_EQ(Kind::TooDeep, MarkupBounds::Check(wxString::FromUTF8(c.text), c.dialect, 4).kind) << c.label;
    }
}

TEST(MarkupBounds, TheDeepestLevelIsReported)
{
    // The first is three levels; in the second each li ends the one before, so ul and li give 2.
    // In the third, nine nested elements against bound 4 give 5, which shows the scan stops at the
    // breach.
    EXPECT_EQ(3u, MarkupBounds::CheckUtf8("<a><b><c/></b><b><c></c></b></a>", Dialect::Xml).deepest);
    EXPECT_EQ(2u, MarkupBounds::CheckUtf8(Repeated("<ul><li>a<li>b</ul>", 20), Dialect::Html).deepest);
    EXPECT_EQ(5u, MarkupBounds::CheckUtf8(Repeated("<a>", 9), Dialect::Xml, 4).deepest);
}

TEST(MarkupBounds, AnElementThatEndsItselfIsFoundWithoutAWalkOfTheStack)
{
    // Each start tag of a p, li or td looks for the open one it ends; below
    // a deep stack of other elements, or of a boundary, that must not take
    // a walk of the stack.
    const std::string spans = Repeated("<span>", 990) + Repeated("<p></p>", 300000);
    // 990 spans plus one p make the deepest 991. Each later p has no open p to end and closes
    // right away.
    const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(spans, Dialect::Html);
    EXPECT_EQ(Kind::None, breach.kind);
    EXPECT_EQ(991u, breach.deepest);
    // p, div and 990 spans are 992 levels, and the first new p makes 993. Each later p ends the
    // one before it, so the depth stays there, below 1000.
    const std::string bounded = "<p><div>" + Repeated("<span>", 990) + Repeated("<p>", 300000);
    EXPECT_EQ(Kind::None, MarkupBounds::CheckUtf8(bounded, Dialect::Html).kind);
    // So do many constructs that never end: the search for their ends is not repeated.
    const std::string unclosed = "<a>" + Repeated("<!-- <? <![CDATA[ <b c=\"", 100000);
    EXPECT_EQ(Kind::TooDeep, MarkupBounds::CheckUtf8(unclosed, Dialect::Xml).kind);
}

TEST(MarkupBounds, ATextCutIntoManyPiecesIsFoundOnlyWhenAskedFor)
{
    // Bound 100: a text of length L with B references and line breaks costs L * (B + 1).
    struct Case
    {
        const char* label;
        std::string text;
        size_t expectedLine; // 0: within the bound
        size_t breaks;
    };
    const Case cases[] = {
        {"references cut a text", "<a>\n<b>" + Repeated("x&amp;", 5) + "</b></a>", 2, 5},
        {"line breaks cut a text", "<a><b>" + Repeated("xy\n", 8) + "</b></a>", 1, 8},
        {"a CR LF pair is one break", "<a><b>" + Repeated("xyz\r\n", 4) + "</b></a>", 0, 0},
        {"a lone CR is a break", "<a><b>" + Repeated("xyz\r", 5) + "</b></a>", 1, 5},
        {"a long text without breaks costs its length", "<a>" + Repeated("x", 100) + "</a>", 0, 0},
        {"a CDATA section is cut by line breaks only",
         "<a>\n<![CDATA[" + Repeated("&x", 10) + "]]>\n<![CDATA[" + Repeated("xyz\n", 5) + "]]></a>", 3, 5},
        {"markup ends a text: each between two tags counts alone", Repeated("<b>x&amp;y&amp;</b>", 20), 0, 0},
        {"a < that starts no tag does not end a text", "<a>" + Repeated("1 < 2&amp;", 3) + "</a>", 1, 3},
    };
    for (const Case& c : cases) {
        // Depth bound 1000, no length bound (0), and a bound of 100 on length times pieces.
        const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(c.text, Dialect::Xml, 1000, 0, 100);
        EXPECT_EQ(c.expectedLine, breach.line) << c.label;
        EXPECT_EQ(c.expectedLine == 0 ? Kind::None : Kind::TextTooBroken, breach.kind) << c.label;
        EXPECT_EQ(c.breaks, breach.breaks) << c.label;
        EXPECT_EQ(c.expectedLine, MarkupBounds::Check(wxString::FromUTF8(c.text), Dialect::Xml, 1000, 0, 100).line)
            << c.label;
        // Without a broken-text bound no case breaches.
        EXPECT_FALSE(MarkupBounds::CheckUtf8(c.text, Dialect::Xml)) << c.label;
    }

    // The reader's own bound: 900 KB cut by a reference every 11 characters
    // would take it minutes; the same length in one piece is read.
    const std::string broken = "<package>\n<metadata>\n<description>" + Repeated("word &amp; ", 81819) +
        "</description></metadata></package>";
    const MarkupBounds::Breach breach = MarkupBounds::CheckForToolkitReader(wxString::FromUTF8(broken));
    EXPECT_EQ(Kind::TextTooBroken, breach.kind);
    EXPECT_EQ("line 3: a text between two tags of 900009 characters holds 81819 references and line breaks, more "
              "than can be read in reasonable time",
              breach.Describe());
    // The same length without references is one piece, and the reader's bound allows it.
    const std::string whole =
        "<package>\n<description>" + Repeated("words word ", 81819) + "</description></package>";
    EXPECT_FALSE(MarkupBounds::CheckForToolkitReader(wxString::FromUTF8(whole)));
}
