/*
 * Tests HtmlCleaner through gtest. Clean and TidyAsXml run on whole chapters and package
 * documents, and the smaller steps (non-breaking spaces, charset metas, DOCTYPE mending, SVG
 * prefixes, style and class lookups) are each called on their own. Nearly every check compares the
 * UTF-8 bytes of the result against substrings or regex matches, so expectations must match the
 * cleaner's exact spelling, quoting and spacing. Many tests clean their own output again and
 * expect it unchanged, which holds cleaning to being idempotent. The tests in the Clean-mode group
 * share one cached clean of SmallChapter through Cleaned(), and they only read its text.
 */
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"

namespace {

// Every comparison in the file goes through here, so escapes such as "\xC2\xA0" in expectations
// match the UTF-8 encoding of U+00A0 that wxString::utf8_str yields.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// A raw substring test on the UTF-8 bytes. A part must use the cleaner's own spelling, e.g. "<meta
// charset=\"utf-8\" />" with a space before the slash, or it is not found.
bool Has(const wxString& text, const std::string& part)
{
    return Utf8(text).find(part) != std::string::npos;
}

/// The CSS rules "tag.vgc-N {properties}" of the text, keyed by class name;
/// a class defined twice appears twice.
std::multimap<std::string, std::string> GeneratedRules(const wxString& text)
{
    // A multimap rather than a map, so a class defined twice keeps both entries and RuleOf can
    // count them.
    std::multimap<std::string, std::string> rules;
    const std::string utf8 = Utf8(text);
    // Group 1 is the class and group 2 the text between the braces. "p.vgc-1 {color: red}" gives
    // the key "vgc-1" and the value "color: red". The pattern needs a lowercase tag name and
    // exactly one space before the brace, so a rule written any other way is not collected.
    const std::regex rule(R"([a-z]+\.(vgc-\d+) \{([^}]*)\})");
    for (std::sregex_iterator it(utf8.begin(), utf8.end(), rule), end; it != end; ++it) {
        rules.emplace((*it)[1].str(), (*it)[2].str());
    }
    return rules;
}

/// The class of the element that directly holds the given text; empty when none.
std::string ClassAround(const wxString& text, const std::string& content)
{
    const std::string utf8 = Utf8(text);
    // The content is pasted into the pattern unescaped, so callers pass plain words without regex
    // metacharacters. The class attribute must be the last one before ">", with only blanks
    // between the tag and the text. For `<span class="vgc-1">red text</span>` the result is
    // "vgc-1".
    const std::regex holder("class=\"([^\"]+)\">\\s*" + content + "\\s*<");
    std::smatch match;
    // No match yields an empty string rather than a failure, so callers see the mismatch in their
    // own EXPECT_EQ.
    return std::regex_search(utf8, match, holder) ? match[1].str() : std::string();
}

/// The properties of the one rule defining the class; fails the test when
/// the class has no rule or more than one.
std::string RuleOf(const wxString& text, const std::string& className)
{
    const auto rules = GeneratedRules(text);
    // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT. A class
    // with no rule still fails twice: here, and through the empty string returned to the caller.
    EXPECT_EQ(rules.count(className), 1u) << "rules for " << className;
    const auto found = rules.find(className);
    return found == rules.end() ? std::string() : found->second;
}

// One line long enough that any break inserted by wrapping splits it. DoesNotWrapLongLines then no
// longer finds it whole in the output.
const wxString LongLine =
    "This paragraph is a single line of prose that runs on well past the seventy-odd columns "
    "at which Tidy would otherwise break it, so that wrapping would show at once.";

// Holds one of each thing the Clean-mode tests inspect: an "&nbsp;" entity, a font element to turn
// into a class, the long line, a charset meta in the head given as http-equiv, and a second
// charset meta in the body.
const wxString SmallChapter =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
    "<title>One</title></head><body>"
    "<p>Hello&nbsp;world <font color=\"red\">red text</font></p>"
    "<p>" + LongLine + "</p>"
    "<meta charset=\"utf-8\"/>"
    "</body></html>";

/// SmallChapter cleaned once, shared by the tests that look at its parts.
const wxString& Cleaned()
{
    // A function-local static is built on the first call only, with thread-safe initialisation
    // under C++11. Every test reading it sees the same text whatever order the tests run in.
    static const wxString cleaned = HtmlCleaner::Clean(SmallChapter);
    return cleaned;
}

} // namespace

// --- Clean mode ------------------------------------------------------------

// EPUB 2 readers and validators expect XHTML 1.1; a chapter of an EPUB 3
// book, written with the HTML5 DOCTYPE, is valid only with that one.
TEST(HtmlCleanerCleanTest, WritesXmlDeclarationThenXhtml11DoctypeOrKeepsHtml5One)
{
    // Both expected openings end in "\n<html", so each case checks the DOCTYPE and also that the
    // root element starts on the very next line.
    const std::string xhtml11 = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html";
    const std::string html5 = "<!DOCTYPE html>\n<html";
    const struct
    {
        const char* chapter;
        // A reference, not a copy. The loop compares its address with html5's to tell which cases
        // expect the HTML5 DOCTYPE, so every case must bind to one of the two named strings.
        const std::string& doctype; // and the root element's start after it
    } cases[] = {
        {"<html><head><title>t</title></head><body><p>none</p></body></html>", xhtml11},
        {"<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>t</title></head><body><p>strict</p></body></html>",
         xhtml11},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<!doctype HTML >\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>five</p></body></html>",
         html5},
        // A DOCTYPE written in the body is no DOCTYPE of the chapter.
        {"<html><head><title>t</title></head><body><p>&lt;!DOCTYPE html&gt;</p></body></html>", xhtml11},
        // HTML5 declares no named entity: a non-breaking space becomes a character reference...
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t"
         "</title></head><body><p>a\xC2\xA0" "b &amp; c</p></body></html>",
         html5},
        // ...and a chapter with another named entity keeps parsing under the XHTML DOCTYPE.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t"
         "</title></head><body><p>caf&eacute;</p></body></html>",
         xhtml11},
        // A declaration carrying an element's style: Tidy's clean step reads
        // it as an element's and must not be handed it.
        {"<?xml version=\"1.0\" style=\"color: red\"?>\n<html><head><title>t</title></head><body><p>styled</p>"
         "</body></html>",
         xhtml11},
    };
    for (const auto& c : cases) {
        // As the callers do: non-breaking spaces normalised first.
        const wxString text = HtmlCleaner::Clean(HtmlCleaner::NormalizeNbsp(wxString::FromUTF8(c.chapter)));
        EXPECT_TRUE(DomUtil::IsWellFormed(text)) << text;
        const std::string cleaned = Utf8(text);
        // rfind with position 0 only matches at the start. This works as a starts-with test: the
        // declaration must open the output with nothing before it, whatever the input held before
        // its own.
        EXPECT_EQ(cleaned.rfind("<?xml version=\"1.0\"", 0), 0u) << cleaned;
        const size_t doctype = cleaned.find("<!DOCTYPE");
        ASSERT_NE(doctype, std::string::npos) << cleaned;
        EXPECT_EQ(cleaned.substr(doctype, c.doctype.size()), c.doctype) << c.chapter;
        // Holds even for the Strict 1.0 input: the XHTML 1.0 identifier must be replaced, not kept
        // alongside.
        EXPECT_EQ(cleaned.find("XHTML 1.0"), std::string::npos) << cleaned;
        // Only the cases expecting the HTML5 DOCTYPE reach this check. There, the U+00A0 that
        // NormalizeNbsp first spelled "&nbsp;" must not stay spelled that way.
        if (&c.doctype == &html5) {
            EXPECT_EQ(cleaned.find("&nbsp;"), std::string::npos) << cleaned;
        }
    }
    // A chapter written without any namespace, like SmallChapter, comes out with the XHTML
    // namespace on its root element.
    EXPECT_TRUE(Has(Cleaned(), "<html xmlns=\"http://www.w3.org/1999/xhtml\">")) << Cleaned();
}

// Tidy's indented output grows with the square of the depth: 10,000 levels
// took minutes and gigabytes.
TEST(HtmlCleanerCleanTest, ATextNestedTooDeepComesBackAsItIs)
{
    // Ten thousand unclosed blockquotes. Both modes must hand the text back byte for byte, so the
    // depth has to be measured before Tidy ever sees it.
    wxString deep = "<html><head><title>t</title></head><body>";
    for (int level = 0; level < 10000; ++level) {
        deep += "<blockquote>";
    }
    deep += "deep</body></html>";
    EXPECT_EQ(deep, HtmlCleaner::Clean(deep));
    EXPECT_EQ(deep, HtmlCleaner::TidyAsXml(deep));
    // A declaration Tidy ends at its first ">" hides nothing.
    for (const char* declaration : {"<!x[>", "<!x don't>"}) {
        wxString hidden = wxString("<html><body>") + declaration;
        for (int level = 0; level < 3000; ++level) {
            hidden += "<blockquote class=\"q\">";
        }
        hidden += "deep</body></html>";
        EXPECT_EQ(hidden, HtmlCleaner::Clean(hidden)) << declaration;
    }
}

// Tidy indents every line by its depth: 990 levels around 20,000 short
// paragraphs came to 200 times the text.
TEST(HtmlCleanerCleanTest, ADeepTextIsTidiedWithoutIndentation)
{
    // 60 and 100 lie on either side of 64, the depth at which indentation is expected to stop. A
    // cutoff moved outside that span fails one of the two runs.
    for (const int levels : {60, 100}) {
        wxString text = "<html><head><title>t</title></head><body>";
        for (int level = 0; level < levels; ++level) {
            text += "<blockquote>";
        }
        for (int paragraph = 0; paragraph < 2000; ++paragraph) {
            text += "<p>x</p>";
        }
        text += "</body></html>";
        // Both modes get the same text, and every check below applies to each of them.
        for (const wxString& tidied : {HtmlCleaner::Clean(text), HtmlCleaner::TidyAsXml(text)}) {
            const std::string bytes = Utf8(tidied);
            size_t paragraphs = 0;
            // Counts every "<p>x</p>" in the output. Stepping by one is enough because the pattern
            // cannot overlap itself.
            for (size_t at = bytes.find("<p>x</p>"); at != std::string::npos; at = bytes.find("<p>x</p>", at + 1)) {
                ++paragraphs;
            }
            // The text is kept and tidied.
            EXPECT_EQ(2000u, paragraphs) << levels;
            // A run of 100 spaces before a paragraph is the sign of indentation. At 60 levels the
            // indented output must reach that run, and at 100 levels it must not appear at all.
            const bool indented = bytes.find(std::string(100, ' ') + "<p>x</p>") != std::string::npos;
            EXPECT_EQ(levels < 64, indented) << levels;
            if (levels > 64) {
                // The input is about 2000 × 8 characters of paragraphs plus 100 × 12 of
                // blockquotes, roughly 17,200 in all. Unindented output must stay under about
                // 51,600 characters.
                EXPECT_LT(tidied.length(), 3 * text.length()) << levels;
            }
        }
    }
}

TEST(HtmlCleanerCleanTest, KeepsEntitiesAsWritten)
{
    // The entity must come through with this exact spelling, not as the U+00A0 character and not
    // as "&#160;".
    EXPECT_TRUE(Has(Cleaned(), "Hello&nbsp;world")) << Cleaned();
}

TEST(HtmlCleanerCleanTest, MovesPresentationalMarkupIntoGeneratedClasses)
{
    EXPECT_FALSE(Has(Cleaned(), "<font"));
    // With no style element in the chapter, numbering starts at 1. The font's text ends up
    // directly inside an element carrying the generated class.
    EXPECT_EQ(ClassAround(Cleaned(), "red text"), "vgc-1") << Cleaned();
    // The font's color becomes the only declaration in the rule, spelled with one space after the
    // colon.
    EXPECT_EQ(RuleOf(Cleaned(), "vgc-1"), "color: red");
    EXPECT_FALSE(Has(Cleaned(), "quillerytidy")) << "a temporary class name survived";
}

TEST(HtmlCleanerCleanTest, DoesNotWrapLongLines)
{
    EXPECT_TRUE(Has(Cleaned(), Utf8(LongLine))) << Cleaned();
}

TEST(HtmlCleanerCleanTest, DropsCharsetMetaInHeadAndKeepsOneInBody)
{
    const std::string cleaned = Utf8(Cleaned());
    const size_t headEnd = cleaned.find("</head>");
    ASSERT_NE(headEnd, std::string::npos);
    // Both charset forms in the head must be gone: the http-equiv meta of SmallChapter and
    // anything else naming a charset before "</head>".
    EXPECT_EQ(cleaned.substr(0, headEnd).find("charset"), std::string::npos) << cleaned;
    // The search starts at the end of the head, so only the body's meta can match. It must come
    // back in Tidy's spelling, with " />".
    EXPECT_NE(cleaned.find("<meta charset=\"utf-8\" />", headEnd), std::string::npos) << cleaned;
}

TEST(HtmlCleanerTest, EmptyTextStaysEmptyInBothModes)
{
    // Empty input gives empty output in every entry point and mode, not an empty html skeleton.
    EXPECT_EQ(Utf8(HtmlCleaner::Clean(wxString())), "");
    EXPECT_EQ(Utf8(HtmlCleaner::TidyAsXml(wxString())), "");
    EXPECT_EQ(Utf8(HtmlCleaner::RunTidy(wxString(), HtmlCleaner::TidyMode::Clean)), "");
    EXPECT_EQ(Utf8(HtmlCleaner::RunTidy(wxString(), HtmlCleaner::TidyMode::Xml)), "");
}

TEST(HtmlCleanerTest, TidyWritesNothingToTheConsole)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Unclosed, misnested and unknown tags in Clean mode and misnested ones in XML mode. Tidy
    // reports on these, and nothing of what it reports may reach either stream.
    HtmlCleaner::Clean("<p>unclosed <b>bold <font size=7>big</p><x-unknown>?</table>");
    HtmlCleaner::TidyAsXml("<a><b></a>");
    const std::string printedOut = ::testing::internal::GetCapturedStdout();
    const std::string printedErr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printedOut, "");
    EXPECT_EQ(printedErr, "");
}

// --- Class numbering across cleans -------------------------------------------

TEST(HtmlCleanerClassesTest, SecondCleanNumbersNewClassesOnAndKeepsEarlierRules)
{
    const wxString first = HtmlCleaner::Clean(
        "<html><head><title>t</title></head><body><p><font color=\"red\">red text</font></p></body></html>");
    // The first clean of a chapter without style elements numbers from 1, as in the shared
    // chapter.
    ASSERT_EQ(ClassAround(first, "red text"), "vgc-1") << first;

    wxString edited = first;
    // The false argument replaces only the first "</body>". The ASSERT stops the test if the
    // cleaned text lost its body end tag, since the edit would then not happen.
    ASSERT_TRUE(edited.Replace("</body>",
                               "<p><font color=\"blue\">blue text</font></p><center>centred</center></body>", false));
    const wxString second = HtmlCleaner::Clean(edited);

    const std::string blue = ClassAround(second, "blue text");
    const std::string centred = ClassAround(second, "centred");
    // Compared as sets because the order in which the two new classes are numbered is free.
    // Numbering must continue past the existing vgc-1, not restart at 1.
    EXPECT_EQ((std::set<std::string>{blue, centred}), (std::set<std::string>{"vgc-2", "vgc-3"})) << second;
    EXPECT_EQ(RuleOf(second, blue), "color: blue");
    EXPECT_EQ(RuleOf(second, centred), "text-align: center");

    // The earlier class and its rule must survive the second clean untouched, with exactly one
    // rule defining vgc-1.
    EXPECT_EQ(ClassAround(second, "red text"), "vgc-1");
    EXPECT_EQ(RuleOf(second, "vgc-1"), "color: red");
}

TEST(HtmlCleanerClassesTest, FirstNewClassFollowsHighestInCssStyleElements)
{
    struct Case
    {
        const char* head;
        const char* expectedClass;
    };
    // The first new class is one above the highest number in the style elements that count. E.g.
    // vgc-2 in one element and vgc-4 in another, the second with single quotes around its type,
    // give vgc-5.
    const Case cases[] = {
        {"", "vgc-1"},
        {"<style type=\"text/css\">span.vgc-9 {color: green}</style>", "vgc-10"},
        {"<style type=\"text/css\">p.vgc-2 {x: y}</style><style type='text/css'>b.vgc-4 {x: y}</style>", "vgc-5"},
        // Only a type written exactly "text/css" counts.
        {"<style type=\"TEXT/CSS\">span.vgc-7 {color: green}</style>", "vgc-1"},
        {"<style>span.vgc-7 {color: green}</style>", "vgc-1"},
    };
    for (const Case& c : cases) {
        const wxString chapter = wxString("<html><head><title>t</title>") + c.head +
                                 "</head><body><p><font color=\"red\">new</font></p></body></html>";
        const wxString cleaned = HtmlCleaner::Clean(chapter);
        EXPECT_EQ(ClassAround(cleaned, "new"), c.expectedClass) << c.head << "\n" << cleaned;
        EXPECT_EQ(RuleOf(cleaned, c.expectedClass), "color: red") << c.head;
    }
}

TEST(HtmlCleanerClassesTest, MaxClassIndexIsTheHighestGeneratedNumber)
{
    struct Case
    {
        std::vector<const char*> texts;
        int expected;
    };
    // Only "vgc-" followed directly by digits counts, so "vgc-", "vgc-x" and "vgc1" give 0. A
    // number too large for an int is passed over, so the 5 after it wins. With no texts at all the
    // result is 0.
    const Case cases[] = {
        {{}, 0},
        {{"p.plain {color: red}"}, 0},
        {{"span.vgc-3 {a: b}\ndiv.vgc-12 {a: b}\np.vgc-7 {a: b}"}, 12},
        {{"span.vgc-3 {a: b}", "div.vgc-21 {a: b}", "vgc-4"}, 21},
        {{"vgc- vgc-x vgc1"}, 0},
        {{"vgc-99999999999999999999 vgc-5"}, 5},
    };
    for (const Case& c : cases) {
        wxArrayString texts;
        for (const char* text : c.texts) {
            texts.Add(text);
        }
        // The message shows the first text, or "(none)" for the empty case, so a failure names the
        // case.
        EXPECT_EQ(HtmlCleaner::MaxClassIndex(texts), c.expected)
            << (c.texts.empty() ? "(none)" : c.texts.front());
    }
}

// --- Style elements ------------------------------------------------------------

TEST(HtmlCleanerStylesTest, FindsElementsInDocumentOrderWithTextAndAttributes)
{
    // Covers an upper-case tag with single-quoted and unquoted values, a longer name "styles" that
    // must not match, a self-closed element, and spaces or a newline around "=", before ">" and in
    // the end tag.
    const wxString markup =
        "<head><STYLE type=\"text/css\" media='screen' title=plain>a {}</STYLE>"
        "<styles>not one</styles><style/><p>between</p>"
        "<style type = \"text/css\"\n>b {}</style >";
    const auto elements = HtmlCleaner::GetStyleElements(markup, "style");
    ASSERT_EQ(elements.size(), 3u);

    // The element's name keeps the spelling written in the markup, so "STYLE" is reported as is.
    EXPECT_EQ(elements[0].name, "STYLE");
    EXPECT_EQ(elements[0].text, "a {}");
    EXPECT_EQ(elements[0].attributes, (std::map<wxString, wxString>{
                                          {"type", "text/css"}, {"media", "screen"}, {"title", "plain"}}));

    // A self-closed style yields an element with no text and no attributes, and it still counts as
    // one of the three.
    EXPECT_EQ(elements[1].text, "");
    EXPECT_TRUE(elements[1].attributes.empty());

    EXPECT_EQ(elements[2].text, "b {}");
    EXPECT_EQ(elements[2].attributes.at("type"), "text/css");
}

TEST(HtmlCleanerStylesTest, ToleratesMarkupThatIsNotWellFormed)
{
    const auto unterminated = HtmlCleaner::GetStyleElements("<style type=\"text/css\">a {} <p>", "style");
    ASSERT_EQ(unterminated.size(), 1u);
    // With no end tag the text runs to the end of the input, markup and all.
    EXPECT_EQ(unterminated[0].text, "a {} <p>");

    // A start tag cut off before its ">" yields no element at all.
    EXPECT_TRUE(HtmlCleaner::GetStyleElements("<style type=\"text/css", "style").empty());
    EXPECT_TRUE(HtmlCleaner::GetStyleElements("no markup at all", "style").empty());
}

TEST(HtmlCleanerStylesTest, CollectsOnlyTextCssStyles)
{
    const wxString markup = "<style type=\"text/css\">one</style><style type=\"TEXT/CSS\">two</style>"
                            "<style>three</style><style type=\"text/css\">four</style>";
    // Only the first and fourth elements carry the type spelled exactly "text/css". Their texts
    // come back in document order.
    const wxArrayString texts = HtmlCleaner::CollectCssStyleTexts(markup);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "one");
    EXPECT_EQ(texts[1], "four");
}

// Only elements count: a style element spelled in a comment or a script's
// text is none, and its classes number nothing.
TEST(HtmlCleanerStylesTest, StylesSpelledInCommentsOrScriptsAreNone)
{
    // The first case puts a style only in a comment, the second only inside a script string. In
    // the third a ">" inside a quoted attribute value must not end the start tag.
    const struct
    {
        const char* markup;
        std::vector<const char*> texts;
    } cases[] = {
        {"<!-- <style type=\"text/css\">.vgc-9 {}</style> --><style type=\"text/css\">one</style>", {"one"}},
        {"<script>s = '<style type=\"text/css\">.vgc-9 {}</style>';</script>", {}},
        {"<style type=\"text/css\" title=\"a > b\">two</style>", {"two"}},
    };
    for (const auto& c : cases) {
        const wxArrayString texts = HtmlCleaner::CollectCssStyleTexts(c.markup);
        ASSERT_EQ(texts.size(), c.texts.size()) << c.markup;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], c.texts[i]) << c.markup;
        }
    }
}

// --- XML mode ------------------------------------------------------------------

TEST(HtmlCleanerXmlTest, PackageDocumentStaysXml)
{
    const wxString opf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
        "unique-identifier=\"BookId\" version=\"2.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>A &amp; B</dc:title><meta name=\"cover\" content=\"img\"/></metadata>"
        "<manifest><item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
        "<spine toc=\"ncx\"><itemref idref=\"c1\"/></spine></package>";
    // The package document goes through XML mode, which must keep it as its own XML vocabulary.
    const wxString tidied = HtmlCleaner::TidyAsXml(opf);

    EXPECT_TRUE(tidied.StartsWith("<?xml version=\"1.0\"")) << tidied;
    // The entity "&amp;" stays as written, and empty elements come out as " />".
    for (const char* kept : {"<package xmlns=\"http://www.idpf.org/2007/opf\"", "<dc:title>A &amp; B</dc:title>",
                             "<meta name=\"cover\" content=\"img\" />", "<itemref idref=\"c1\" />", "</package>"}) {
        EXPECT_TRUE(Has(tidied, kept)) << kept << "\n" << tidied;
    }
    // None of the HTML skeleton that Clean mode would add may appear.
    for (const char* added : {"<html", "<head", "<body", "<!DOCTYPE", "<title"}) {
        EXPECT_FALSE(Has(tidied, added)) << added << "\n" << tidied;
    }
}

TEST(HtmlCleanerXmlTest, TextWithoutAnyNodeComesBackUnchanged)
{
    // Texts in which Tidy's XML parser finds nothing to keep; Tidy would
    // write nothing of them (or stop the process).
    for (const char* text : {"just words", " \n ", "</p>", "<"}) {
        // For each of these, what comes back is the very text passed in, not Tidy's empty output.
        EXPECT_EQ(Utf8(HtmlCleaner::TidyAsXml(text)), text);
    }
    // A start tag that what comes before it swallows (here an unfinished
    // DOCTYPE after a stray end tag) gives Tidy no node either.
    const std::string swallowed = "\xe4\xb8\xad</style]]><=<!doctypecharsetxmlns#<script>12</script>";
    EXPECT_EQ(Utf8(HtmlCleaner::TidyAsXml(wxString::FromUTF8(swallowed))), swallowed);
}

TEST(HtmlCleanerXmlTest, TextsOpeningWithAnElementOrAfterADoctypeAreTidied)
{
    // Whether the probe parse runs or not, a text with an element is tidied.
    for (const char* text : {"<a><b></a>", "<?xml version=\"1.0\"?>\n<a><b></a>", "<!-- c --><a><b></a>",
                             "<!DOCTYPE a>\n<a><b></a>", " <?xml-stylesheet href=\"s\"?><a><b></a>"}) {
        const std::string tidied = Utf8(HtmlCleaner::TidyAsXml(text));
        EXPECT_NE(tidied.find("<b></b>"), std::string::npos) << text << "\n" << tidied;
    }
}

// --- SVG prefixes ----------------------------------------------------------------

TEST(HtmlCleanerSvgTest, StartTagsLosePrefixAndOuterSvgGetsNamespace)
{
    const wxString chapter =
        "<div><svg:svg width=\"10\"><svg:image xlink:href=\"a.png\"></svg:image><svg :g/></svg:svg></div>";
    // Only start tags are respelled: the end tags keep "svg:". The spaced "<svg :g/>" loses its
    // prefix too, the xlink prefix on the attribute stays, and only the outermost svg gets the
    // xmlns declaration.
    EXPECT_EQ(Utf8(HtmlCleaner::FixSvgPrefixes(chapter)),
              "<div><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><image xlink:href=\"a.png\">"
              "</svg:image><g/></svg:svg></div>");
}

TEST(HtmlCleanerSvgTest, CleanHandsTidyAPlainSvgElement)
{
    const wxString cleaned = HtmlCleaner::Clean(
        "<html><head><title>t</title></head><body><div><svg:svg width=\"10\" height=\"10\">"
        "<svg:image width=\"10\" height=\"10\"></svg:image></svg:svg></div></body></html>");
    EXPECT_TRUE(Has(cleaned, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">")) << cleaned;
    EXPECT_TRUE(Has(cleaned, "<image width=\"10\" height=\"10\">")) << cleaned;
    // With Clean running the same respelling first, no start tag with the prefix reaches the
    // output.
    EXPECT_FALSE(Has(cleaned, "<svg:")) << cleaned;
}

TEST(HtmlCleanerSvgTest, OnlyTheNewTagsAChapterUsesAreDeclared)
{
    const struct
    {
        const char* list;
        const char* text;
        const char* declared;
    } cases[] = {
        {"svg,rect,linearGradient,nav", "<p>plain</p>", ""},
        {"svg,rect,linearGradient,nav", "<svg><lineargradient/><RECT/></svg>", "svg,rect,linearGradient"},
        // Prefixed names count by their local part; end tags count too.
        {"svg,rect,nav", "<svg:svg><svg:rect/></svg:svg></nav>", "svg,rect,nav"},
        // Text that merely mentions a name declares nothing.
        {"svg,rect", "<p>an svg rect</p>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(HtmlCleaner::TagsUsedIn(c.list, c.text)), c.declared) << c.text;
    }
}

// --- SVG and MathML inside chapters ------------------------------------------------

namespace {

/// A chapter of the given body, written as XHTML.
wxString XhtmlChapter(const std::string& body)
{
    // Unlike the bare chapters above, this one carries the XML declaration and the XHTML
    // namespace, the form in which the foreign-content tests below hand chapters to the cleaner.
    return wxString::FromUTF8("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n"
                              "<head>\n<title>Cover</title>\n</head>\n<body>\n" +
                              body + "\n</body>\n</html>\n");
}

/// The title page that a widely used converter puts in every book it makes.
const std::string ConverterTitlePageBody =
    "<div>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
    "width=\"100%\" height=\"100%\" viewBox=\"0 0 1200 1600\" preserveAspectRatio=\"none\">\n"
    "<image width=\"1200\" height=\"1600\" xlink:href=\"cover.jpeg\"/>\n"
    "</svg>\n"
    "</div>";

/// Every script element's text in the markup, in order.
std::vector<std::string> ScriptTexts(const wxString& text)
{
    std::vector<std::string> scripts;
    const std::string utf8 = Utf8(text);
    // The lazy [\s\S]*? takes each script's text up to its own end tag, newlines included. The
    // optional "svg:" covers prefixed SVG scripts.
    const std::regex script(R"(<(?:svg:)?script[^>]*>([\s\S]*?)</(?:svg:)?script>)");
    for (std::sregex_iterator it(utf8.begin(), utf8.end(), script), end; it != end; ++it) {
        scripts.push_back((*it)[1].str());
    }
    return scripts;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Resumes after each match, so matches never overlap: "aaa" holds "aa" once.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace

TEST(HtmlCleanerForeignTest, SvgAndMathMlNamesKeepTheirCaseInBothModesAndCleaningAgainChangesNothing)
{
    const struct
    {
        const char* what;
        std::string body;
        std::vector<std::string> kept;
    } cases[] = {
        {"the converter's title page", ConverterTitlePageBody,
         {"viewBox=\"0 0 1200 1600\"", "preserveAspectRatio=\"none\"", "xlink:href=\"cover.jpeg\""}},
        {"gradients, clipping and filters",
         "<p><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><defs>"
         "<linearGradient id=\"g\" gradientTransform=\"rotate(90)\" gradientUnits=\"userSpaceOnUse\">"
         "<stop offset=\"0\" stop-color=\"#fff\"/></linearGradient>"
         "<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\"><rect width=\"1\" height=\"1\"/></clipPath>"
         "<filter id=\"f\" filterUnits=\"userSpaceOnUse\"><feGaussianBlur stdDeviation=\"2\"/></filter>"
         "</defs><text textLength=\"5\" lengthAdjust=\"spacing\">t</text></svg></p>",
         {"<linearGradient id=\"g\" gradientTransform=\"rotate(90)\" gradientUnits=\"userSpaceOnUse\">",
          "</linearGradient>", "<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\">", "</clipPath>",
          "filterUnits=\"userSpaceOnUse\"", "<feGaussianBlur stdDeviation=\"2\"", "textLength=\"5\"",
          "lengthAdjust=\"spacing\""}},
        {"prefixed SVG", "<div><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                         "<svg:linearGradient id=\"h\"/></svg:svg></div>",
         {"viewBox=\"0 0 4 4\"", "linearGradient id=\"h\""}},
        {"MathML", "<p><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mi>x</mi>"
                   "<annotation-xml encoding=\"MathML-Content\" definitionURL=\"http://example.com/x\">"
                   "<ci>x</ci></annotation-xml></semantics></math></p>",
         {"definitionURL=\"http://example.com/x\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString chapter = XhtmlChapter(c.body);
        const wxString cleaned = HtmlCleaner::Clean(chapter);
        const wxString tidied = HtmlCleaner::TidyAsXml(chapter);
        for (const std::string& name : c.kept) {
            EXPECT_TRUE(Has(cleaned, name)) << name << "\n" << cleaned;
            EXPECT_TRUE(Has(tidied, name)) << name << "\n" << tidied;
        }
        // A second pass in either mode must give back the same bytes, so the case kept on the
        // first pass stays put.
        EXPECT_EQ(Utf8(HtmlCleaner::Clean(cleaned)), Utf8(cleaned));
        EXPECT_EQ(Utf8(HtmlCleaner::TidyAsXml(tidied)), Utf8(tidied));
        EXPECT_TRUE(DomUtil::IsWellFormed(cleaned)) << cleaned;
    }
}

TEST(HtmlCleanerForeignTest, HtmlNamesOutsideAndInsideForeignObjectAreNotRespelled)
{
    // The HTML elements in an SVG foreignObject are HTML again, and an
    // attribute that only looks like an SVG one stays as Tidy writes it.
    const wxString cleaned = HtmlCleaner::Clean(XhtmlChapter(
        "<p title=\"viewbox\">a</p><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">"
        "<foreignObject width=\"1\" height=\"1\"><p xmlns=\"http://www.w3.org/1999/xhtml\" "
        "class=\"refx\">b</p></foreignObject></svg><div class=\"textpath\">c</div>"));
    // The SVG element foreignObject keeps its case. The HTML values "viewbox", "refx" and
    // "textpath" only spell SVG names in lower case, and they must not be given SVG capitals.
    EXPECT_TRUE(Has(cleaned, "<foreignObject width=\"1\" height=\"1\">")) << cleaned;
    EXPECT_TRUE(Has(cleaned, "class=\"refx\"")) << cleaned;
    EXPECT_TRUE(Has(cleaned, "<p title=\"viewbox\">")) << cleaned;
    EXPECT_TRUE(Has(cleaned, "<div class=\"textpath\">")) << cleaned;
}

TEST(HtmlCleanerForeignTest, AScriptStandsInOneCdataSectionWhateverItsNamespace)
{
    const struct
    {
        const char* what;
        std::string body;
        std::string code;
    } cases[] = {
        {"plain script in SVG",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><script type=\"text/javascript\">var a = 1;</script></svg>",
         "var a = 1;"},
        {"script in SVG already in a CDATA section",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><script type=\"text/javascript\"><![CDATA[var b = 1 < 2;]]>"
         "</script></svg>",
         "var b = 1 < 2;"},
        {"script in SVG with a commented CDATA section",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><script type=\"text/javascript\">//<![CDATA[\n"
         "var c = 1 < 2;\n//]]></script></svg>",
         "var c = 1 < 2;"},
        {"prefixed SVG script",
         "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:script type=\"text/javascript\">"
         "<![CDATA[var d = 1 < 2;]]></svg:script></svg:svg>",
         "var d = 1 < 2;"},
        {"HTML script", "<script type=\"text/javascript\">//<![CDATA[\nvar e = 1 < 2;\n//]]></script><p>x</p>",
         "var e = 1 < 2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString cleaned = HtmlCleaner::Clean(XhtmlChapter("<p>before</p>" + c.body + "<p>after</p>"));
        EXPECT_TRUE(DomUtil::IsWellFormed(cleaned)) << cleaned;
        const std::vector<std::string> scripts = ScriptTexts(cleaned);
        // Exactly one script must come out, so no case splits a script or duplicates it.
        ASSERT_EQ(scripts.size(), 1u) << cleaned;
        // One opener and one closer each: an existing CDATA section is reused, never wrapped
        // inside a second one.
        EXPECT_EQ(Occurrences(scripts[0], "<![CDATA["), 1u) << scripts[0];
        EXPECT_EQ(Occurrences(scripts[0], "]]>"), 1u) << scripts[0];
        EXPECT_TRUE(Has(scripts[0], c.code)) << scripts[0];
        // The paragraph after the script must survive, so the script's text did not swallow the
        // rest of the body.
        EXPECT_TRUE(Has(cleaned, "<p>after</p>")) << cleaned;
        EXPECT_EQ(Utf8(HtmlCleaner::Clean(cleaned)), Utf8(cleaned));
    }
}

// --- Non-breaking spaces ---------------------------------------------------------

TEST(HtmlCleanerNbspTest, WritesEachKnownSpellingAsNbspEntity)
{
    struct Case
    {
        wxString input;
        wxString expected;
    };
    // The raw character, "&#160;", and "&#x00a0;" in either letter case become "&nbsp;". The
    // shorter "&#xa0;" and "&#xA0;" are not among the spellings handled and stay as written.
    const Case cases[] = {
        {wxString::FromUTF8("a\xC2\xA0" "b"), "a&nbsp;b"},
        {"a&#160;b", "a&nbsp;b"},
        {"a&#x00a0;b", "a&nbsp;b"},
        {"a&#x00A0;b", "a&nbsp;b"},
        {"a&#xa0;b", "a&#xa0;b"},
        {"a&#xA0;b", "a&#xA0;b"},
        {"a&nbsp;b", "a&nbsp;b"},
        {wxString::FromUTF8("\xC2\xA0&#160;&#x00a0;"), "&nbsp;&nbsp;&nbsp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(HtmlCleaner::NormalizeNbsp(c.input)), Utf8(c.expected));
    }
}

TEST(HtmlCleanerNbspTest, CommentsCdataSectionsInstructionsAndTheDoctypeKeepTheirSpellings)
{
    struct Case
    {
        const char* input;
        const char* normalized;   ///< NormalizeNbsp
        const char* characterRef; ///< "&nbsp;" replaced by "&#160;" outside literals
    };
    // Spellings inside comments, CDATA sections, processing instructions and the DOCTYPE's
    // internal subset stay. Outside them, NormalizeNbsp writes "&nbsp;" and ReplaceOutsideLiterals
    // turns "&nbsp;" into "&#160;". The raw U+00A0 in the paragraph is untouched by
    // ReplaceOutsideLiterals, which only replaces the given text.
    const Case cases[] = {
        {"<!-- a&#160;b&nbsp;c -->x&#160;y", "<!-- a&#160;b&nbsp;c -->x&nbsp;y", "<!-- a&#160;b&nbsp;c -->x&#160;y"},
        {"<script><![CDATA[s = \"a&#160;b\xc2\xa0" "c&nbsp;\";]]></script>&nbsp;",
         "<script><![CDATA[s = \"a&#160;b\xc2\xa0" "c&nbsp;\";]]></script>&nbsp;",
         "<script><![CDATA[s = \"a&#160;b\xc2\xa0" "c&nbsp;\";]]></script>&#160;"},
        {"<?note a&#x00a0;&nbsp;?><p>\xc2\xa0</p>", "<?note a&#x00a0;&nbsp;?><p>&nbsp;</p>",
         "<?note a&#x00a0;&nbsp;?><p>\xc2\xa0</p>"},
        {"<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">]><p>&#160;</p>", "<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">]><p>&nbsp;</p>",
         "<!DOCTYPE html [<!ENTITY nbsp \"&#160;\">]><p>&#160;</p>"},
        // A literal that never closes runs to the end.
        {"&#160;<!-- a&#160;", "&nbsp;<!-- a&#160;", "&#160;<!-- a&#160;"},
        {"a<b&#160;<!x>&nbsp;", "a<b&nbsp;<!x>&nbsp;", "a<b&#160;<!x>&#160;"},
        // A quoted value holds no literal, whatever it spells.
        {"<p title=\"<!-- x\">&#160;&nbsp;</p>", "<p title=\"<!-- x\">&nbsp;&nbsp;</p>",
         "<p title=\"<!-- x\">&#160;&#160;</p>"},
    };
    for (const Case& c : cases) {
        const wxString input = wxString::FromUTF8(c.input);
        EXPECT_EQ(Utf8(HtmlCleaner::NormalizeNbsp(input)), c.normalized) << c.input;
        EXPECT_EQ(Utf8(HtmlCleaner::ReplaceOutsideLiterals(input, "&nbsp;", "&#160;")), c.characterRef) << c.input;
    }
}

TEST(HtmlCleanerNbspTest, AnHtml5ChapterKeepsItsDoctypeWhatEverItsCommentsSpell)
{
    // A named entity in a comment is no entity: the chapter needs no XHTML DTD.
    const wxString chapter = "<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                             "<body><!-- &copy; &nbsp; --><p>a&nbsp;b</p></body></html>";
    const wxString cleaned = HtmlCleaner::Clean(chapter);
    // The DOCTYPE stays HTML5 because the only named entities outside the comment are "&nbsp;",
    // and those can be spelled as numbers.
    EXPECT_TRUE(Has(cleaned, "<!DOCTYPE html>")) << cleaned;
    EXPECT_TRUE(Has(cleaned, "<!-- &copy; &nbsp; -->")) << cleaned;
    // Under the HTML5 DOCTYPE the body's "&nbsp;" becomes "&#160;", while the comment above keeps
    // both of its entities as written.
    EXPECT_TRUE(Has(cleaned, "a&#160;b")) << cleaned;
}

TEST(HtmlCleanerNbspTest, NormalizedSpacesSurviveCleaning)
{
    const wxString chapter = wxString::FromUTF8(
        "<html><head><title>t</title></head><body><p>1\xC2\xA0" "2&#160;3&#x00a0;4&#x00A0;5</p></body></html>");
    // Normalising first, then cleaning, as the callers do: the XHTML DOCTYPE declares "&nbsp;", so
    // all four spellings come out as that entity.
    EXPECT_TRUE(Has(HtmlCleaner::Clean(HtmlCleaner::NormalizeNbsp(chapter)), "1&nbsp;2&nbsp;3&nbsp;4&nbsp;5"));
}

// --- Charset meta elements ---------------------------------------------------------

TEST(HtmlCleanerMetaTest, RemovesCharsetMetaOnlyBeforeHeadEnd)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Both charset forms are removed inside the head. "</head >" with a blank still ends it, a
    // body charset meta stays, and a meta naming no charset stays. With no head at all nothing is
    // removed.
    const Case cases[] = {
        {"<head><meta charset=\"utf-8\" /><title>t</title></head><body>x</body>",
         "<head><title>t</title></head><body>x</body>"},
        {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head >"
         "<body><meta charset=\"utf-8\" /></body>",
         "<head></head ><body><meta charset=\"utf-8\" /></body>"},
        {"<head><meta name=\"author\" content=\"me\" /></head>", "<head><meta name=\"author\" content=\"me\" /></head>"},
        {"<body><meta charset=\"utf-8\" /></body>", "<body><meta charset=\"utf-8\" /></body>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(HtmlCleaner::RemoveMetaCharset(c.input)), c.expected);
    }
}

// --- DOCTYPE and line breaks -----------------------------------------------------

TEST(HtmlCleanerDoctypeTest, MendsPublicIdentifierAndBreaksOneLineXhtml)
{
    const wxString oneLine =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE html PUBLIC \"W3C//DTD XHTML 1.1//EN\" "
        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">"
        "<head><title>t</title></head><body></body></html>";
    // The public identifier gains its missing "-//". The declaration, the DOCTYPE and the root
    // then each start a line, the DOCTYPE's system identifier is indented by two spaces on its own
    // line, and an empty line precedes the root.
    EXPECT_EQ(Utf8(HtmlCleaner::FixDoctypeAndBreaks(oneLine)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"\n"
              "  \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
              "\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body></body></html>");
}

TEST(HtmlCleanerDoctypeTest, LeavesOtherTextsUnchanged)
{
    const char* const texts[] = {
        // The standard NCX DOCTYPE.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
        "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\"><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
        "version=\"2005-1\"></ncx>",
        // A sound XHTML DOCTYPE, even on one line.
        "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\"></html>",
        "<html><body><p>No DOCTYPE at all.</p></body></html>",
        // A damaged DOCTYPE at the very start lies outside the range that is mended.
        "<!DOCTYPE html PUBLIC \"W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html "
        "xmlns=\"http://www.w3.org/1999/xhtml\"></html>",
    };
    for (const char* text : texts) {
        // Each text comes back identical: a sound NCX or XHTML DOCTYPE, none at all, or a damaged
        // one with nothing before it.
        EXPECT_EQ(Utf8(HtmlCleaner::FixDoctypeAndBreaks(text)), text);
    }
}

TEST(HtmlCleanerDoctypeTest, MendsIdentifierWithoutDeclarationButAddsNoBreaks)
{
    const wxString text = "<!-- c --><!DOCTYPE html PUBLIC \"W3C//DTD XHTML 1.1//EN\" \"http://x\"><html ></html>";
    // A DOCTYPE after a comment is mended, unlike the damaged one at the very start above. Without
    // an XML declaration, no breaks are added.
    EXPECT_EQ(Utf8(HtmlCleaner::FixDoctypeAndBreaks(text)),
              "<!-- c --><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://x\"><html ></html>");
}

TEST(HtmlCleanerScriptTest, AScriptTidyDoesNotKnowNeverComesBackAsTheMarker)
{
    // A script in a prefixed XHTML namespace is an element Tidy drops; the
    // text set aside for it must not turn into a paragraph of marker text.
    const wxString chapter =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
        "<p>before</p><h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">var seen = 1;</h:script>"
        "<script type=\"text/javascript\">var other = 2;</script><p>after</p></body></html>";
    const std::string cleaned = Utf8(HtmlCleaner::Clean(chapter));
    // Whatever name the set-aside text went under, nothing of it may show, and the other script
    // and the paragraphs around it must remain.
    EXPECT_EQ(cleaned.find("tidyscript"), std::string::npos) << cleaned;
    EXPECT_NE(cleaned.find("var other = 2;"), std::string::npos) << cleaned;
    EXPECT_NE(cleaned.find("before"), std::string::npos) << cleaned;
    EXPECT_NE(cleaned.find("after"), std::string::npos) << cleaned;
}

// --- Image maps ---------------------------------------------------------------

TEST(HtmlCleanerMapTest, KeptMapNamesSurviveCleaningAndOthersBecomeIds)
{
    struct Case
    {
        const char* map;      ///< the markup after the image
        const char* kept;     ///< expected in the cleaned chapter when names are kept
        const char* asXhtml;  ///< expected when they are not
    };
    // With names kept, tag names are lowercased while attribute values keep their quotes, or gain
    // double quotes when unquoted. Without that mode, the name becomes an id; where an id already
    // exists, the name is dropped and that id stays.
    const Case cases[] = {
        {"<map name=\"m\"><area href=\"#a\" alt=\"a\"/></map>", "<map name=\"m\">", "<map id=\"m\">"},
        {"<map name=\"m\" id=\"m\"><area href=\"#a\" alt=\"a\"/></map>", "<map name=\"m\" id=\"m\">",
         "<map id=\"m\">"},
        {"<MAP NAME='m'><AREA HREF=\"#a\" ALT=\"a\"></MAP>", "<map name='m'>", "<map id=\"m\">"},
        {"<map id=\"k\" name = m><area href=\"#a\" alt=\"a\"/></map>", "<map id=\"k\" name=\"m\">",
         "<map id=\"k\">"},
        // A script or style that closes itself holds no text: the map after it is markup.
        {"<script src=\"a.js\" type=\"text/javascript\"/><map name=\"m\"><area href=\"#a\" alt=\"a\"/></map>",
         "<map name=\"m\">", "<map id=\"m\">"},
        {"<style title=\"/>\" type=\"text/css\" /><map name=\"m\"><area href=\"#a\" alt=\"a\"/></map>",
         "<map name=\"m\">", "<map id=\"m\">"},
    };
    for (const Case& c : cases) {
        const wxString chapter = wxString("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                                          "<body><p><img src=\"a.png\" usemap=\"#m\" alt=\"\"/></p>") +
            c.map + "<!-- <map name=\"c\"> --><script>var s = \"<map name=x>\";</script></body></html>";
        const wxString kept = HtmlCleaner::Clean(chapter, HtmlCleaner::MapNames::Kept);
        EXPECT_TRUE(Has(kept, c.kept)) << kept;
        EXPECT_TRUE(Has(kept, "<!-- <map name=\"c\"> -->")) << kept;
        EXPECT_TRUE(Has(kept, "var s = \"<map name=x>\";")) << kept;
        EXPECT_FALSE(Has(kept, "quillery")) << kept;
        // Without the MapNames argument, every case must come out in its id form.
        const wxString asXhtml = HtmlCleaner::Clean(chapter);
        EXPECT_TRUE(Has(asXhtml, c.asXhtml)) << asXhtml;
    }
}

// --- Markup Tidy does not know -------------------------------------------------

TEST(HtmlCleanerIslandsTest, ForeignElementsAndStylesInSvgComeThroughAsWrittenOnce)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<std::string> once; // each in the cleaned chapter exactly once
        std::vector<std::string> gone;
    };
    // Holds mixed-case foreign names, an attribute of its own namespace and leading blanks inside
    // x:Thing. The whole switch must come back byte for byte, once.
    const std::string svitch =
        "<epub:switch id=\"s\"><epub:case required-namespace=\"urn:x\"><x:Thing xmlns:x=\"urn:x\" Size=\"2\">"
        "  a <x:Part/> </x:Thing></epub:case><epub:default><p>b<b>c</b></p></epub:default></epub:switch>";
    const std::string style = "<style type=\"text/css\"><![CDATA[\nrect > a { fill: red; }\n]]></style>";
    const Case cases[] = {
        {"an EPUB switch, with its cases as written", svitch + "<p>after</p>", {svitch, "<p>after</p>"}, {}},
        {"an element with a namespace of its own inside a paragraph",
         "<p>a <Thing xmlns=\"urn:x\" Size=\"2\"/> b</p>", {"<Thing xmlns=\"urn:x\" Size=\"2\"/>"}, {}},
        {"a style with CDATA inside inline SVG",
         "<svg xmlns=\"http://www.w3.org/2000/svg\">" + style + "<rect width=\"1\" height=\"1\"/></svg>",
         {"<svg xmlns=\"http://www.w3.org/2000/svg\">" + style, "<![CDATA["},
         {}},
        // Not XML without its declaration: Tidy's dropping it mends the chapter.
        {"an element whose prefix nothing binds", "<p>a<o:p></o:p>b</p>", {}, {"o:p"}},
        // Only a tag binds a prefix, not what a comment spells.
        {"an element whose prefix only a comment spells a binding for",
         "<!-- xmlns:o=\"urn:o\" --><p>a<o:p></o:p>b</p>", {"<!-- xmlns:o=\"urn:o\" -->"}, {"<o:p"}},
        {"a foreign element spelled in a script's text",
         "<script type=\"text/javascript\">var s = '<epub:switch>';</script><p>c</p>",
         {"var s = '<epub:switch>';"}, {"island"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString chapter = wxString::FromUTF8(
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><head>"
            "<title>t</title></head><body>" + c.body + "</body></html>");
        const std::string cleaned = Utf8(HtmlCleaner::Clean(chapter));
        EXPECT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(cleaned))) << cleaned;
        for (const std::string& part : c.once) {
            const size_t first = cleaned.find(part);
            EXPECT_NE(first, std::string::npos) << part << "\n" << cleaned;
            // The second search starts one byte past the first match, so a part written twice,
            // e.g. the switch repeated after Tidy's copy, fails here.
            EXPECT_EQ(cleaned.find(part, first + 1), std::string::npos) << part << "\n" << cleaned;
        }
        for (const std::string& part : c.gone) {
            EXPECT_EQ(cleaned.find(part), std::string::npos) << part << "\n" << cleaned;
        }
        // Checked for every case, in addition to each case's own lists.
        EXPECT_EQ(cleaned.find("island"), std::string::npos) << cleaned;
    }
}

// A chapter held as UTF-8 is cleaned from its bytes: what comes back must be
// the cleaned text, byte for byte, for every shape the steps treat apart.
TEST(HtmlCleanerUtf8Test, CleaningTheBytesGivesTheCleanedText)
{
    wxString deep = "<html><body>";
    for (int level = 0; level < 3000; ++level) {
        deep += "<div>";
    }
    deep += "deep</body></html>";
    // Chapters covering each separately handled shape: SmallChapter, non-ASCII text up to a
    // four-byte emoji with nbsp spellings, HTML5 with a map, prefixed and plain SVG with a script
    // and MathML, a deep nest, and the empty text.
    const std::vector<wxString> chapters = {
        SmallChapter,
        wxString(L"<html><body><p>caf\u00e9 \u4e2d \U0001F600 &#160;x\u00a0y</p></body></html>"),
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><map name=\"m\"></map>"
        "<p>a&#160;b</p></body></html>",
        "<html><body><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:rect width=\"1\"/></svg:svg>"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>if (a < b) go();</script></svg>"
        "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math></body></html>",
        deep,
        "",
    };
    for (const wxString& chapter : chapters) {
        for (const HtmlCleaner::MapNames names : {HtmlCleaner::MapNames::ToId, HtmlCleaner::MapNames::Kept}) {
            std::string cleaned;
            // The byte entry point returns success and fills its out-parameter, here with nullptr
            // in the third slot. It must succeed for every chapter, the empty one included.
            ASSERT_TRUE(HtmlCleaner::Utf8::Clean(Utf8(chapter), names, nullptr, cleaned)) << chapter;
            EXPECT_EQ(Utf8(HtmlCleaner::Clean(chapter, names)), cleaned) << chapter;
        }
        std::string respelled = Utf8(chapter);
        // The result string starts as a copy of the input before the call writes into it. The
        // bytes it holds afterwards must equal the wxString version's.
        HtmlCleaner::Utf8::NormalizeNbsp(Utf8(chapter), respelled);
        EXPECT_EQ(Utf8(HtmlCleaner::NormalizeNbsp(chapter)), respelled) << chapter;
    }
}
