// The cleaner's text steps work on UTF-8 bytes with hand-written scanners;
// these tables hold them to the regular expressions and readings that
// define them, on inputs where a scanner could go astray: case, blanks of
// every kind, characters beyond ASCII around the patterns, unfinished markup.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/regex.h>

#include "Xml/HtmlCleaner.h"
#include "Xml/XmlPatterns.h"

namespace {

// Gives the text's UTF-8 bytes as a std::string, so expectations can be written as byte literals
// and failure messages print readably.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Decodes a test literal from UTF-8, so characters beyond ASCII reach the cleaner as single
// characters and not as their separate bytes.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Reference reading of RemoveMetaCharset. Only the text before the first match of HeadEndPattern
// is searched. There, each "<meta" tag holding "charset" with at least one other character on each
// side of that word goes. The match is case-sensitive, so "<META" stays. With no head end or
// nothing removed, the input comes back unchanged. Example: "<head><meta charset=a></head><meta
// charset=b>" gives "<head></head><meta charset=b>", and "<meta charset>" stays because nothing
// follows "charset" before ">".
wxString ByRegexRemoveMetaCharset(const wxString& text)
{
    const wxRegEx headEnd(HeadEndPattern);
    if (!headEnd.Matches(text)) {
        return text;
    }
    size_t at = 0;
    size_t length = 0;
    // Only the start of the whole match is used: it splits the text, and the head end itself goes
    // back with the rest.
    headEnd.GetMatch(&at, &length);
    wxString head = text.Left(at);
    // ReplaceAll returns the number of replacements, so a count of zero or less means no meta
    // element was found and the text is returned whole.
    if (wxRegEx("<meta[^>]+charset[^>]+>").ReplaceAll(&head, wxEmptyString) <= 0) {
        return text;
    }
    return head + text.Mid(at);
}

// Reference reading of NormalizeNbsp: the four spellings are each replaced with "&nbsp;" across
// the whole text, one after another. Each pass sees the result of the one before. Spellings
// outside the list, such as "&#xa0;", and ones without their semicolon stay as they are.
wxString ByReplaceNormalizeNbsp(const wxString& text)
{
    wxString normalized = text;
    for (const wxString& spelling : {wxString(wxUniChar(0x00A0)), wxString("&#160;"), wxString("&#x00a0;"),
                                     wxString("&#x00A0;")}) {
        normalized.Replace(spelling, "&nbsp;");
    }
    return normalized;
}

// Reference reading of MaxClassIndex. It runs each match of GeneratedClassPattern left to right
// and keeps the highest number its first group captures, or 0 when there is none. A capture that
// ToLong cannot parse is skipped, and so is one above INT_MAX. For example, "vgc-2147483648 vgc-4"
// yields 4.
int ByRegexMaxClassIndex(const wxString& styleText)
{
    const wxRegEx generated(HtmlCleaner::GeneratedClassPattern);
    int highest = 0;
    wxString rest = styleText;
    while (generated.Matches(rest)) {
        size_t start = 0;
        size_t length = 0;
        generated.GetMatch(&start, &length);
        long number = 0;
        if (generated.GetMatch(rest, 1).ToLong(&number) && number > highest && number <= INT_MAX) {
            highest = static_cast<int>(number);
        }
        // The search resumes after the whole match, so each match is read once and overlapping
        // text is not rescanned.
        rest = rest.Mid(start + length);
    }
    return highest;
}

// Reference reading of CollectCssStyleTexts: the texts of the style elements GetStyleElements
// finds, in order, kept only where a type attribute equals "text/css" exactly. The comparison is
// case-sensitive, so "TEXT/CSS" does not count.
wxArrayString ByElementsCssStyleTexts(const wxString& text)
{
    wxArrayString texts;
    for (const HtmlCleaner::StyleElement& element : HtmlCleaner::GetStyleElements(text, "style")) {
        const auto type = element.attributes.find("type");
        if (type != element.attributes.end() && type->second == "text/css") {
            texts.Add(element.text);
        }
    }
    return texts;
}

} // namespace

// The "svg:" prefix comes off start tags as the two patterns take it off
// ("<\s*svg\s*:\s*svg" for the outer element, then "<\s*svg\s*:"), but only
// off tags: a "<" followed by a blank starts no tag, and what text, comments,
// CDATA sections and scripts spell is left as it stands.
TEST(HtmlCleanerTextStepsTest, SvgPrefixesComeOffStartTagsOnly)
{
    // The namespace attribute the outer svg element gains when its prefix comes off; expectations
    // splice it in after "<svg ".
    const std::string svg = "xmlns=\"http://www.w3.org/2000/svg\"";
    const struct
    {
        const char* input;
        std::string fixed;
    } cases[] = {
        {"", ""},
        {"no vector graphics here", "no vector graphics here"},
        {"<svg:svg width=\"1\"><svg:rect/></svg:svg>", "<svg " + svg + " width=\"1\"><rect/></svg:svg>"},
        {"<svg :svg width='1'><svg : rect/><svg :g>", "<svg " + svg + " width='1'><rect/><g>"},
        {"< svg : svg width='1'>< svg :rect/>", "< svg : svg width='1'>< svg :rect/>"},
        {"<\tsvg\n:\r\f\vsvg>", "<\tsvg\n:\r\f\vsvg>"},
        {"<svg:svgx><svg:svg:svg>", "<svgx><svg:svg>"},
        {"<SVG:svg><Svg:rect/><svg:SVG>", "<SVG:svg><Svg:rect/><SVG>"},
        {"</svg:svg></ svg:g>", "</svg:svg></ svg:g>"},
        {"<svg:<svg:a><<svg:b>", "<svg:<a><<b>"},
        {"<svg\u2003:a><\u00a0svg:a><svg:\u2003svg>", "<svg\u2003:a><\u00a0svg:a><\u2003svg>"},
        {"a<svg xmlns:svg=\"x\"><svg svg:attr=\"1\"/>", "a<svg xmlns:svg=\"x\"><svg svg:attr=\"1\"/>"},
        {"text svg: and svg :: <b>svg</b>", "text svg: and svg :: <b>svg</b>"},
        {"<svg:", "<svg:"},
        {"<svg", "<svg"},
        {"<svgsvg:a><svg-svg:a>", "<svgsvg:a><svg-svg:a>"},
        {"\u00e9<svg:image/>\u00fc<svg :svg>\U0001F600", "\u00e9<image/>\u00fc<svg " + svg + ">\U0001F600"},
        {"<svg:svg xmlns=\"http://www.w3.org/2000/svg\"/>", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"<script>var s = \"<svg:rect/>\";</script><svg:g/>", "<script>var s = \"<svg:rect/>\";</script><g/>"},
        {"<!-- <svg:svg> --><![CDATA[<svg:rect/>]]><p title='<svg:g>'>",
         "<!-- <svg:svg> --><![CDATA[<svg:rect/>]]><p title='<svg:g>'>"},
    };
    // Each input is compared with its expected bytes, and the input is streamed into the failure
    // message so a failing case names itself.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(HtmlCleaner::FixSvgPrefixes(Text(c.input))), c.fixed) << c.input;
    }
}

TEST(HtmlCleanerTextStepsTest, CharsetMetaElementsGoAsThePatternsTakeThem)
{
    // Inputs where a hand scanner and the regular expressions could part ways: the case of
    // "</HEAD>", blanks inside the end tag, a quoted ">" inside a meta tag, a meta tag cut off by
    // another "<", and "</head>" before any head content.
    const char* const inputs[] = {
        "",
        "<head><meta charset=\"utf-8\"/></head><body><meta charset=\"utf-8\"/></body>",
        "<head><meta charset=a></ head ><meta charset=b>",
        "<head><meta charset=a></HEAD><meta charset=b></head>",
        "<head><meta charset=a></head\n\t>",
        "<head><meta charset=a></\u2003head>",
        "<head><metacharset=x></head>",
        "<head><meta charset></head>",
        "<head><meta charset=x></head>",
        "<head><meta x='>' charset=utf-8></head>",
        "<head><meta a><meta charset=b><meta c=\"charset\"></head>",
        "<head><meta <meta charset=b></head>",
        "<head><meta charset=x</head>",
        "<head><META charset=x><meta CHARSET=y></head>",
        "\u00e9<head><meta charset=\u00fc>\u00e9</head>\u00e9",
        "<head><meta\ncharset=x\n></head><meta charset=y></head>",
        "<head><meta name=\"a\" content=\"b\"></head>",
        "</head><meta charset=x>",
    };
    for (const char* input : inputs) {
        // Both sides are compared as UTF-8 bytes, so a difference in characters beyond ASCII shows
        // in the message.
        EXPECT_EQ(Utf8(HtmlCleaner::RemoveMetaCharset(Text(input))), Utf8(ByRegexRemoveMetaCharset(Text(input))))
            << input;
    }
}

TEST(HtmlCleanerTextStepsTest, NonBreakingSpacesGoAsReplacingEachSpellingInTurn)
{
    // Includes spellings that overlap or nest, such as "&#1&#160;60;". Replacing the inner
    // "&#160;" leaves "&#1&nbsp;60;", which no later pass matches.
    const char* const inputs[] = {
        "",
        "plain",
        "\u00a0",
        "a\u00a0\u00a0b",
        "&#160;&#x00a0;&#x00A0;&#xa0;&#x00A0",
        "&&#160;&#&#x00a0;",
        "&#1&#160;60;",
        "&nbsp;\u00a0&#160;",
        "&#x00a0",
        "\u00e9&#160;\U0001F600\u00a0",
    };
    for (const char* input : inputs) {
        EXPECT_EQ(Utf8(HtmlCleaner::NormalizeNbsp(Text(input))), Utf8(ByReplaceNormalizeNbsp(Text(input))))
            << input;
    }
}

TEST(HtmlCleanerTextStepsTest, GeneratedClassNumbersAreReadAsThePatternReadsThem)
{
    // Numbers past the range of long, exactly INT_MAX and one above it, Arabic-Indic digits, a
    // leading zero, uppercase letters and a match inside a word: cases where a digit scanner and
    // ToLong may read differently.
    const char* const inputs[] = {
        "", "vgc-1 vgc-22", "vgc-", "vgc-vgc-5", "vgc-99999999999999999999 vgc-3", "vgc-2147483648 vgc-4",
        "vgc-2147483647", "vgc-\u0663", "vgc-1\u0663", "xvgc-7y", "VGC-9 vgc-08",
    };
    for (const char* input : inputs) {
        wxArrayString texts;
        // MaxClassIndex takes several style texts, so each input is wrapped in a one-element
        // array.
        texts.Add(Text(input));
        EXPECT_EQ(HtmlCleaner::MaxClassIndex(texts), ByRegexMaxClassIndex(Text(input))) << input;
    }
}

TEST(HtmlCleanerTextStepsTest, CssStyleTextsAreThoseOfTheStyleElementsFound)
{
    // Style tags in mixed case, attributes repeated or unquoted, blanks beyond ASCII after the
    // name, longer names beginning with "style", and elements that never end.
    const char* const inputs[] = {
        "<style type=\"text/css\">.vgc-3{}</style><style type=\"text/css\">b</style>",
        "<STYLE type='text/css'>a</STYLE ><StYlE type=\"text/css\">b</sTyLe\n>",
        "<style type=\"TEXT/CSS\">b</style><style TYPE=\"text/css\">c</style>",
        "<style\u2003type=\"text/css\">c</style\u2003>",
        "<style\u00a0type=\"text/css\">c</style>",
        "<style type=text/css>d</style><style type = \"text/css\" >e</style>",
        "<style type=\"text/css\" type=\"x\">e</style><style type=\"x\" type=\"text/css\">f</style>",
        "<style/><style type=\"text/css\"/>g</style>",
        "<styles type=\"text/css\">h</styles><style-x type=\"text/css\">i</style-x>",
        "<style type=\"text/css\">never ends",
        "<style type=\"text/css",
        "<style type='text/css'>\u00e9</style  >\u00fc<style type='text/css'>\U0001F600</style>",
        "<style\u00e9 type=\"text/css\">j</style>",
        "<style type=\"text/css\">a</style</style>",
        "<style type=\"text/css\" media=\u00e9\u2003x>k</style>",
    };
    for (const char* input : inputs) {
        // wxArrayString compares element by element, so both the texts and their order must agree.
        EXPECT_EQ(HtmlCleaner::CollectCssStyleTexts(Text(input)), ByElementsCssStyleTexts(Text(input))) << input;
    }
}

// Sound UTF-8 is what the library decodes into characters of Unicode and
// encodes back into the same bytes: only such a text may stay in its bytes.
TEST(HtmlCleanerTextStepsTest, DecodableUtf8IsWhatTheLibraryDecodesAndSoundUtf8WhatComesBackTheSame)
{
    // Overlong forms, surrogates, code points above 0x10FFFF, truncated and interrupted sequences,
    // stray continuation bytes, and an embedded NUL. Some sit after eight ASCII bytes so that any
    // scan taking eight bytes at a time also meets them.
    const std::string inputs[] = {
        "",
        "ascii only, and long enough for the eight-byte steps",
        std::string("nul\0inside", 10),
        "\xC3\xA9",
        "\xC0\xAF",
        "\xC1\xBF",
        "\xC2",
        "\xE0\x80\x80",
        "\xE0\xA0\x80",
        "\xED\x9F\xBF",
        "\xED\xA0\x80",
        "\xEF\xBF\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\x80",
        "abcdefgh\xC3",
        "abcdefgh\xC3\xA9ijklmnop",
        "\xE2\x82",
        "\xE2\x82\xAC",
        "\xFF",
        "\xF4\xBF\xBF\xBF",
        "\xE0\xC0\x80",
        "\xC2\xC0",
        "\xF0\x80\x80\xAF",
    };
    for (const std::string& input : inputs) {
        // FromUTF8 yields an empty string when it rejects its input, so an empty result from a
        // non-empty input means the library could not decode it. Empty input counts as decodable.
        const bool decoded = input.empty() || !wxString::FromUTF8(input).empty();
        EXPECT_EQ(HtmlCleaner::Utf8::IsDecodable(input.data(), input.size()), decoded) << input;
        const wxString text = wxString::FromUTF8(input);
        // A decoded character is a Unicode scalar value only if it is at most 0x10FFFF and outside
        // the surrogate range 0xD800 to 0xDFFF.
        bool unicode = true;
        for (const wxUniChar character : text) {
            unicode = unicode && character.GetValue() <= 0x10FFFF &&
                      (character.GetValue() < 0xD800 || character.GetValue() > 0xDFFF);
        }
        // Sound means decodable, made only of scalar values, and encoded back into exactly the
        // input bytes. Bytes the library accepts but would rewrite therefore fail.
        const wxScopedCharBuffer back = text.utf8_str();
        const bool sound = decoded && unicode && std::string(back.data(), back.length()) == input;
        EXPECT_EQ(HtmlCleaner::Utf8::IsSound(input.data(), input.size()), sound) << input;
    }
}

// The chapter keeps the HTML5 DOCTYPE only when its source declares it
// within its first 2048 characters (not bytes) and before the root element.
TEST(HtmlCleanerTextStepsTest, Html5DoctypeIsFoundInThePrologAsWritten)
{
    // Tidy's output carries an XHTML 1.0 Strict DOCTYPE. WithChapterDoctype must replace it with
    // either the HTML5 one or XHTML 1.1, and the two expectations check that exactly one of them
    // appears.
    const wxString tidied = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD "
                            "XHTML 1.0 Strict//EN\" \"x\">\n<html><body><p>a</p></body></html>";
    std::string accents;
    // 1500 two-byte characters: "<!-- " plus these plus " -->" puts the DOCTYPE at character 1509,
    // inside 2048 characters though past 2048 bytes.
    for (int i = 0; i < 1500; ++i) {
        accents += "\xC3\xA9";
    }
    std::string moreAccents;
    // 2100 characters put the DOCTYPE at character 2109, past the 2048-character window.
    for (int i = 0; i < 2100; ++i) {
        moreAccents += "\xC3\xA9";
    }
    const struct
    {
        std::string source;
        bool keepsHtml5;
    } cases[] = {
        {"<!DOCTYPE html><html></html>", true},
        {"<!doctype\tHTML ><html></html>", true},
        {"<?xml version=\"1.0\"?>\n<!DocType\n\nhtml\n>\n<html>", true},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x\"><html>", false},
        {"<!DOCTYPEhtml><html>", false},
        {"<!DOCTYPE htmlx><html>", false},
        {"<html><!DOCTYPE html>", false},
        {"<!DOCTYPE" + std::string(60, ' ') + "html><html>", false},
        {"<!DOCTYPE" + std::string(50, ' ') + "html><html>", true},
        {"<!-- " + accents + " --><!DOCTYPE html><html>", true},
        {"<!-- " + moreAccents + " --><!DOCTYPE html><html>", false},
        {"<!-- " + std::string(2040, 'a') + " --><!DOCTYPE html><html>", false},
        {"<!DOCTYPE\u2003html><html>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The source is decoded from UTF-8 so its window is counted in characters, as the accent
        // cases need.
        const std::string result = Utf8(HtmlCleaner::WithChapterDoctype(tidied, wxString::FromUTF8(c.source)));
        EXPECT_EQ(result.find("<!DOCTYPE html>") != std::string::npos, c.keepsHtml5) << c.source.substr(0, 80);
        EXPECT_EQ(result.find("XHTML 1.1") != std::string::npos, !c.keepsHtml5) << c.source.substr(0, 80);
    }
}

TEST(HtmlCleanerTextStepsTest, ScriptsOfAnyCaseAndPrefixAreSetAside)
{
    const struct
    {
        const char* input;
        const char* aside;
        std::vector<std::string> texts;
    } cases[] = {
        {"<p>no scripts</p>", "<p>no scripts</p>", {}},
        {"<ScRiPt>x()</sCrIpT >", "<ScRiPt>M0</ScRiPt>", {"x()"}},
        {"<svg:script type=\"t\"><![CDATA[a<b]]></svg:script>", "<svg:script type=\"t\">M0</svg:script>",
         {"<![CDATA[a<b]]>"}},
        {"<script src=\"a.js\"/><script> </script>", "<script src=\"a.js\"/><script> </script>", {}},
        {"<!-- <script>x</script> --><script a='>'>y</script>", "<!-- <script>x</script> --><script a='>'>M0</script>",
         {"y"}},
        {"<script>\u00e9</script><x:script>z</y:SCRIPT>", "<script>M0</script><x:script>M1</x:script>",
         {"\u00e9", "z"}},
        {"<script>never closed", "<script>never closed", {}},
        {"a SCRIPT b", "a SCRIPT b", {}},
    };
    for (const auto& c : cases) {
        std::vector<wxString> texts;
        // Each script's text is replaced by the marker followed by its index and collected into
        // texts. The end tag is rewritten to match the start tag, as with "</sCrIpT >" and
        // "</y:SCRIPT>". Self-closed scripts, scripts holding only blanks and scripts never closed
        // stay as they are and add nothing.
        const wxString aside = HtmlCleaner::SetScriptTextsAside(Text(c.input), "M", texts);
        EXPECT_EQ(Utf8(aside), c.aside) << c.input;
        // The count is asserted first, so the loop below never indexes past the shorter vector.
        ASSERT_EQ(texts.size(), c.texts.size()) << c.input;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(Utf8(texts[i]), c.texts[i]) << c.input;
        }
    }
}

TEST(HtmlCleanerTextStepsTest, TagsAreFoundByNameWhateverTheirCaseOrPrefix)
{
    // Each case gives a comma-separated list, the text to search, and the list entries expected
    // back.
    const struct
    {
        const char* list;
        const char* text;
        const char* used;
    } cases[] = {
        {"a,Circle,feMerg,feMergeNode,b", "<CIRCLE/><svg:femergenode></x:A>", "a,Circle,feMergeNode"},
        {"x,X,x", "<x>", "x,X,x"},
        {"a,,b", "<b><a", "a,b"},
        {"svg:rect,rect", "<svg:rect/>", "svg:rect,rect"},
        {"g", "<g\u00e9><\u00e9g></g>", "g"},
        {"g", "<svg:>g <gg>", ""},
        {"time", "< time><time\u2003>", "time"},
        // Only tags count: not what a comment or a script's text spells; but
        // a tag after a quote never closed does.
        {"mark,time", "<!-- <mark> --><script>s = '<mark>';</script><p title=\"x><time>", "time"},
        {"mark,time", "<script>s = '<mark>'; <time>", "mark,time"},
    };
    for (const auto& c : cases) {
        // The result keeps the list's own spelling, order and duplicates, and drops empty entries.
        // An entry counts when its whole name matches a tag name in any case and with any prefix,
        // end tags included, so "feMerg" does not match "femergenode".
        EXPECT_EQ(Utf8(HtmlCleaner::TagsUsedIn(c.list, Text(c.text))), c.used) << c.text;
    }
}

// Each option of the clean and the XML mode lands on the option Tidy names so.
TEST(HtmlCleanerTextStepsTest, OptionsAreSetUnderTheirTidyNames)
{
    TidyDoc document = tidyCreate();
    HtmlCleaner::SetTidyOptions(document, HtmlCleaner::TidyMode::Clean, "pfx", "article", "mark");
    // Maps a Tidy option name to its id, so each check reads the option by the name Tidy
    // documents.
    const auto option = [&](const char* name) { return tidyOptGetIdForName(name); };
    EXPECT_TRUE(tidyOptGetBool(document, option("output-xhtml")));
    EXPECT_TRUE(tidyOptGetBool(document, option("add-xml-decl")));
    EXPECT_TRUE(tidyOptGetBool(document, option("preserve-entities")));
    EXPECT_FALSE(tidyOptGetBool(document, option("anchor-as-name")));
    EXPECT_TRUE(tidyOptGetBool(document, option("clean")));
    EXPECT_STREQ(tidyOptGetValue(document, option("css-prefix")), "pfx");
    EXPECT_STREQ(tidyOptGetValue(document, option("doctype")), "strict");
    EXPECT_TRUE(tidyOptGetBool(document, option("enclose-text")));
    EXPECT_FALSE(tidyOptGetBool(document, option("enclose-block-text")));
    EXPECT_EQ(tidyOptGetInt(document, option("wrap")), 0u);
    EXPECT_EQ(tidyOptGetInt(document, option("newline")), static_cast<unsigned long>(TidyLF));
    EXPECT_STREQ(tidyOptGetValue(document, option("new-blocklevel-tags")), "article");
    EXPECT_STREQ(tidyOptGetValue(document, option("new-inline-tags")), "mark");
    EXPECT_EQ(tidyOptGetInt(document, option("indent")), static_cast<unsigned long>(TidyAutoState));
    EXPECT_FALSE(tidyOptGetBool(document, option("tidy-mark")));
    EXPECT_TRUE(tidyOptGetBool(document, option("force-output")));
    EXPECT_FALSE(tidyOptGetBool(document, option("output-xml")));
    // The document is released and a new one is created, so the Xml checks cannot see options left
    // over from the Clean mode.
    tidyRelease(document);

    document = tidyCreate();
    // Empty prefix and tag lists, since the Xml mode checks below read none of them.
    HtmlCleaner::SetTidyOptions(document, HtmlCleaner::TidyMode::Xml, "", "", "");
    EXPECT_TRUE(tidyOptGetBool(document, option("output-xml")));
    EXPECT_TRUE(tidyOptGetBool(document, option("input-xml")));
    EXPECT_FALSE(tidyOptGetBool(document, option("output-xhtml")));
    EXPECT_FALSE(tidyOptGetBool(document, option("clean")));
    EXPECT_EQ(tidyOptGetInt(document, option("merge-divs")), static_cast<unsigned long>(TidyNoState));
    EXPECT_EQ(tidyOptGetInt(document, option("merge-spans")), static_cast<unsigned long>(TidyNoState));
    EXPECT_FALSE(tidyOptGetBool(document, option("join-styles")));
    tidyRelease(document);
}
