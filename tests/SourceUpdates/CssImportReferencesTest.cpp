/*
 * Checks that StyleSheetPaths returns the book path of each sheet named by an @import, whether as
 * a quoted string or in url(), resolved from the given folder; a quoted file name outside an
 * @import is not counted.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/ReferencedFiles.h"

TEST(ReferencedFiles, AStyleSheetNamesTheSheetsItImportsByStringOrUrl)
{
    struct Case {
        const char* name;
        const char* text;
        std::set<wxString> paths;
    };
    const Case cases[] = {
        {"a bare double-quoted string", "@import \"more.css\";\np { margin: 0 }", {"Styles/more.css"}},
        {"a single-quoted string with a media list, any case", "@IMPORT  '../Misc/print.css' print;",
         {"Misc/print.css"}},
        {"a url beside a string", "@import url(a.css);\n@import \"b.css\";", {"Styles/a.css", "Styles/b.css"}},
        {"a string that is no import", "p::before { content: \"more.css\" }", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReferencedFiles::StyleSheetPaths(wxString::FromUTF8(c.text), "Styles"), c.paths);
    }
}
