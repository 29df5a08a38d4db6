// Markup that Tidy alone rearranges, through the cleaner: SVG and MathML
// written with a prefix, a picture whose source has an end tag, an object
// standing in the body with block fallback. Each comes out with every
// element, attribute and text where the chapter had it.
#include <string>

#include <gtest/gtest.h>

#include "Xml/HtmlCleaner.h"
#include "support/MarkupOutline.h"

namespace {

/// A chapter binding the prefixes that XML workflows use for MathML and SVG,
/// and any others given, on its root.
std::string PrefixedChapter(const std::string& body, const std::string& rootBindings = std::string())
{
    // Wraps a body in a full XHTML chapter whose root binds mml and m to MathML, svg to SVG, and
    // xlink; the rows' bodies rely on these bindings being in scope. rootBindings is pasted inside
    // the root's start tag right after the xlink declaration, so it must begin with a blank, as "
    // xmlns:u=..." does in the rows.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:mml=\"http://www.w3.org/1998/Math/MathML\" "
           "xmlns:m=\"http://www.w3.org/1998/Math/MathML\" xmlns:svg=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\"" + rootBindings + ">\n"
           "<head>\n<title>t</title>\n</head>\n<body>\n" +
        body + "\n</body>\n</html>\n";
}

// Runs the cleaner on a UTF-8 string and returns its result as UTF-8, so the tests compare plain
// std::string values.
std::string Cleaned(const std::string& chapter)
{
    return HtmlCleaner::Clean(wxString::FromUTF8(chapter)).utf8_string();
}

struct KeptCase
{
    const char* what;
    // Markup placed between the chapter's body tags; it may use the root's prefixes without
    // declaring them.
    std::string body;
    std::string outline; ///< what the body must hold, written as MarkupOutline writes it
    std::string rootBindings = std::string(); ///< declarations the root makes beside the usual ones
};

// The outlines name elements by namespace, not by the prefix the body used: math: for MathML
// whether it was written mml:, m: or k:, svg: for SVG, no prefix for XHTML, and {uri}name for
// anything else. In these rows attributes are listed in name order rather than the order written,
// and text is trimmed at its ends. The rows that rebind one prefix check that each tag follows the
// nearest declaration around it, not the root's.
const KeptCase KeptCases[] = {
    {"MathML under a prefix bound on the root",
     "<p>Then <mml:math><mml:mi>x</mml:mi><mml:mo>=</mml:mo><mml:mfrac><mml:mn>1</mml:mn><mml:mn>2</mml:mn>"
     "</mml:mfrac></mml:math> holds.</p>",
     "body(p(\"Then\" math:math(math:mi(\"x\") math:mo(\"=\") math:mfrac(math:mn(\"1\") math:mn(\"2\")))"
     " \"holds.\"))"},
    {"MathML under another prefix, with mixed-case attribute names",
     "<p><m:math display=\"block\"><m:semantics><m:msup><m:mi>e</m:mi><m:mi mathvariant=\"italic\">x</m:mi>"
     "</m:msup><m:annotation-xml encoding=\"MathML-Content\" definitionURL=\"http://example.com/e\">"
     "<m:ci>e</m:ci></m:annotation-xml></m:semantics></m:math></p>",
     "body(p(math:math @display=block(math:semantics(math:msup(math:mi(\"e\") math:mi @mathvariant=italic(\"x\"))"
     " math:annotation-xml @definitionURL=http://example.com/e @encoding=MathML-Content(math:ci(\"e\"))))))"},
    {"SVG under a prefix, a self-closed child and a sentence after it",
     "<p>Look <svg:svg width=\"10\" height=\"10\" viewBox=\"0 0 10 10\"><svg:rect width=\"5\" height=\"5\"/>"
     "</svg:svg> and the sentence after.</p>",
     "body(p(\"Look\" svg:svg @height=10 @viewBox=0 0 10 10 @width=10(svg:rect @height=5 @width=5)"
     " \"and the sentence after.\"))"},
    {"an SVG switch under a prefix, XHTML in its foreignObject and a text fallback",
     "<div><svg:svg width=\"10\" height=\"10\"><svg:switch><svg:foreignObject width=\"5\" height=\"5\">"
     "<p>In <b>XHTML</b>.</p></svg:foreignObject><svg:text x=\"1\" y=\"2\">fallback</svg:text></svg:switch>"
     "<svg:image width=\"1\" height=\"1\" xlink:href=\"a.png\"/></svg:svg></div><p>after</p>",
     "body(div(svg:svg @height=10 @width=10(svg:switch(svg:foreignObject @height=5 @width=5(p(\"In\" b(\"XHTML\")"
     " \".\")) svg:text @x=1 @y=2(\"fallback\")) svg:image @height=1 @width=1 @xlink:href=a.png)) p(\"after\"))"},
    {"XHTML under a prefix bound on its own element, with its class",
     "<h:p xmlns:h=\"http://www.w3.org/1999/xhtml\" class=\"x\">Prefixed <h:em>XHTML</h:em>.</h:p>",
     "body(p @class=x(\"Prefixed\" em(\"XHTML\") \".\"))"},
    {"a script under the XHTML prefix",
     "<p>a</p><h:script xmlns:h=\"http://www.w3.org/1999/xhtml\" type=\"text/javascript\">//<![CDATA[\n"
     "var a = 1 < 2;\n//]]></h:script><p>b</p>",
     "body(p(\"a\") script @type=text/javascript(\"//\" \"var a = 1 < 2; //\") p(\"b\"))"},
    {"XHTML under a prefix inside a foreignObject",
     "<div xmlns:h=\"http://www.w3.org/1999/xhtml\"><svg:svg width=\"10\" height=\"10\">"
     "<svg:foreignObject width=\"5\" height=\"5\"><h:p class=\"y\">In <h:b>XHTML</h:b>.</h:p>"
     "</svg:foreignObject></svg:svg></div>",
     "body(div(svg:svg @height=10 @width=10(svg:foreignObject @height=5 @width=5(p @class=y(\"In\" b(\"XHTML\")"
     " \".\")))))"},
    {"one prefix bound to MathML in one place and to another namespace in the next",
     "<p><k:math xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><k:mi>x</k:mi></k:math> is "
     "<k:unit xmlns:k=\"urn:example:units\" k:system=\"si\">3 m</k:unit> long.</p>",
     "body(p(math:math(math:mi(\"x\")) \"is\" {urn:example:units}unit @{urn:example:units}system=si(\"3 m\")"
     " \"long.\"))"},
    {"a prefix bound to MathML on the root and to another namespace inside",
     "<p>The beam is <m:unit xmlns:m=\"urn:example:units\" m:system=\"si\">3 m</m:unit> long, and "
     "<m:math><m:mi>x</m:mi></m:math> holds.</p>",
     "body(p(\"The beam is\" {urn:example:units}unit @{urn:example:units}system=si(\"3 m\") \"long, and\""
     " math:math(math:mi(\"x\")) \"holds.\"))"},
    {"a prefix bound to another namespace on the root and to MathML inside",
     "<p>It is <u:unit u:system=\"si\">3 m</u:unit> long.</p><div xmlns:u=\"http://www.w3.org/1998/Math/MathML\">"
     "<p>So <u:math><u:mi>x</u:mi></u:math> holds.</p></div><p>Then <u:unit>4 m</u:unit>.</p>",
     "body(p(\"It is\" {urn:example:units}unit @{urn:example:units}system=si(\"3 m\") \"long.\")"
     " div(p(\"So\" math:math(math:mi(\"x\")) \"holds.\")) p(\"Then\" {urn:example:units}unit(\"4 m\") \".\"))",
     " xmlns:u=\"urn:example:units\""},
    {"a binding that ends with its element, the root's meaning the prefix again after it",
     "<p><span xmlns:m=\"urn:example:units\"><m:unit>3 m</m:unit></span> and <m:unit xmlns:m=\"urn:example:units\" "
     "m:of=\"y\"/> for <m:math><m:mi>y</m:mi></m:math>.</p>",
     "body(p(span({urn:example:units}unit(\"3 m\")) \"and\" {urn:example:units}unit @{urn:example:units}of=y"
     " \"for\" math:math(math:mi(\"y\")) \".\"))"},
    {"a picture whose sources are closed by end tags",
     "<p>A <picture><source srcset=\"a.png 2x, b.png 1x\" media=\"(min-width: 40em)\"></source>"
     "<source srcset=\"c.png\"></source><img src=\"d.png\" alt=\"d\"/></picture> inline.</p>",
     "body(p(\"A\" picture(source @media=(min-width: 40em) @srcset=a.png 2x, b.png 1x source @srcset=c.png"
     " img @alt=d @src=d.png) \"inline.\"))"},
    {"an object in the body whose fallback is a paragraph",
     "<object data=\"a.svg\" type=\"image/svg+xml\"><param name=\"n\" value=\"v\"/><p>Fallback "
     "<img src=\"d.png\" alt=\"d\"/></p></object><p>after</p>",
     "body(object @data=a.svg @type=image/svg+xml(param @name=n @value=v p(\"Fallback\" img @alt=d @src=d.png))"
     " p(\"after\"))"},
};

} // namespace

// Each row is checked three ways. The uncleaned chapter must already match its outline, so a wrong
// row fails on its own. The cleaned chapter must match it too. Cleaning the cleaned chapter again
// must give the same text byte for byte.
TEST(HtmlCleanerKeptMarkupTest, EveryElementAttributeAndTextStaysInPlaceAndCleaningAgainChangesNothing)
{
    for (const KeptCase& c : KeptCases) {
        SCOPED_TRACE(c.what);
        // Rows without rootBindings get an empty string, which leaves the root with only the usual
        // declarations.
        const std::string chapter = PrefixedChapter(c.body, c.rootBindings);
        // A row whose own source does not match its outline stops the whole test here, before the
        // cleaner's output is compared at all.
        ASSERT_EQ(MarkupOutline::OfBody(chapter), c.outline) << "the row's own source";
        const std::string cleaned = Cleaned(chapter);
        EXPECT_EQ(MarkupOutline::OfBody(cleaned), c.outline) << cleaned;
        EXPECT_EQ(Cleaned(cleaned), cleaned);
    }
}

// The prefixes come off only where that makes the same element: names of
// other namespaces, and text that merely spells a prefixed tag, stay. Each
// prefix means what the nearest declaration around its tag binds it to.
TEST(HtmlCleanerKeptMarkupTest, PrefixesComeOffSvgMathMlAndXhtmlTagsOnly)
{
    // FixForeignPrefixes works on raw UTF-8 text with no chapter around it, so each expected
    // string is the exact output. The outermost element that loses its prefix gains an xmlns for
    // its namespace. An inner one gains an xmlns only where the namespace changes, as the p inside
    // foreignObject does, and prefixed XHTML gets none. An svg prefix that no declaration binds is
    // taken as SVG, while an undeclared k stays as written.
    const struct
    {
        const char* what;
        std::string text;
        std::string fixed;
    } cases[] = {
        {"start and end tags, the outer element in its namespace",
         "<p xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><k:math><k:mi>x</k:mi></k:math></p>",
         "<p xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><math xmlns=\"http://www.w3.org/1998/Math/MathML\">"
         "<mi>x</mi></math></p>"},
        {"XHTML inside a foreignObject keeps its namespace",
         "<svg:svg><svg:foreignObject><p>a<br/>b</p></svg:foreignObject></svg:svg>",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><foreignObject><p xmlns=\"http://www.w3.org/1999/xhtml\">"
         "a<br/>b</p></foreignObject></svg>"},
        {"an outer element declaring its own namespace gets no second one",
         "<svg:svg xmlns=\"http://www.w3.org/2000/svg\"><svg:g/></svg:svg>",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>"},
        {"a prefix bound elsewhere, comments and scripts",
         "<p xmlns:x=\"urn:x\"><x:math/><!-- <svg:g/> --><script>var s = '</svg:g>';</script></p>",
         "<p xmlns:x=\"urn:x\"><x:math/><!-- <svg:g/> --><script>var s = '</svg:g>';</script></p>"},
        {"nothing prefixed", "<p>a: <b>b</b></p>", "<p>a: <b>b</b></p>"},
        {"XHTML under a prefix, inside SVG and out",
         "<h:div xmlns:h=\"http://www.w3.org/1999/xhtml\" class=\"c\"><svg:svg><svg:foreignObject>"
         "<h:p>x</h:p></svg:foreignObject></svg:svg></h:div>",
         "<div class=\"c\"><svg xmlns=\"http://www.w3.org/2000/svg\">"
         "<foreignObject><p xmlns=\"http://www.w3.org/1999/xhtml\">x</p></foreignObject></svg></div>"},
        {"a binding ends with its element; the nearest one counts",
         "<div xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><k:mi>a</k:mi><p xmlns:k=\"urn:x\"><k:mi>b</k:mi></p>"
         "<k:mi>c</k:mi></div><k:mi>d</k:mi>",
         "<div xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><mi xmlns=\"http://www.w3.org/1998/Math/MathML\">a</mi>"
         "<p xmlns:k=\"urn:x\"><k:mi>b</k:mi></p><mi xmlns=\"http://www.w3.org/1998/Math/MathML\">c</mi></div>"
         "<k:mi>d</k:mi>"},
        {"a binding made for the prefix taken off goes, unless a name still uses it",
         "<k:math xmlns:k=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><k:mi>x</k:mi></k:math>"
         "<k:math\n xmlns:k='http://www.w3.org/1998/Math/MathML'><k:mi k:a=\"1\">y</k:mi></k:math>",
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><mi>x</mi></math>"
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"\n xmlns:k='http://www.w3.org/1998/Math/MathML'>"
         "<mi k:a=\"1\">y</mi></math>"},
        {"svg bound to another namespace is that namespace's",
         "<p xmlns:svg=\"urn:x\"><svg:g/></p><svg:g/>",
         "<p xmlns:svg=\"urn:x\"><svg:g/></p><g xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"a vocabulary element whose own xmlns names another namespace",
         "<svg:g xmlns=\"urn:x\"><rect/></svg:g>",
         "<g xmlns=\"http://www.w3.org/2000/svg\"><rect xmlns=\"urn:x\"/></g>"},
        {"blanks around the colon of svg; none after the \"<\"",
         "<svg :svg><svg : rect/></svg:svg>< svg:g>",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>< svg:g>"},
        {"tags spelled in text, comments, CDATA, values and scripts stay as written",
         "<svg:svg><svg:script>var s = \"<svg:rect/>\";</svg:script><!-- <svg:g/> --><![CDATA[<svg:g>]]>"
         "<svg:text title='<svg:g>'>a &lt;svg:g> b</svg:text></svg:svg>",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>var s = \"<svg:rect/>\";</script><!-- <svg:g/> -->"
         "<![CDATA[<svg:g>]]><text title='<svg:g>'>a &lt;svg:g> b</text></svg>"},
    };
    // The row's description goes with the failure message in place of a trace; every row is
    // checked even after one fails.
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlCleaner::Utf8::FixForeignPrefixes(c.text), c.fixed) << c.what;
    }
}

// An element whose prefix no declaration around it binds is no XML, however
// the prefix is bound elsewhere in the chapter: Tidy drops it and keeps its
// text, and the chapter comes out well formed.
TEST(HtmlCleanerKeptMarkupTest, AnElementWhosePrefixIsBoundOnlyOutsideItIsDroppedWithItsTextKept)
{
    // In each body the prefixed element's only declaration is nowhere, or on an element that does
    // not contain it. The outline shows the element's text merged into the text around it: "and ",
    // "4 m" and "." come out as the one string "and 4 m.".
    const struct
    {
        const char* what;
        std::string body;
        std::string outline;
    } cases[] = {
        {"a prefix bound nowhere", "<p>Word's <o:p>paragraph</o:p> mark.</p>", "body(p(\"Word's paragraph mark.\"))"},
        {"a prefix bound on an element that ended before it",
         "<p><k:unit xmlns:k=\"urn:example:units\">3 m</k:unit> and <k:unit>4 m</k:unit>.</p>",
         "body(p({urn:example:units}unit(\"3 m\") \"and 4 m.\"))"},
        {"a prefix bound on a later element",
         "<p><k:unit>4 m</k:unit> and <span xmlns:k=\"urn:example:units\"><k:unit>3 m</k:unit></span>.</p>",
         "body(p(\"4 m and\" span({urn:example:units}unit(\"3 m\")) \".\"))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every body is wrapped in the usual chapter, so o and k are still unbound at these tags
        // even though the root binds mml, m, svg and xlink. The second check makes sure the mended
        // chapter cleans to itself.
        const std::string cleaned = Cleaned(PrefixedChapter(c.body));
        EXPECT_EQ(MarkupOutline::OfBody(cleaned), c.outline) << cleaned;
        EXPECT_EQ(Cleaned(cleaned), cleaned);
    }
}

// Only tags lose their prefix: what a script, a comment or a CDATA section
// spells comes through cleaning as the chapter had it, beside SVG whose
// prefixed tags do lose theirs.
TEST(HtmlCleanerKeptMarkupTest, PrefixedTagsSpelledInScriptsCommentsAndCdataComeThroughAsWritten)
{
    // One SVG drawing whose svg:svg start tag must lose its prefix in every case; the rows put
    // prefixed markup in scripts, comments and text beside it.
    const std::string drawing = "<svg:svg width=\"4\" height=\"4\"><svg:rect width=\"4\" height=\"4\"/></svg:svg>";
    const struct
    {
        const char* what;
        std::string body;
        std::string kept;
    } cases[] = {
        {"a script building SVG markup",
         "<p>" + drawing + "</p><script type=\"text/javascript\">//<![CDATA[\nvar s = \"<svg:rect/>\";\n//]]></script>",
         "var s = \"<svg:rect/>\";"},
        {"a script of the drawing itself",
         "<p><svg:svg width=\"4\" height=\"4\"><svg:script type=\"text/ecmascript\"><![CDATA[var g = '<svg:g>';]]>"
         "</svg:script></svg:svg></p>",
         "var g = '<svg:g>';"},
        {"a comment", "<!-- <svg:svg> was here --><p>" + drawing + "</p>", "<!-- <svg:svg> was here -->"},
        {"text that spells a tag", "<p>" + drawing + " &lt;svg:rect/&gt; is a rectangle</p>", "&lt;svg:rect/&gt; is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cleaned = Cleaned(PrefixedChapter(c.body));
        // The kept text must appear verbatim, entities such as &lt; included, while the drawing's
        // own start tag must not: finding "<svg:svg width" would mean the prefix stayed on a real
        // tag. The comment row also spells <svg:svg, but it is followed by a blank, so it does not
        // match.
        EXPECT_NE(cleaned.find(c.kept), std::string::npos) << cleaned;
        EXPECT_EQ(cleaned.find("<svg:svg width"), std::string::npos) << cleaned;
        // Cleaning again must leave the chapter unchanged, the same idempotence the first test
        // checks.
        EXPECT_EQ(Cleaned(cleaned), cleaned);
    }
}

// A picture or object written as HTML cannot be put back as written: Tidy
// mends it, and the chapter comes out well formed with all it held.
TEST(HtmlCleanerKeptMarkupTest, APictureOrObjectWrittenAsHtmlIsMendedLikeTheRestOfItsChapter)
{
    // These bodies are HTML rather than XML, with an img that has no end tag and an unquoted
    // attribute value, so here the outcome depends on Tidy's repair rather than on the markup
    // being kept as written.
    const struct
    {
        const char* what;
        std::string body;
        std::string outline;
    } cases[] = {
        {"an object whose img has no end", "<div><object data=\"a.svg\"><img src=\"b.png\" alt=\"b\"></object></div>",
         "body(div(object @data=a.svg(img @alt=b @src=b.png)))"},
        {"a picture whose source has no end and an unquoted value",
         "<p><picture><source srcset=a.png><img src=\"b.png\" alt=\"b\"/></picture></p>",
         "body(p(picture(source @srcset=a.png img @alt=b @src=b.png)))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The chapter is built as plain HTML, without PrefixedChapter or an XML declaration. Only
        // the outline is compared, and no second cleaning is checked here.
        const std::string cleaned = Cleaned("<html><head><title>t</title></head><body>" + c.body + "</body></html>");
        EXPECT_EQ(MarkupOutline::OfBody(cleaned), c.outline) << cleaned;
    }
}
