/*
 * Checks three text-level repairs that run before parsing, each given whole text and returning new
 * text. RemoveStandaloneDecl drops a standalone pseudo-attribute only near the start.
 * ExpandDoctypeEntities inlines double-quoted internal entity declarations into the body. It
 * leaves the text to the parser when expansion would blow up or nothing qualifies.
 * DeclareUndeclaredPrefix adds a namespace declaration to the root tag when a prefix is used in
 * markup but never declared. Most tests are tables of named cases run under SCOPED_TRACE, so a
 * failure reports which case broke.
 */
#include <gtest/gtest.h>

#include "Xml/DomUtil.h"

namespace {

const wxString Xhtml11Doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";

// Nested declarations that would expand to 10^levels copies of "lol".
wxString EntityBomb(int levels)
{
    // Builds a DOCTYPE whose lol0 is the literal text and whose level n holds ten references to
    // level n-1, then puts one reference to the top level in the root; with levels = 2, lol1
    // stands for 10 copies and lol2 for 100, 300 characters in all.
    wxString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= levels; ++level) {
        text += wxString::Format("<!ENTITY lol%d \"", level);
        for (int i = 0; i < 10; ++i) {
            text += wxString::Format("&lol%d;", level - 1);
        }
        text += "\">\n";
    }
    text += wxString::Format("]>\n<lolz>&lol%d;</lolz>\n", levels);
    return text;
}

} // namespace

// ---- RemoveStandaloneDecl

TEST(DomTextRepairs, StandaloneDeclarationIsRemovedOnlyNearTheStart)
{
    struct Case
    {
        const char* name;
        wxString text;
        wxString expected;
    };
    // 160 characters, so after "<r>" the declaration starts at character 163, wholly past the
    // 150-character window.
    const wxString filler(wxUniChar('x'), 160);
    // Removal keeps the blank before the pseudo-attribute and drops the name, the equals sign
    // (with any blanks around it) and the quoted value; with 140 filler characters the word starts
    // at 144 but ends past 150, and the test expects it kept, so the whole declaration must fit in
    // the window.
    const Case cases[] = {
        {"double quotes, blank kept", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><r/>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" ?><r/>"},
        {"single quotes and yes", "<?xml version='1.0' standalone = 'yes'?><r/>", "<?xml version='1.0' ?><r/>"},
        {"no declaration", "<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?><r/>"},
        {"beyond character 150", "<r>" + filler + " standalone=\"yes\"</r>",
         "<r>" + filler + " standalone=\"yes\"</r>"},
        {"straddling character 150", "<r>" + filler.Left(140) + " standalone=\"yes\"</r>",
         "<r>" + filler.Left(140) + " standalone=\"yes\"</r>"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DomUtil::RemoveStandaloneDecl(c.text));
    }
}

TEST(DomTextRepairs, StandaloneRemovalKeepsTheRestOfALongText)
{
    // The body holds a second standalone text far past the window; only the one in the XML
    // declaration may go, and the 400 characters after it must come back unchanged.
    const wxString body = "<r>" + wxString(wxUniChar('y'), 400) + " standalone=\"yes\"</r>";
    EXPECT_EQ("<?xml version=\"1.0\" ?>" + body,
              DomUtil::RemoveStandaloneDecl("<?xml version=\"1.0\" standalone=\"yes\"?>" + body));
}

// ---- ExpandDoctypeEntities

TEST(DomTextRepairs, DeclaredEntitiesAreExpandedAndTheEmptySubsetGoes)
{
    struct Case
    {
        const char* name;
        wxString subset;
        wxString body;
        wxString expectedBody;
    };
    // Values may reference entities declared before or after them and are expanded through.
    // Character and built-in references such as &amp; and &#169; stay as written. A repeated name
    // takes its last value.
    const Case cases[] = {
        {"one declaration", "<!ENTITY ch1 \"Chapter One\">", "<p>&ch1;, again &ch1;</p>",
         "<p>Chapter One, again Chapter One</p>"},
        {"declarations back to back", "<!ENTITY a \"A\"><!ENTITY b \"B\"><!ENTITY c \"C\">", "<p>&c;&b;&a;</p>",
         "<p>CBA</p>"},
        {"declarations on separate lines", "\n  <!ENTITY aa \"1\">\n  <!ENTITY ab \"2\">\n", "<p>&ab;&aa;</p>",
         "<p>21</p>"},
        {"value refers to a later entity", "<!ENTITY outer \"[&inner;]\"><!ENTITY inner \"in\">", "<p>&outer;</p>",
         "<p>[in]</p>"},
        {"value refers to an earlier entity", "<!ENTITY zz \"Z\"><!ENTITY aa \"&zz;&zz;\">", "<p>&aa;</p>",
         "<p>ZZ</p>"},
        {"value with an ampersand stays literal", "<!ENTITY co \"AT&amp;T &#169;\">", "<p>&co;</p>",
         "<p>AT&amp;T &#169;</p>"},
        {"later declaration replaces the earlier value", "<!ENTITY v \"old\"><!ENTITY v \"new\">",
         "<p>&v;</p>", "<p>new</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE html [" + c.subset + "]>\n<html>" + c.body +
                              "</html>";
        // Once every declaration is inlined the subset is empty, and "[...]" is dropped while the
        // blank before it stays, giving "<!DOCTYPE html >".
        EXPECT_EQ("<?xml version=\"1.0\"?>\n<!DOCTYPE html >\n<html>" + c.expectedBody + "</html>",
                  DomUtil::ExpandDoctypeEntities(text));
    }
}

TEST(DomTextRepairs, ExpandedChapterParses)
{
    const wxString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                          "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\" [\n<!ENTITY ch1 \"Chapter &eacute;\">\n]>\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>&ch1;</title></head>"
                          "<body><p>&ch1;</p></body></html>";
    const wxString expanded = DomUtil::ExpandDoctypeEntities(text);
    // The public and system identifiers must survive, and only the subset goes; &eacute; inside
    // the value is not declared in the subset and so stays as a reference for the DTD to resolve.
    EXPECT_TRUE(expanded.Contains(Xhtml11Doctype.BeforeLast('>') + " >\n<html")) << expanded;
    EXPECT_TRUE(expanded.Contains("<p>Chapter &eacute;</p>")) << expanded;
    EXPECT_TRUE(DomUtil::IsWellFormed(expanded));
}

TEST(DomTextRepairs, TextsThatAreLeftUnchanged)
{
    struct Case
    {
        const char* name;
        wxString text;
    };
    // Each case is returned untouched: no subset, a first declaration only after character 500, a
    // value in single quotes, or a SYSTEM entity whose content would come from a file.
    const Case cases[] = {
        {"no declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html><p>&x;</p></html>"},
        {"first declaration after character 500",
         "<!DOCTYPE html [<!--" + wxString(wxUniChar('-'), 500) + "--><!ENTITY late \"L\">]><html>&late;</html>"},
        {"single-quoted value", "<!DOCTYPE html [<!ENTITY sq 'single'>]><html><p>&sq;</p></html>"},
        {"external entity", "<!DOCTYPE html [<!ENTITY ext SYSTEM \"/etc/hostname\">]><html><p>&ext;</p></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, DomUtil::ExpandDoctypeEntities(c.text));
    }
}

TEST(DomTextRepairs, OnlyDoubleQuotedDeclarationsAreExpandedBesideSingleQuotedOnes)
{
    const wxString text = "<!DOCTYPE html [<!ENTITY sq 'single'><!ENTITY dq \"double\">]><p>&sq;&dq;</p>";
    // When some declarations qualify and others do not, only the qualifying ones leave the subset
    // and are inlined; the rest keep the brackets and their references in the body.
    EXPECT_EQ("<!DOCTYPE html [<!ENTITY sq 'single'>]><p>&sq;double</p>", DomUtil::ExpandDoctypeEntities(text));
}

TEST(DomTextRepairs, CyclicDeclarationsEnd)
{
    const wxString text = "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\"><!ENTITY self \"&self;\">]><r>&a;&self;</r>";
    const wxString expanded = DomUtil::ExpandDoctypeEntities(text);
    // a and b refer to each other and self to itself; the call must still return, with the subset
    // gone and &self; left as a reference rather than expanded forever.
    EXPECT_TRUE(expanded.StartsWith("<!DOCTYPE r >")) << expanded;
    EXPECT_TRUE(expanded.Contains("&self;")) << expanded;
}

TEST(DomTextRepairs, NestedDeclarationsThatWouldExplodeAreLeftToTheParser)
{
    struct Case
    {
        int levels;
        bool expanded;
    };
    // Two levels give 100 copies, well within ten times the text; nine would give a billion.
    const Case cases[] = {{2, true}, {4, false}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const wxString bomb = EntityBomb(c.levels);
        const wxString result = DomUtil::ExpandDoctypeEntities(bomb);
        // Level 2 gives 300 characters against a text of about 240; level 4 would give 30,000
        // against about 400, so from there on the test expects the whole text back unchanged.
        if (c.expanded) {
            wxString hundred;
            for (int i = 0; i < 100; ++i) {
                hundred += "lol";
            }
            EXPECT_TRUE(result.Contains("<lolz>" + hundred + "</lolz>")) << result;
            EXPECT_FALSE(result.Contains("<!ENTITY"));
        } else {
            EXPECT_EQ(bomb, result);
        }
    }
}

// ---- DeclareUndeclaredPrefix

TEST(DomTextRepairs, AnUndeclaredPrefixIsDeclaredOnTheRootElementOnly)
{
    // The namespace URI handed in; the declaration the test expects is this prefix bound to it,
    // placed right after the root element's name.
    const wxString ops = "http://www.idpf.org/2007/ops";
    const wxString declared = " xmlns:epub=\"" + ops + "\"";
    struct Case
    {
        const char* name;
        wxString text;
        wxString expected;
    };
    // The comment and the entity value both contain "<", so the root element must be found by
    // skipping the XML declaration, comments and DOCTYPE, not by the first "<".
    const wxString prolog = "<?xml version=\"1.0\"?>\n<!-- <note> -->\n<!DOCTYPE html [ <!ENTITY a \"<b>\"> ]>\n";
    // A prefix counts only as an element or attribute name inside a tag, followed by a name
    // character that can start a name and preceded by a boundary. Any existing xmlns:epub, on any
    // element and with any URI, blocks the insertion, and blanks before "=" are allowed both in
    // uses and in declarations.
    const Case cases[] = {
        {"attribute after a prolog", prolog + "<html xmlns=\"x\"><body epub:type=\"bodymatter\"/></html>",
         prolog + "<html" + declared + " xmlns=\"x\"><body epub:type=\"bodymatter\"/></html>"},
        {"element, root without attributes", "<html><epub:switch id=\"s\"/></html>",
         "<html" + declared + "><epub:switch id=\"s\"/></html>"},
        {"root that is empty", "<html epub:prefix = \"z\"/>", "<html" + declared + " epub:prefix = \"z\"/>"},
        {"attribute after a line break, blanks before its =", "<html>\n<p\nepub:type\t =\"x\"/></html>",
         "<html" + declared + ">\n<p\nepub:type\t =\"x\"/></html>"},
        {"declared with blanks before the =", "<html xmlns:epub\n=\"other\"><p epub:type=\"x\"/></html>",
         "<html xmlns:epub\n=\"other\"><p epub:type=\"x\"/></html>"},
        {"prefix followed by no name", "<html><p epub:=\"x\" epub:1=\"y\"/></html>",
         "<html><p epub:=\"x\" epub:1=\"y\"/></html>"},
        {"declared on an inner element", "<html><body xmlns:epub=\"" + ops + "\" epub:type=\"x\"/></html>",
         "<html><body xmlns:epub=\"" + ops + "\" epub:type=\"x\"/></html>"},
        {"declared with another namespace", "<html xmlns:epub=\"other\"><p epub:type=\"x\"/></html>",
         "<html xmlns:epub=\"other\"><p epub:type=\"x\"/></html>"},
        {"prefix only in prose", "<html><p>say epub:type to it</p></html>", "<html><p>say epub:type to it</p></html>"},
        {"another prefix that ends alike", "<html><p myepub:type=\"x\"/></html>", "<html><p myepub:type=\"x\"/></html>"},
        {"no element", "epub:type=\"x\"", "epub:type=\"x\""},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DomUtil::DeclareUndeclaredPrefix(c.text, "epub", ops));
    }
}
