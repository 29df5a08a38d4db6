/*
 * Runs CSS through CssReferenceUpdater with a fixed map from old absolute paths to new values and
 * compares the whole output text. Apply resolves each reference against the folder of the
 * referring file, looks the result up in the map, and writes the mapped value back inside the
 * reference's own quotes and spacing. The tests cover url() forms and every place a url can
 * appear, @import strings, percent escapes, text that must stay exactly as written, and resolution
 * from different referring files.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/CssReferenceUpdater.h"
#include "support/TestSupport.h"

namespace {

const wxString SheetPath = "/src/OEBPS/styles/main.css";

const ReferenceUpdateMap& CssUpdates()
{
    // Keys are absolute old paths, and values are written as given. Two files both named pic.png
    // in different folders map to different names, so a lookup must use the whole path, not just
    // the file name.
    static const ReferenceUpdateMap updates = {
        {"/src/OEBPS/images/bg.png", "../Images/bg.png"},
        {"/src/OEBPS/images/my bg.png", "../Images/my bg.png"},
        {"/src/OEBPS/images/a/pic.png", "../Images/pic.png"},
        {"/src/OEBPS/images/b/pic.png", "../Images/pic_1.png"},
        {"/src/OEBPS/styles/base.css", "../Styles/base.css"},
        {"/src/OEBPS/fonts/a.ttf", "../Fonts/a.ttf"},
        {"/src/OEBPS/images/icon.svg", "../Images/icon.svg"},
        {"/src/OEBPS/fonts/serif-regular.woff", "../Misc/serif-regular.woff"},
        {"/src/OEBPS/fonts/serif.woff2", "../Misc/serif.woff2"},
        {"/src/OEBPS/text/cover.xhtml", "../Text/cover.xhtml"},
    };
    return updates;
}

wxString Apply(const wxString& css, const wxString& sheetPath = SheetPath)
{
    // A fresh updater per call, with the shared map and Styles as the new folder; sheetPath
    // defaults to a sheet in /src/OEBPS/styles.
    return CssReferenceUpdater(css, CssUpdates(), sheetPath, "Styles").Apply();
}

struct CssCase
{
    const char* css;
    const char* expected;
};

void ExpectRewrites(const CssCase* begin, const CssCase* end)
{
    for (const CssCase* row = begin; row != end; ++row) {
        // Streaming the input CSS into each failure shows which row went wrong.
        EXPECT_EQ(Apply(wxString::FromUTF8(row->css)), wxString::FromUTF8(row->expected)) << row->css;
    }
}

} // namespace

TEST(CssReferenceUpdaterTest, UrlsAreRewrittenWithOrWithoutQuotesKeepingTheirSpelling)
{
    // Only the path between the delimiters changes. URL case, quotes and inner blanks stay, "./"
    // is dropped for the lookup and replaced by the written value, and "#part" and "?v=1" are kept
    // after the new path.
    const CssCase cases[] = {
        {"p { background-image: url(../images/bg.png); }", "p { background-image: url(../Images/bg.png); }"},
        {"p { background-image: url(\"../images/bg.png\"); }",
         "p { background-image: url(\"../Images/bg.png\"); }"},
        {"p { background-image: url('../images/bg.png') }", "p { background-image: url('../Images/bg.png') }"},
        {"p{background:URL( \"../images/bg.png\" ) no-repeat}", "p{background:URL( \"../Images/bg.png\" ) no-repeat}"},
        {"p { background: url(  ../images/bg.png  ) }", "p { background: url(  ../Images/bg.png  ) }"},
        {"p { background: url(../images/./bg.png#part) }", "p { background: url(../Images/bg.png#part) }"},
        {"p { background: url(../images/bg.png?v=1) }", "p { background: url(../Images/bg.png?v=1) }"},
        {"div { background: url(../images/icon.svg) }", "div { background: url(../Images/icon.svg) }"},
    };
    ExpectRewrites(std::begin(cases), std::end(cases));
}

TEST(CssReferenceUpdaterTest, EveryDeclarationAndEveryUrlInItIsReached)
{
    // Two urls in one declaration are both rewritten, and the pic.png pair shows each is looked up
    // by its own full path; local() and format() strings are left alone.
    const CssCase cases[] = {
        {"p { background: url(../images/a/pic.png), url(../images/b/pic.png); }",
         "p { background: url(../Images/pic.png), url(../Images/pic_1.png); }"},
        {"ul { list-style-image: url(../images/bg.png) }", "ul { list-style-image: url(../Images/bg.png) }"},
        {"a { cursor: url(../images/bg.png), auto; }", "a { cursor: url(../Images/bg.png), auto; }"},
        {"p { border-image: url(\"../images/bg.png\") 30 round }",
         "p { border-image: url(\"../Images/bg.png\") 30 round }"},
        {"@font-face { font-family: A; src: local(\"a.ttf\"), url(../fonts/a.ttf) format(\"truetype\"); }",
         "@font-face { font-family: A; src: local(\"a.ttf\"), url(../Fonts/a.ttf) format(\"truetype\"); }"},
        // Any file of the book, whatever its kind or new folder.
        {"@font-face { src: url(\"../fonts/serif-regular.woff\") format(\"woff\"), url(../fonts/serif.woff2); }",
         "@font-face { src: url(\"../Misc/serif-regular.woff\") format(\"woff\"), url(../Misc/serif.woff2); }"},
        {"p { behavior: url(../text/cover.xhtml) }", "p { behavior: url(../Text/cover.xhtml) }"},
    };
    ExpectRewrites(std::begin(cases), std::end(cases));
}

TEST(CssReferenceUpdaterTest, ImportTargetsAreRewrittenAsStringsAndAsUrls)
{
    // An @import string resolves from the sheet's folder, so "base.css" becomes the map's
    // "../Styles/base.css"; an import naming no mapped file stays as written.
    const CssCase cases[] = {
        {"@import \"base.css\";", "@import \"../Styles/base.css\";"},
        {"@import 'base.css' screen;", "@import '../Styles/base.css' screen;"},
        {"@IMPORT   \"./base.css\";", "@IMPORT   \"../Styles/base.css\";"},
        {"@import url(base.css);", "@import url(../Styles/base.css);"},
        {"@import url(\"base.css\") print;", "@import url(\"../Styles/base.css\") print;"},
        {"@import \"missing.css\";", "@import \"missing.css\";"},
    };
    ExpectRewrites(std::begin(cases), std::end(cases));
}

TEST(CssReferenceUpdaterTest, PercentEscapesAreReadAndWritten)
{
    // %20 is decoded to find the file, and a literal space in the quoted name finds it too; in
    // both cases the written value is percent-encoded.
    const CssCase cases[] = {
        {"p { background: url(\"../images/my%20bg.png\") }", "p { background: url(\"../Images/my%20bg.png\") }"},
        {"p { background: url(\"../images/my bg.png\") }", "p { background: url(\"../Images/my%20bg.png\") }"},
    };
    ExpectRewrites(std::begin(cases), std::end(cases));
}

TEST(CssReferenceUpdaterTest, WhatNamesNoFileOfTheMapIsLeftExactlyAsWritten)
{
    // Each row must come back byte for byte. The rows are: a path not in the map, a query on an
    // unknown file, a web address or data URI, a root-relative path, a CSS escape, a comment, a
    // string that is not a url, another function name, and unterminated tokens.
    const char* const unchanged[] = {
        "p { background: url(bg.png) }",           // styles/bg.png does not exist
        "p { background: url(../images/missing.png) }",
        "p { background: url(http://example.com/images/bg.png) }",
        "p { background: url(data:image/png;base64,iVBORw0KGgo=) }",
        "p { background: url(/images/bg.png) }",
        "p { background: url(../images/missing.png?v=1) }",
        "p { background: url(../images/b\\g.png) }", // CSS escape
        "/* p { background: url(../images/bg.png) } */ p { color: red }",
        "p:before { content: \"../images/bg.png\"; }",
        "p:before { content: \"url(../images/bg.png)\"; }",
        "p { background: myurl(../images/bg.png) }",
        "p { background: url(\"../images/bg.png) }",   // string cut off
        "p { background: url(../images/bg.png }",       // no closing parenthesis
        "p { background: url(../images/b g.png) }",     // a blank inside an unquoted url
        "",
    };
    for (const char* css : unchanged) {
        EXPECT_EQ(Apply(css), css);
    }
}

TEST(CssReferenceUpdaterTest, TheRestOfTheSheetIsKeptCharacterForCharacter)
{
    // CRLF line ends, a comment holding a stray quote, and a selector string holding ";" and "}"
    // must not throw the scanner off; only the import and the two urls change.
    const char* const sheet = "@charset \"utf-8\";\r\n"
                           "/* a comment with 'quotes */\r\n"
                           "@import \"base.css\";\r\n"
                           "body{margin:0;\tbackground : url( '../images/bg.png' )}\r\n"
                           "p.x>span[title=\"a;b}\"] { font-family: \"Été\", serif; }\r\n"
                           "p { background: url(../images/bg.png) }";
    const char* const expected = "@charset \"utf-8\";\r\n"
                              "/* a comment with 'quotes */\r\n"
                              "@import \"../Styles/base.css\";\r\n"
                              "body{margin:0;\tbackground : url( '../Images/bg.png' )}\r\n"
                              "p.x>span[title=\"a;b}\"] { font-family: \"Été\", serif; }\r\n"
                              "p { background: url(../Images/bg.png) }";
    EXPECT_EQ(Apply(wxString::FromUTF8(sheet)), wxString::FromUTF8(expected));
}

TEST(CssReferenceUpdaterTest, ReferencesAreResolvedAgainstTheReferringFilesFolder)
{
    // From styles/, "../images" finds the file and "images/" does not; from the OEBPS folder it is
    // the other way round. An empty sheet path gives no folder to resolve from, so nothing
    // changes.
    const wxString css = "p { background: url(../images/bg.png) } q { background: url(images/bg.png) }";
    EXPECT_EQ(Apply(css, "/src/OEBPS/styles/main.css"),
              "p { background: url(../Images/bg.png) } q { background: url(images/bg.png) }");
    EXPECT_EQ(Apply(css, "/src/OEBPS/chapter.html"),
              "p { background: url(../images/bg.png) } q { background: url(../Images/bg.png) }");
    EXPECT_EQ(Apply(css, wxString()), css);
}
