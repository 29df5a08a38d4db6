#include <gtest/gtest.h>

#include "Tabs/DisplayCopy.h"
#include "support/TestSupport.h"

TEST(DisplayCopyTest, NeutralisedScriptsAndHandlersComeBackExactly)
{
    const char* const cases[] = {
        "<script type=\"text/javascript\">go();</script>",
        "<script>go();</script>",
        "<script src=\"a.js\"/>",
        "<p onclick=\"go()\" class=\"c\">x</p><body onload=\"go()\">",
        "<p>no script, one &lt;b&gt; and a < b</p>",
    };
    for (const char* text : cases) {
        const wxString neutral = DisplayCopy::NeutraliseScripts(text);
        EXPECT_FALSE(neutral.Contains(" onclick=") || neutral.Contains(" onload=")) << neutral;
        EXPECT_EQ(DisplayCopy::RestoreScripts(neutral), wxString(text));
    }
    EXPECT_TRUE(DisplayCopy::NeutraliseScripts("<script>go();</script>")
                    .StartsWith("<script type=\"text/x-quillery-inert\""));
}

TEST(DisplayCopyTest, OnlyNonVoidSelfClosedElementsAreExpanded)
{
    EXPECT_EQ(DisplayCopy::ExpandSelfClosedElements("<a id=\"x\"/><div/><br/><img src=\"a.png\" />"),
              "<a id=\"x\"></a><div></div><br/><img src=\"a.png\" />");
}

TEST(DisplayCopyTest, OnlyWellFormedXhtmlIsShownAsXhtml)
{
    EXPECT_TRUE(DisplayCopy::IsXhtmlDocument(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>"));
    EXPECT_FALSE(DisplayCopy::IsXhtmlDocument("<html><body/></html>"));
    EXPECT_FALSE(DisplayCopy::IsXhtmlDocument(
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p></body></html>"));
    EXPECT_TRUE(DisplayCopy::DisplayFilename("Section0001.xhtml", false).StartsWith("."));
    EXPECT_TRUE(DisplayCopy::PreviewFilename("Section0001.xhtml", true).StartsWith("."));
    EXPECT_NE(DisplayCopy::PreviewFilename("Section0001.xhtml", true),
              DisplayCopy::DisplayFilename("Section0001.xhtml", true));
}
