// The title element a cleaned chapter has: XHTML 1.1 requires one and may
// leave it empty; HTML5 lets a chapter go without one but forbids an empty
// one, so a chapter written as HTML5 gains none that holds nothing.
#include <gtest/gtest.h>

#include "Xml/HtmlCleaner.h"

namespace {

wxString Chapter(const wxString& doctype, const wxString& head)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>" + head + "</head><body><p>Text.</p></body></html>\n";
}

const wxString ScriptText = "var t = \"<title></title>\";";

/// The title elements of a cleaned chapter's head, each as written, joined
/// by "|"; the test script's text is left out.
wxString Titles(const wxString& cleaned)
{
    wxString head = cleaned.Left(cleaned.find("</head>"));
    head.Replace(ScriptText, "");
    wxString titles;
    for (size_t at = head.find("<title"); at != wxString::npos; at = head.find("<title", at + 1)) {
        const size_t end = head.find('>', at);
        const size_t stop = head[end - 1] == '/' ? end + 1 : head.find("</title>", at) + 8;
        titles += (titles.empty() ? "" : "|") + head.Mid(at, stop - at);
    }
    return titles;
}

} // namespace

TEST(HtmlCleanerTitleTest, AChapterWrittenAsHtml5GainsNoEmptyTitleAndAnXhtmlOneKeepsTheOneItNeeds)
{
    const wxString html5 = "<!DOCTYPE html>\n";
    const wxString xhtml11 = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                             "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n";
    const struct
    {
        const char* what;
        wxString doctype;
        wxString head;
        HtmlCleaner::MapNames names;
        const char* titles; ///< the cleaned chapter's title elements
    } cases[] = {
        {"HTML5 without title", html5, "<meta name=\"viewport\" content=\"width=600, height=800\"/>",
         HtmlCleaner::MapNames::Kept, ""},
        {"HTML5 with an empty title", html5, "<title></title>", HtmlCleaner::MapNames::Kept, ""},
        {"HTML5 with a title of blanks", html5, "<title>  </title>", HtmlCleaner::MapNames::Kept, ""},
        {"HTML5 with a self-closed title", html5, "<title/>", HtmlCleaner::MapNames::Kept, ""},
        {"HTML5 with a title", html5, "<title>Page 1</title>", HtmlCleaner::MapNames::Kept, "<title>Page 1</title>"},
        {"no DOCTYPE, written as HTML5", "", "", HtmlCleaner::MapNames::Kept, ""},
        // A script's text is the script's, whatever it spells.
        {"HTML5 with a script spelling a title", html5,
         "<script type=\"text/javascript\">" + ScriptText + "</script>", HtmlCleaner::MapNames::Kept, ""},
        {"XHTML 1.1 without title", xhtml11, "", HtmlCleaner::MapNames::ToId, "<title></title>"},
        {"XHTML 1.1 with an empty title", xhtml11, "<title></title>", HtmlCleaner::MapNames::ToId,
         "<title></title>"},
        {"XHTML 1.1 with a title", xhtml11, "<title>One</title>", HtmlCleaner::MapNames::ToId, "<title>One</title>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString cleaned = HtmlCleaner::Clean(Chapter(c.doctype, c.head), c.names);
        EXPECT_EQ(Titles(cleaned), c.titles) << cleaned;
        EXPECT_TRUE(cleaned.Contains("<p>Text.</p>")) << cleaned;
        if (c.head.Contains(ScriptText)) {
            EXPECT_TRUE(cleaned.Contains(ScriptText)) << cleaned;
        }
        // Cleaning again changes nothing more.
        EXPECT_EQ(HtmlCleaner::Clean(cleaned, c.names), cleaned);
    }
}
