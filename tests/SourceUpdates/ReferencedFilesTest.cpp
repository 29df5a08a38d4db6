#include <gtest/gtest.h>

#include "SourceUpdates/ReferencedFiles.h"

TEST(ReferencedFiles, ReferencesResolveToTheFilesTheyNameAndNothingElse)
{
    struct Case {
        const char* name;
        const char* text;
        std::set<wxString> paths;
    };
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
        EXPECT_EQ(ReferencedFiles::BookPaths(wxString::FromUTF8(c.text), "Text"), c.paths);
    }
}
