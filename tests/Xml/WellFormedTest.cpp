/*
 * Tests DomUtil's well-formedness check and document loading. GetWellFormedError gives the line,
 * column and message of the first problem, or -1, -1 and an empty message, and IsWellFormed must
 * agree with it in every case. Chapter wraps a body in an XHTML 1.1 page, and EntityBomb builds a
 * deeply nested entity expansion. Further tests check that files named by external entities or
 * DTDs are not read, that entity expansion is capped, and that one parse's DOCTYPE declarations do
 * not carry over into the next parse.
 */
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

namespace {

const wxString Xhtml11Doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";

wxString Chapter(const wxString& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + Xhtml11Doctype +
           "\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>T</title></head>\n<body>\n" + body +
           "\n</body>\n</html>\n";
}

// Builds ten entity levels, each level's value referring to the previous level ten times. lol9
// therefore stands for 10^9 copies of "lol", although the text itself is only a few hundred bytes.
wxString EntityBomb()
{
    wxString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        text += wxString::Format("<!ENTITY lol%d \"", level);
        for (int i = 0; i < 10; ++i) {
            text += wxString::Format("&lol%d;", level - 1);
        }
        text += "\">\n";
    }
    return text + "]>\n<lolz>&lol9;</lolz>\n";
}

} // namespace

TEST(WellFormed, WellFormedTextsGiveNoError)
{
    struct Case
    {
        const char* name;
        wxString text;
    };
    const Case cases[] = {
        {"chapter with named entities", Chapter("<p>a&nbsp;b&eacute;c&euro;</p>")},
        {"bare element", "<r/>"},
        {"declaration naming another encoding", wxString(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9</r>")},
        {"standalone yes with an entity of the external grammar",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\n" + Xhtml11Doctype + "\n<html><p>&eacute;</p></html>"},
        // A notation declared twice is only a warning; warnings do not count.
        {"text whose only problem is a warning",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!NOTATION n SYSTEM \"x\"><!NOTATION n SYSTEM \"y\">]>\n<r/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WellFormedError error = DomUtil::GetWellFormedError(c.text);
        // Both position fields are -1 when nothing is wrong, and the message is printed if that
        // fails.
        EXPECT_EQ(-1, error.GetLine()) << error.GetMessage();
        EXPECT_EQ(-1, error.GetColumn());
        EXPECT_TRUE(error.GetMessage().empty());
        EXPECT_TRUE(DomUtil::IsWellFormed(c.text));
    }
}

TEST(WellFormed, MalformedTextsGiveTheFirstProblemsPlace)
{
    struct Case
    {
        const char* name;
        wxString text;
        int line;
        int column;
        const char* messagePart;
    };
    const Case cases[] = {
        // The column is the one just past the reference.
        {"undeclared entity", Chapter("<p>x &bogus; y</p>"), 6, 13, "bogus"},
        {"mismatched end tag", "<r>\n  <a></b>\n</r>", 2, 8, "a"},
        {"unbound attribute prefix", "<r x:y=\"1\"/>", 1, 13, "x"},
        {"second root element", "<r/><s/>", 1, 5, ""},
        {"empty text", "", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WellFormedError error = DomUtil::GetWellFormedError(c.text);
        EXPECT_EQ(c.line, error.GetLine()) << error.GetMessage();
        EXPECT_EQ(c.column, error.GetColumn());
        EXPECT_FALSE(error.GetMessage().empty());
        EXPECT_TRUE(error.GetMessage().Contains(c.messagePart)) << error.GetMessage();
        EXPECT_FALSE(DomUtil::IsWellFormed(c.text));
    }
}

TEST(WellFormed, OnlyTheFirstOfSeveralProblemsIsReported)
{
    const WellFormedError error = DomUtil::GetWellFormedError("<r>\n&one;\n&two;\n</r>");
    EXPECT_EQ(2, error.GetLine());
    EXPECT_TRUE(error.GetMessage().Contains("one")) << error.GetMessage();
}

// ---- Nothing outside the text is read, and nothing explodes

TEST(WellFormed, ExternalEntitiesAndDtdsAreNeverRead)
{
    // The temporary files hold "LEAKED" markers that would show up in the document or the message
    // if any parse read them.
    TestSupport::ScopedTempDir folder;
    const wxString secretFile = folder.Join("secret.txt");
    const wxString secretDtd = folder.Join("secret.dtd");
    TestSupport::WriteBytes(secretFile, "LEAKED-FILE");
    TestSupport::WriteBytes(secretDtd, "<!ENTITY leak \"LEAKED-DTD\">");

    // Where the unread file would have declared the entity, the check reports
    // it as undeclared: more proof that the file stayed unread.
    struct Case
    {
        const char* name;
        wxString text;
        bool wellFormed;
    };
    // A general entity declared as external counts as declared, so the text stays well formed and
    // the reference adds nothing, leaving "AB". In the parameter-entity and DTD cases, leak is
    // declared only inside the unread file, so it is undeclared and the check fails.
    const Case cases[] = {
        {"external general entity by path",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretFile + "\">]>\n<r><p>A&x;B</p></r>", true},
        {"external general entity by file URL",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretFile + "\">]>\n<r><p>A&x;B</p></r>", true},
        {"external parameter entity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + secretDtd + "\"> %p;]>\n<r><p>A&leak;B</p></r>", false},
        {"external DTD", "<!DOCTYPE r SYSTEM \"" + secretDtd + "\">\n<r><p>A&leak;B</p></r>", false},
        {"system file", "<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]>\n<r><p>A&x;B</p></r>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomDocumentPtr document;
        // Loading must not throw, even when the named files exist or the path is a system file.
        ASSERT_NO_THROW(document = DomUtil::LoadTextIntoDocument(c.text));
        const std::vector<xercesc::DOMElement*> paragraphs = DomUtil::GetElementsByLocalNameAnyNs(*document, "p");
        ASSERT_EQ(1u, paragraphs.size());
        EXPECT_EQ("AB", FromUtf16(paragraphs[0]->getTextContent()));
        EXPECT_FALSE(DomUtil::SerializeNode(*document).Contains("LEAKED"));
        const WellFormedError error = DomUtil::GetWellFormedError(c.text);
        // A reported line of -1 means the text was found well formed.
        EXPECT_EQ(c.wellFormed, error.GetLine() == -1) << error.GetMessage();
        EXPECT_FALSE(error.GetMessage().Contains("LEAKED"));
    }
}

TEST(WellFormed, EntityBombIsStoppedByTheExpansionLimit)
{
    const wxString bomb = EntityBomb();

    const WellFormedError error = DomUtil::GetWellFormedError(bomb);
    // The error carries a real line, and its message must mention expansion.
    EXPECT_GT(error.GetLine(), 0);
    EXPECT_TRUE(error.GetMessage().Contains("expansion")) << error.GetMessage();
    EXPECT_FALSE(DomUtil::IsWellFormed(bomb));

    // Loading reports the same limit by throwing the parser's SAXParseException instead of
    // returning an error.
    EXPECT_THROW(DomUtil::LoadTextIntoDocument(bomb), xercesc::SAXParseException);
}

TEST(WellFormed, ManyOrdinaryEntityReferencesStayWithinTheLimit)
{
    wxString body;
    // 20000 references to one entity, each expanding once, must stay under the limit that stops
    // EntityBomb.
    for (int i = 0; i < 20000; ++i) {
        body += "&nbsp;";
    }
    const wxString chapter = Chapter("<p>" + body + "</p>");
    EXPECT_TRUE(DomUtil::IsWellFormed(chapter));
    EXPECT_NO_THROW(DomUtil::LoadTextIntoDocument(chapter));
}

// The grammars of every parse come from one shared pool: what one text
// declares in its own DOCTYPE must not become known to the next.
TEST(WellFormed, AnEntityDeclaredInOneTextsDoctypeIsUnknownToTheNext)
{
    const wxString declaring = "<?xml version=\"1.0\"?>\n<!DOCTYPE html [ <!ENTITY own \"own text\"> ]>\n"
                               "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>&own;</p></body></html>";
    const wxString others[] = {
        Chapter("<p>&own; &eacute;</p>"),
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>&own;</p>"
        "</body></html>",
    };
    // Two rounds: a grammar left in the shared pool by parsing declaring would make the other
    // texts accept &own; in the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(DomUtil::IsWellFormed(declaring)) << DomUtil::GetWellFormedError(declaring).GetMessage();
        DomDocumentPtr parsed = DomUtil::LoadTextIntoDocument(declaring);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(FromUtf16(parsed->getDocumentElement()->getTextContent()), "own text");
        // Each other text uses &own; without declaring it, so it must fail both before and after
        // declaring has been parsed again.
        for (const wxString& other : others) {
            EXPECT_FALSE(DomUtil::IsWellFormed(other)) << other;
        }
    }
}
