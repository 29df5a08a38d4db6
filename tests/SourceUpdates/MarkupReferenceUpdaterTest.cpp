/*
 * Runs markup text through MarkupReferenceUpdater and compares the whole result. Attribute values
 * that name a moved file are rewritten, and every other character stays as written, including text
 * no XML parser would accept. Each reference is resolved against the chapter's old folder and
 * looked up in the map with its character references decoded, and the new value is written back.
 * Comments, CDATA, processing instructions, scripts, prose and other attributes stay as written,
 * and so do tags or quotes the text never closes.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/MarkupReferenceUpdater.h"

namespace {

const wxString ChapterPath = "/src/OEBPS/text/ch1.html";

// Old absolute paths mapped to values for a chapter in the Text folder; the a&b.png key holds a
// bare ampersand, so a reference written with &amp; must be decoded before the lookup.
const ReferenceUpdateMap& Updates()
{
    static const ReferenceUpdateMap updates = {
        {"/src/OEBPS/text/ch2.html", "../Text/ch2.html"},
        {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/images/a&b.png", "../Images/a&b.png"},
        {"/src/OEBPS/styles/main.css", "../Styles/main.css"},
    };
    return updates;
}

wxString Updated(const wxString& text)
{
    // The chapter lies at /src/OEBPS/text/ch1.html and Text is its new folder.
    return MarkupReferenceUpdater(text, Updates(), ChapterPath, "Text").Apply();
}

} // namespace

TEST(MarkupReferenceUpdaterTest, ReferencesInTagsFollowTheirFilesAndEveryOtherCharacterStays)
{
    const struct
    {
        // what labels the case for SCOPED_TRACE, and expected is the whole output text.
        const char* what;
        const char* text;
        // In the cases below, an unquoted value gets double quotes once it is rewritten, while an
        // unchanged one (alt=x) keeps its form. In a srcset only the mapped URL changes and its
        // descriptor stays, and a url inside a style attribute is found between &quot; marks,
        // which are written back as they were.
        const char* expected;
    } cases[] = {
        {"words before the root",
         "Words\n<html><head><link rel=\"stylesheet\" href=\"../styles/main.css\"/></head>"
         "<body><img src='../images/cover.jpg' alt=\"\"/></body></html>",
         "Words\n<html><head><link rel=\"stylesheet\" href=\"../Styles/main.css\"/></head>"
         "<body><img src='../Images/cover.jpg' alt=\"\"/></body></html>"},
        {"any case, any prefix", "<IMG SRC=\"../images/cover.jpg\"><svg:image xlink:href = \"../images/cover.jpg\"/>",
         "<IMG SRC=\"../Images/cover.jpg\"><svg:image xlink:href = \"../Images/cover.jpg\"/>"},
        {"an unquoted value is quoted once rewritten", "<img src=../images/cover.jpg alt=x><a href=ch2.html>",
         "<img src=\"../Images/cover.jpg\" alt=x><a href=\"../Text/ch2.html\">"},
        {"references read as written", "<a href=\"ch2.html#a&amp;b\">x</a><img src=\"../images/a&amp;b.png\"/>",
         "<a href=\"../Text/ch2.html#a&amp;b\">x</a><img src=\"../Images/a&amp;b.png\"/>"},
        {"a source list", "<img srcset=\"../images/cover.jpg 1x, gone.png 2x\">",
         "<img srcset=\"../Images/cover.jpg 1x, gone.png 2x\">"},
        {"style attributes and elements",
         "<p style=\"background: url(&quot;../images/cover.jpg&quot;)\">x</p>"
         "<style type=\"text/css\">@import \"../styles/main.css\"; p { background: url(../images/cover.jpg) }</style>",
         "<p style=\"background: url(&quot;../Images/cover.jpg&quot;)\">x</p>"
         "<style type=\"text/css\">@import \"../Styles/main.css\"; p { background: url(../Images/cover.jpg) }</style>"},
        {"a stray less-than in the text", "<p>a < b, 1<2, a<b <a href=\"ch2.html\">x</a></p>",
         "<p>a < b, 1<2, a<b <a href=\"../Text/ch2.html\">x</a></p>"},
        // Left as written: what is no attribute of a tag, or names no file of the map.
        {"prose, comments, CDATA, declarations, scripts",
         "<!DOCTYPE html><p>src=\"../images/cover.jpg\"</p><!-- <img src=\"../images/cover.jpg\"> -->"
         "<![CDATA[<img src=\"../images/cover.jpg\">]]><?pi src=\"../images/cover.jpg\"?>"
         "<script>var s = '<img src=\"../images/cover.jpg\">';</script>",
         "<!DOCTYPE html><p>src=\"../images/cover.jpg\"</p><!-- <img src=\"../images/cover.jpg\"> -->"
         "<![CDATA[<img src=\"../images/cover.jpg\">]]><?pi src=\"../images/cover.jpg\"?>"
         "<script>var s = '<img src=\"../images/cover.jpg\">';</script>"},
        {"other attributes, other places",
         "<img alt=\"../images/cover.jpg\" data-src=\"../images/cover.jpg\"/><a href=\"http://x.org/ch2.html\">"
         "<a href=\"#top\"><a href=\"gone.html\">",
         "<img alt=\"../images/cover.jpg\" data-src=\"../images/cover.jpg\"/><a href=\"http://x.org/ch2.html\">"
         "<a href=\"#top\"><a href=\"gone.html\">"},
        {"a tag the end of the text cuts off", "<p>x</p><img src=\"../images/cover.jpg\"",
         "<p>x</p><img src=\"../images/cover.jpg\""},
        {"a quote that never closes", "<img src=\"../images/cover.jpg><p>x</p>",
         "<img src=\"../images/cover.jpg><p>x</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole output is compared, so any character added or lost outside a rewritten value
        // fails the case.
        EXPECT_EQ(Updated(wxString::FromUTF8(c.text)), wxString::FromUTF8(c.expected));
    }
}

TEST(MarkupReferenceUpdaterTest, NumericReferencesAreReadForTheLookUpAndTheFragmentStaysAsWritten)
{
    // Numeric references are decoded only to find the file. A path that maps is written back plain
    // with "&" re-escaped, so a&#38;b.png becomes a&amp;b.png, and the fragment after "#" is
    // copied as written, even invalid or unterminated references. "&#35;" counts as the fragment
    // mark for the lookup, yet stays raw in the output.
    const struct
    {
        const char* what;
        const char* text;
        const char* expected;
    } cases[] = {
        {"decimal in the path", "<a href=\"ch&#50;.html\">", "<a href=\"../Text/ch2.html\">"},
        {"hexadecimal in the path", "<img src=\"../images/cover&#x2E;jpg\"/><img src='../images/cover&#X2e;jpg'/>",
         "<img src=\"../Images/cover.jpg\"/><img src='../Images/cover.jpg'/>"},
        {"an ampersand as a number", "<img src=\"../images/a&#38;b.png\"/>", "<img src=\"../Images/a&amp;b.png\"/>"},
        {"decimal in the fragment", "<a href=\"ch2.html#a&#45;b\">", "<a href=\"../Text/ch2.html#a&#45;b\">"},
        {"hexadecimal in the fragment", "<a href=\"ch2.html#a&#x2D;b&amp;c\">",
         "<a href=\"../Text/ch2.html#a&#x2D;b&amp;c\">"},
        {"the fragment's mark as a number", "<a href=\"ch2.html&#35;top\">", "<a href=\"../Text/ch2.html&#35;top\">"},
        {"unknown references in the fragment", "<a href=\"ch2.html#a&bogus;&#0;&#xD800;&#12\">",
         "<a href=\"../Text/ch2.html#a&bogus;&#0;&#xD800;&#12\">"},
        {"unquoted", "<a href=ch2.html#a&#45;b>", "<a href=\"../Text/ch2.html#a&#45;b\">"},
        {"in a source list", "<img srcset=\"../images/cover&#46;jpg 1x, gone&#46;png 2x\">",
         "<img srcset=\"../Images/cover.jpg 1x, gone&#46;png 2x\">"},
        // Nothing moved: every character as written.
        {"a file the map does not hold", "<a href=\"gone.html#a&#45;b\"><a href=\"ch&#51;.html\">",
         "<a href=\"gone.html#a&#45;b\"><a href=\"ch&#51;.html\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row is traced by its label, and a reference to a file the map does not hold keeps
        // every character, numeric references included.
        EXPECT_EQ(Updated(wxString::FromUTF8(c.text)), wxString::FromUTF8(c.expected));
    }
}

TEST(MarkupReferenceUpdaterTest, WithoutAnOldPathOrAMapNothingChanges)
{
    const wxString text = "x<img src=\"../images/cover.jpg\"/>";
    // An empty old path gives no folder to resolve from, and an empty map has nothing to find;
    // either way Apply returns the text unchanged.
    EXPECT_EQ(MarkupReferenceUpdater(text, Updates(), wxString(), "Text").Apply(), text);
    EXPECT_EQ(MarkupReferenceUpdater(text, ReferenceUpdateMap(), ChapterPath, "Text").Apply(), text);
}

TEST(MarkupReferenceUpdaterTest, NamedReferencesAndRootPathsAreReadAsAReadingSystemReadsThem)
{
    // A copy of the shared map with one more file whose name has a non-ASCII character, so
    // named-entity decoding can be checked.
    ReferenceUpdateMap updates = Updates();
    updates.emplace(wxString::FromUTF8("/src/OEBPS/images/caf\xC3\xA9.png"),
                    wxString::FromUTF8("../Images/caf\xC3\xA9.png"));
    // containerRoot lets a path starting with a single "/" resolve from /src, while one starting
    // with "//" is a network path and is left alone.
    updates.containerRoot = "/src";
    const struct
    {
        const char* what;
        const char* text;
        const char* expected;
    } cases[] = {
        {"a named entity in the path", "<img src=\"../images/caf&eacute;.png\"/>",
         "<img src=\"../Images/caf%C3%A9.png\"/>"},
        {"the same character as a number", "<img src=\"../images/caf&#233;.png\"/>",
         "<img src=\"../Images/caf%C3%A9.png\"/>"},
        {"a named entity in the fragment stays", "<a href=\"ch2.html#caf&eacute;\">",
         "<a href=\"../Text/ch2.html#caf&eacute;\">"},
        {"a path from the container's root", "<img src=\"/OEBPS/images/cover.jpg\"/>",
         "<img src=\"../Images/cover.jpg\"/>"},
        {"a network-path reference stays", "<img src=\"//OEBPS/images/cover.jpg\"/><a href=//src/OEBPS/text/ch2.html>",
         "<img src=\"//OEBPS/images/cover.jpg\"/><a href=//src/OEBPS/text/ch2.html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rewritten path is percent-encoded as UTF-8 bytes whether the character came as a
        // named or a numeric reference, while a named entity in a fragment stays as written.
        EXPECT_EQ(MarkupReferenceUpdater(wxString::FromUTF8(c.text), updates, ChapterPath, "Text").Apply(),
                  wxString::FromUTF8(c.expected));
    }
}
