/*
 * Checks ReferencedFiles::BookPaths, which takes chapter markup and the chapter's folder and
 * returns the set of book paths the markup refers to. Each table row pairs markup with the exact
 * set expected, so a path found too many times or missing fails that row, and SCOPED_TRACE labels
 * any failure with the row's name. The first test uses the two-argument call, under which relative
 * values resolve against the folder "Text" and root-relative or climbing values name nothing. The
 * second test passes a RootReferences value, so a root path is kept from the top of the container
 * where FromTop is asked.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/ReferencedFiles.h"

TEST(ReferencedFiles, ReferencesResolveToTheFilesTheyNameAndNothingElse)
{
    // One row: a label for the trace, the markup to scan, and the expected book paths; a std::set
    // makes order and repeats irrelevant.
    struct Case {
        const char* name;
        const char* text;
        std::set<wxString> paths;
    };
    // Traced example: "../Images/banana.png" seen from folder "Text" climbs one level to
    // "Images/banana.png"; "ch2.xhtml#x" loses its fragment and becomes "Text/ch2.xhtml"; "%20"
    // and "&amp;" are decoded before the path is formed. In the last row a path in plain text or
    // in a data-src attribute names no file.
    const Case cases[] = {
        {"a longer name holding the name", "<img src=\"../Images/banana.png\"/>", {"Images/banana.png"}},
        {"both kinds of quotes, any case", "<IMG SRC='../Images/a.png'/><a href=\"ch2.xhtml#x\">", {"Images/a.png", "Text/ch2.xhtml"}},
        {"escapes and references", "<img src=\"../Images/c%20d.png\"/><img src=\"../Images/e&amp;f.png\"/>",
         {"Images/c d.png", "Images/e&f.png"}},
        {"svg, video poster and css", "<image xlink:href=\"../Images/s.jpg\"/><video poster=\"../Images/p.jpg\"/>"
                                      "<p style=\"background: url('../Images/bg.gif')\"/>",
         {"Images/s.jpg", "Images/p.jpg", "Images/bg.gif"}},
        {"schemes, fragments, absolute and climbing paths",
         "<a href=\"http://x.org/a.png\"/><a href=\"#n\"/><img src=\"/Images/a.png\"/><img src=\"../../a.png\"/>", {}},
        {"source lists, descriptions, citations and formulas' images",
         "<img srcset=\"../Images/s1.png 1x, ../Images/s2.png 2x\"/><source srcset='../Images/w.png 600w'/>"
         "<img longdesc=\"desc.xhtml\"/><q cite=\"ch3.xhtml\">q</q><math altimg=\"../Images/eq.png\"/>",
         {"Images/s1.png", "Images/s2.png", "Images/w.png", "Text/desc.xhtml", "Text/ch3.xhtml", "Images/eq.png"}},
        {"text that is no attribute", "<p>see ../Images/a.png or data-src=\"../Images/a.png\"</p>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The markup is read as UTF-8 so that non-ASCII text survives the conversion to wxString.
        EXPECT_EQ(ReferencedFiles::BookPaths(wxString::FromUTF8(c.text), "Text"), c.paths);
    }
}

TEST(ReferencedFiles, MarkupIsReadAsWrittenAndPathsFromTheRootWhereAsked)
{
    using Roots = ReferencedFiles::RootReferences;
    // As above, plus how root-relative values are handled for this row.
    struct Case {
        const char* name;
        const char* text;
        Roots roots;
        std::set<wxString> paths;
    };
    // Traced example: with FromTop, "/../OEBPS/a.png" cannot climb above the root, so it gives
    // "OEBPS/a.png". "//host/x.png" is a network-path reference and names nothing. In the last row
    // the unclosed quote in title does not swallow the img that follows it.
    const Case cases[] = {
        {"unquoted values", "<img src=../img/u1.png alt=x><a href=ch2.xhtml>", Roots::Skipped,
         {"img/u1.png", "Text/ch2.xhtml"}},
        {"a > inside a quoted value", "<img alt=\"a > b\" src=\"../img/g.png\">", Roots::Skipped, {"img/g.png"}},
        {"named and numeric entities alike", "<img src=\"caf&eacute;.png\"/><img src='th&#233;.png'/>",
         Roots::Skipped, {wxString::FromUTF8("Text/caf\xC3\xA9.png"), wxString::FromUTF8("Text/th\xC3\xA9.png")}},
        {"paths from the root where the folders are the container's", "<img src=\"/OEBPS/img/root.png\"/>",
         Roots::FromTop, {"OEBPS/img/root.png"}},
        {"a root path that climbs stays at the root", "<img src=\"/../OEBPS/a.png\"/>", Roots::FromTop,
         {"OEBPS/a.png"}},
        {"network-path references name no file", "<img src=\"//host/x.png\"/><a href='//cdn/a.css'/>",
         Roots::FromTop, {}},
        {"nothing inside comments, scripts or CDATA", "<!-- <img src=\"c.png\"/> --><script>x='<img src=\"s.png\">'"
                                                    "</script><![CDATA[<img src=\"d.png\"/>]]>",
         Roots::Skipped, {}},
        {"style elements and drawing paint", "<style>p { background: url(bg.png) }</style>"
                                             "<rect fill=\"url(grad.svg#g)\"/>",
         Roots::Skipped, {"Text/bg.png", "Text/grad.svg"}},
        {"after a quote that never closes", "<a title='x <img src=\"../img/after.png\">", Roots::Skipped,
         {"img/after.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReferencedFiles::BookPaths(wxString::FromUTF8(c.text), "Text", c.roots), c.paths);
    }
}
