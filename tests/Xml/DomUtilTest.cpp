/*
 * Tests the DOM helpers that parse text or UTF-8 bytes into a Xerces document, write it back,
 * search it and build elements in it. Parsing resolves named entities of the XHTML and NCX
 * doctypes without network access and keeps references on serialisation. Parsing also rejects
 * nesting deeper than 1000 levels with a located SAXParseException. Each element and attribute
 * gets a location record as user data unless the WithoutLocations loader is used. Copies and built
 * elements carry none. Small helpers wrap a body in a chapter, find the first element by local
 * name in any namespace and join string arrays for one-line comparisons.
 */
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Xml/LocationAwareDOMParser.h"
#include "Xml/XmlPatterns.h"

namespace {

const wxString XhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Wraps a body in a full XHTML chapter with an XML declaration carrying standalone="no", the given
// doctype and a title, so parse tests see what real chapters contain.
wxString ChapterWithDoctype(const wxString& doctype, const wxString& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n" + doctype +
           "\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>T</title></head>\n<body>" + body +
           "</body>\n</html>\n";
}

const wxString Xhtml11Doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";

wxString Chapter(const wxString& body)
{
    return ChapterWithDoctype(Xhtml11Doctype, body);
}

// Returns a marker text rather than crashing when a lookup found nothing, so the failed EXPECT_EQ
// shows "(no node)" instead of dereferencing null.
wxString TextOf(const xercesc::DOMNode* node)
{
    return node == nullptr ? wxString("(no node)") : FromUtf16(node->getTextContent());
}

// Takes the first match in the order GetElementsByLocalNameAnyNs returns, which the search tests
// show to be document order.
xercesc::DOMElement* FirstElement(const DomDocumentPtr& document, const wxString& localName)
{
    const std::vector<xercesc::DOMElement*> found = DomUtil::GetElementsByLocalNameAnyNs(*document, localName);
    return found.empty() ? nullptr : found.front();
}

// Passing '\0' as the escape character writes items as they are, so an empty item shows up as two
// adjacent bars, as in "a|n|m||deep".
wxString Joined(const wxArrayString& items)
{
    return wxJoin(items, '|', '\0');
}

// The characters expected once "a&nbsp;b&eacute;c&euro;" has been parsed, built from UTF-8 bytes
// so the test does not depend on the source file's encoding.
const wxString NbspEacuteEuro = wxString::FromUTF8("a\xC2\xA0" "b\xC3\xA9" "c\xE2\x82\xAC");

} // namespace

// ---- Parsing and serialising

TEST(DomUtilParse, NamedEntitiesOfEveryXhtmlDoctypeAreResolvedFromMemory)
{
    struct Case
    {
        const char* name;
        wxString doctype;
    };
    const Case cases[] = {
        {"XHTML 1.1", Xhtml11Doctype},
        {"XHTML 1.0 Strict",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"},
        {"XHTML 1.0 Transitional",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"},
        {"XHTML 1.0 Frameset",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">"},
        {"XHTML 1.1 public id with a local system id",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"xhtml11.dtd\">"},
    };
    // Every case uses the same body, so a failure under one doctype means that doctype's entities
    // were not resolved from the built-in grammars, including a public id paired with a local
    // system id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString text = ChapterWithDoctype(c.doctype, "<p>a&nbsp;b&eacute;c&euro;</p>");
        DomDocumentPtr document;
        ASSERT_NO_THROW(document = DomUtil::LoadTextIntoDocument(text));
        ASSERT_TRUE(document);
        EXPECT_EQ(NbspEacuteEuro, TextOf(FirstElement(document, "p")));
        EXPECT_TRUE(DomUtil::IsWellFormed(text));
    }
}

TEST(DomUtilParse, ChapterRoundTripKeepsEntityReferencesAndDoctype)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(Chapter("<p>a&nbsp;b&eacute;c&euro;</p>"));
    const wxString written = DomUtil::GetDomAsString(*document);

    // GetDomAsString must declare UTF-8 and must not turn the source's standalone="no" into "yes";
    // the doctype is compared without its ">" because the writer may put content or blanks before
    // it.
    EXPECT_TRUE(written.StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << written;
    EXPECT_FALSE(written.Contains("standalone=\"yes\""));
    EXPECT_TRUE(written.Contains(Xhtml11Doctype.BeforeLast('>'))) << written;
    EXPECT_TRUE(written.Contains("<p>a&nbsp;b&eacute;c&euro;</p>")) << written;
    EXPECT_TRUE(DomUtil::IsWellFormed(written));

    const DomDocumentPtr reread = DomUtil::LoadTextIntoDocument(written);
    EXPECT_EQ(NbspEacuteEuro, TextOf(FirstElement(reread, "p")));
}

TEST(DomUtilParse, NcxIsParsedWithItsGrammarFromMemory)
{
    const wxString ncx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" "
        "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">\n"
        "<head><meta name=\"dtb:uid\" content=\"x\"/></head>\n"
        "<docTitle><text>Book</text></docTitle>\n"
        "<navMap><navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
        "<content src=\"Text/one.xhtml\"/></navPoint></navMap>\n"
        "</ncx>\n";
    // The doctype names a remote NCX grammar; the parse must succeed without fetching it and must
    // still apply its attribute defaults.
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(ncx);
    xercesc::DOMElement* root = document->getDocumentElement();
    EXPECT_EQ("ncx", DomUtil::GetNodeName(*root));
    // The version attribute is absent from the text: only the NCX grammar can have supplied it.
    EXPECT_EQ("2005-1", FromUtf16(root->getAttribute(u"version")));
    // FirstElement ignores namespaces, so "content" is found although it sits in the NCX default
    // namespace.
    EXPECT_EQ("Text/one.xhtml", FromUtf16(FirstElement(document, "content")->getAttribute(u"src")));
    EXPECT_TRUE(DomUtil::GetDomAsString(*document).Contains("<docTitle>"));
    EXPECT_TRUE(DomUtil::IsWellFormed(ncx));
}

TEST(DomUtilParse, OpfRoundTripKeepsPrefixedMetadata)
{
    const wxString opf =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\" version=\"2.0\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
        L"<dc:title>Caf\u00e9</dc:title><dc:creator opf:role=\"aut\">A</dc:creator>\n"
        "</metadata>\n<manifest><item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
        "</manifest>\n<spine toc=\"ncx\"/>\n</package>";
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(opf);

    // The same local name in the OPF namespace must give nothing, showing the lookup matches
    // namespace URI as well as local name.
    const std::vector<xercesc::DOMElement*> titles =
        DomUtil::GetElementsByLocalName(*document, "title", "http://purl.org/dc/elements/1.1/");
    ASSERT_EQ(1u, titles.size());
    EXPECT_EQ(wxString::FromUTF8("Caf\xC3\xA9"), TextOf(titles[0]));
    EXPECT_TRUE(DomUtil::GetElementsByLocalName(*document, "title", "http://www.idpf.org/2007/opf").empty());

    const wxString written = DomUtil::GetDomAsString(*document);
    EXPECT_TRUE(written.Contains("<dc:creator opf:role=\"aut\">A</dc:creator>")) << written;
    EXPECT_TRUE(written.Contains("encoding=\"UTF-8\""));
}

TEST(DomUtilParse, CharactersOutsideTheBasicPlaneSurviveParseAndSerialise)
{
    // A code point above 0xFFFF is a surrogate pair in UTF-16, so one copy given as a character
    // and one as a hex reference test both paths in and the pair's recombination on the way out.
    const wxString grin(wxUniChar(0x1F600));
    const wxString text = Chapter("<p>" + grin + "&#x1F601;</p>");
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(text);

    const wxString expected = grin + wxString(wxUniChar(0x1F601));
    EXPECT_EQ(expected, TextOf(FirstElement(document, "p")));
    EXPECT_TRUE(DomUtil::GetDomAsString(*document).Contains("<p>" + expected + "</p>"));
}

TEST(DomUtilParse, DeclaredEncodingIsIgnoredAndWrittenBackAsUtf8)
{
    // The text is already characters; a declaration naming another encoding must not re-decode it.
    const wxString text(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9\u4e2d</r>");
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(text);
    // The text is compared to UTF-8 bytes decoded by wx, so it holds the characters as given, not
    // Latin-1 readings of their bytes.
    EXPECT_EQ(wxString::FromUTF8("\xC3\xA9\xE4\xB8\xAD"), TextOf(document->getDocumentElement()));
    EXPECT_TRUE(DomUtil::GetDomAsString(*document).StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
}

TEST(DomUtilParse, SerialisedTextCarriesNoByteOrderMark)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r/>");
    // SerializeNode keeps the library's own UTF-16 declaration, unlike GetDomAsString, and its
    // result must start with "<", not a byte order mark.
    const wxString written = DomUtil::SerializeNode(*document);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(wxUniChar('<'), written[0]);
    EXPECT_TRUE(written.Contains("encoding=\"UTF-16\"")) << written;
}

TEST(DomUtilParse, SerialisingAnElementWritesOnlyThatElement)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r><a x=\"1\">t</a><b/></r>");
    // Serialising one element must leave out its siblings and parent and must add no XML
    // declaration.
    EXPECT_EQ("<a x=\"1\">t</a>", DomUtil::SerializeNode(*FirstElement(document, "a")));
}

TEST(DomUtilParse, GetDomAsStringRewritesOnlyTheLeadingDeclaration)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        Chapter("<p>Set encoding=\"latin1\" and encoding='koi8-r' here.</p>"));
    const wxString written = DomUtil::GetDomAsString(*document);
    // The writer adds a blank before "?>", and the encoding in the declaration becomes UTF-8 while
    // standalone="no" stays; encoding texts in the paragraph must be left as they are.
    EXPECT_TRUE(written.StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>")) << written;
    EXPECT_TRUE(written.Contains("<p>Set encoding=\"latin1\" and encoding='koi8-r' here.</p>")) << written;
}

TEST(DomUtilParse, StandaloneYesIsParsedAsIfAbsent)
{
    // With standalone="yes" an entity declared only in the external DTD would be a fatal error.
    const wxString text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n" + Xhtml11Doctype +
                          "\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title></head>"
                          "<body><p>&eacute;</p></body></html>";
    DomDocumentPtr document;
    ASSERT_NO_THROW(document = DomUtil::LoadTextIntoDocument(text));
    EXPECT_EQ(wxString(wxUniChar(0xE9)), TextOf(FirstElement(document, "p")));
    EXPECT_TRUE(DomUtil::IsWellFormed(text));
}

TEST(DomUtilParse, MalformedTextRaisesTheParseExceptionWithItsPlace)
{
    const wxString text = "<r>\n<a></b>\n</r>";
    try {
        DomUtil::LoadTextIntoDocument(text);
        FAIL() << "no exception";
    } catch (const xercesc::SAXParseException& exception) {
        EXPECT_EQ(2u, exception.getLineNumber());
        EXPECT_GT(exception.getColumnNumber(), 0u);
    }
    EXPECT_THROW(DomUtil::LoadTextIntoDocument(wxString()), xercesc::SAXParseException);
}

TEST(DomUtilParse, TextNestedTooDeepIsRefusedAsNotWellFormedWithItsLine)
{
    wxString deep = "<r>\n";
    for (int level = 0; level < 3000; ++level) {
        deep += "<a>";
    }
    for (int level = 0; level < 3000; ++level) {
        deep += "</a>";
    }
    deep += "</r>";
    for (const bool withLocations : {true, false}) {
        try {
            // The conditional picks which loader runs on each pass; either must throw, and
            // reaching the next line means it did not.
            withLocations ? DomUtil::LoadTextIntoDocument(deep) : DomUtil::LoadTextIntoDocumentWithoutLocations(deep);
            ADD_FAILURE() << "no exception";
        } catch (const xercesc::SAXParseException& exception) {
            EXPECT_EQ(2u, exception.getLineNumber());
            EXPECT_EQ("the elements are nested more than 1000 levels deep", FromUtf16(exception.getMessage()));
        }
    }
}

TEST(DomUtilParse, CopyIsIndependentOfTheOriginal)
{
    // The attribute is set on the source before the copy is serialised, and the source is then
    // released, so the copy must neither see the change nor depend on the source's memory.
    DomDocumentPtr original = DomUtil::LoadTextIntoDocument("<r><a>x</a></r>");
    const DomDocumentPtr copy = DomUtil::CopyDocument(*original);
    original->getDocumentElement()->setAttribute(u"changed", u"yes");
    const wxString before = DomUtil::SerializeNode(*copy);
    original.reset();

    EXPECT_EQ("x", TextOf(FirstElement(copy, "a")));
    EXPECT_EQ(before, DomUtil::SerializeNode(*copy));
    EXPECT_FALSE(before.Contains("changed"));
}

TEST(DomUtilParse, WrapDocumentOfNullIsEmpty)
{
    // A null document must give an empty pointer, which tests as false.
    EXPECT_FALSE(DomUtil::WrapDocument(nullptr));
}

// ---- Location records

namespace {

const XercesExt::LocationInfo* LocationOf(const xercesc::DOMNode* node)
{
    // Reads the record the located parser stores under LocationInfoKey; a null result means the
    // node has none.
    return static_cast<const XercesExt::LocationInfo*>(node->getUserData(XercesExt::LocationInfoKey));
}

} // namespace

TEST(DomUtilLocation, EveryElementAndAttributeCarriesWhereItsStartTagEnded)
{
    // The three start tags end at 1:4, 2:18 and 3:5: "<r>" is three characters, "  <a x=\"1\"
    // y=\"2\">" seventeen and "<b/>" four, and each column is one past the ">".
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r>\n  <a x=\"1\" y=\"2\">t</a>\n<b/></r>");
    struct Case
    {
        const char* element;
        int line;
        int column;
    };
    // The column is the one just past the start tag's ">".
    const Case cases[] = {{"r", 1, 4}, {"a", 2, 18}, {"b", 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const xercesc::DOMElement* element = FirstElement(document, c.element);
        ASSERT_NE(nullptr, element);
        const XercesExt::LocationInfo* location = LocationOf(element);
        ASSERT_NE(nullptr, location);
        EXPECT_EQ(c.line, location->m_line);
        EXPECT_EQ(c.column, location->m_column);

        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        // Each attribute must have its own record, a different pointer, but with the same line and
        // column as its element's.
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const XercesExt::LocationInfo* attributeLocation = LocationOf(attributes->item(i));
            ASSERT_NE(nullptr, attributeLocation);
            EXPECT_NE(location, attributeLocation);
            EXPECT_EQ(location->m_line, attributeLocation->m_line);
            EXPECT_EQ(location->m_column, attributeLocation->m_column);
        }
    }
    EXPECT_EQ(2u, FirstElement(document, "a")->getAttributes()->getLength());
}

TEST(DomUtilLocation, ANodeTakenOutOfTheTreeKeepsItsRecordUntilTheDocumentGoes)
{
    // Repairs take elements out without releasing them; their records go
    // with the document (the leak checker of a sanitized build sees the rest).
    DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r><a x=\"1\"><b y=\"2\"/></a><c/></r>");
    xercesc::DOMElement* a = FirstElement(document, "a");
    ASSERT_NE(nullptr, a);
    a->getParentNode()->removeChild(a);
    const XercesExt::LocationInfo* location = LocationOf(a->getFirstChild());
    ASSERT_NE(nullptr, location);
    EXPECT_EQ(1, location->m_line);
    EXPECT_EQ(23, location->m_column);
    EXPECT_NE(nullptr, LocationOf(a->getAttributeNode(u"x")));
    document.reset();
}

TEST(DomUtilLocation, AParseWithoutLocationsGivesTheSameDocumentWithoutRecords)
{
    const wxString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                          "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
                          "<body><p class=\"c\">caf&eacute; &amp; <a href=\"x.html#n\">x</a></p></body></html>";
    const DomDocumentPtr located = DomUtil::LoadTextIntoDocument(text);
    const DomDocumentPtr plain = DomUtil::LoadTextIntoDocumentWithoutLocations(text);
    ASSERT_TRUE(located && plain);
    // Equal serialisations show that skipping the records changes nothing in the tree, including
    // resolved entities; the null checks show that no records are stored.
    EXPECT_EQ(DomUtil::GetDomAsString(*plain), DomUtil::GetDomAsString(*located));
    const xercesc::DOMElement* paragraph = FirstElement(plain, "p");
    ASSERT_NE(nullptr, paragraph);
    EXPECT_EQ(nullptr, LocationOf(paragraph));
    EXPECT_EQ(nullptr, LocationOf(paragraph->getAttributes()->item(0)));
    EXPECT_THROW(DomUtil::LoadTextIntoDocumentWithoutLocations("<r><a></r>"), xercesc::SAXParseException);
}

TEST(DomUtilLocation, CopiesAndNewElementsCarryNoRecords)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r><a/></r>");
    // The copy's nodes are new nodes made by the library, so none should carry the records stored
    // on the parsed ones.
    const DomDocumentPtr copy = DomUtil::CopyDocument(*document);
    EXPECT_NE(nullptr, LocationOf(document->getDocumentElement()));
    EXPECT_EQ(nullptr, LocationOf(copy->getDocumentElement()));
    EXPECT_EQ(nullptr, LocationOf(FirstElement(copy, "a")));
}

// ---- Searching and reading

TEST(DomUtilSearch, ElementsByLocalNameHonourTheNamespace)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><item/><b:item/><x><item/></x></r>");
    // The unprefixed item and the one under x both inherit urn:a from the root, giving 2; b:item
    // is the one in urn:b.
    EXPECT_EQ(2u, DomUtil::GetElementsByLocalName(*document, "item", "urn:a").size());
    EXPECT_EQ(1u, DomUtil::GetElementsByLocalName(*document, "item", "urn:b").size());
    EXPECT_EQ(0u, DomUtil::GetElementsByLocalName(*document, "item", "urn:c").size());
    EXPECT_EQ(3u, DomUtil::GetElementsByLocalNameAnyNs(*document, "item").size());
    // Matching uses local names, so a prefixed name finds nothing even though b:item is in the
    // text.
    EXPECT_EQ(0u, DomUtil::GetElementsByLocalNameAnyNs(*document, "b:item").size());
}

TEST(DomUtilSearch, ElementsAnEntityStandsForAreFoundAndSoAreThoseAfterThem)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        "<!DOCTYPE r [<!ENTITY inner \"<item n='2'/>\"><!ENTITY e \"<x><item n='1'/>&inner;</x>\">]>"
        "<r xmlns=\"urn:a\"><head>&e;</head><item n='3'/></r>");
    wxArrayString found;
    for (const xercesc::DOMElement* item : DomUtil::GetElementsByLocalName(*document, "item", "urn:a")) {
        found.Add(FromUtf16(item->getAttribute(u"n")));
    }
    // Items inside expanded entity content, nested two deep, come first and the item after them
    // comes last, all in document order.
    EXPECT_EQ(Joined(found), "1|2|3");
}

TEST(DomUtilEntities, ReferencesGiveWayToWritableCopiesOfWhatTheyStandFor)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        "<!DOCTYPE r [<!ENTITY name \"Ada\"><!ENTITY e \"<b>&name; Author</b>\">]>"
        "<r><t>By &e;, &name;.</t></r>");

    // Replaces each entity reference with copies of its content; the checks below show that the
    // copies are writable and that adjacent text nodes are joined.
    DomUtil::ExpandEntityReferences(*document);

    xercesc::DOMElement* t = FirstElement(document, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextOf(t), "By Ada Author, Ada.");
    // Adjacent texts are one node again, and what the entity held can be edited.
    ASSERT_NE(t->getFirstChild(), nullptr);
    EXPECT_EQ(t->getFirstChild()->getNodeType(), xercesc::DOMNode::TEXT_NODE);
    // "By " standing alone as the first child shows the references are gone and the surrounding
    // text was not left split into extra nodes.
    EXPECT_EQ(FromUtf16(t->getFirstChild()->getNodeValue()), "By ");
    xercesc::DOMElement* b = FirstElement(document, "b");
    ASSERT_NE(b, nullptr);
    // Children of an entity reference are read-only in the DOM, so these calls would throw if the
    // element were still under a reference.
    EXPECT_NO_THROW(b->setAttribute(u"class", u"kept"));
    EXPECT_NO_THROW(b->setTextContent(u"Grace"));
    // Written out, the element needs no declaration to be read again.
    const wxString written = DomUtil::SerializeNode(*document->getDocumentElement());
    // No "&" in the output means neither entity references nor escapes remain, so reparsing needs
    // no DOCTYPE.
    EXPECT_EQ(written.Find("&"), wxNOT_FOUND) << written;
    EXPECT_EQ(TextOf(DomUtil::LoadTextIntoDocument(written)->getDocumentElement()), "By Grace, Ada.");
}

TEST(DomUtilSearch, ChildrenComeInOrder)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r>t<a/><!--c--><b><c/></b>u</r>");
    const xercesc::DOMElement* root = document->getDocumentElement();

    wxArrayString elementNames;
    for (const xercesc::DOMElement* child : DomUtil::GetElementChildren(*root)) {
        elementNames.Add(DomUtil::GetNodeName(*child));
    }
    EXPECT_EQ("a|b", Joined(elementNames));

    wxArrayString nodeNames;
    for (const xercesc::DOMNode* child : DomUtil::GetNodeChildren(*root)) {
        nodeNames.Add(DomUtil::GetNodeName(*child));
    }
    // GetNodeChildren keeps text and comment nodes, named "#text" and "#comment", in order, while
    // GetElementChildren keeps only a and b and not the grandchild c.
    EXPECT_EQ("#text|a|#comment|b|#text", Joined(nodeNames));
    EXPECT_TRUE(DomUtil::GetElementChildren(*FirstElement(document, "a")).empty());
}

TEST(DomUtilSearch, NamesWithAndWithoutPrefix)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        "<r xmlns:dc=\"urn:dc\" xmlns:opf=\"urn:opf\"><dc:creator opf:role=\"aut\"/></r>");
    const xercesc::DOMElement* creator = FirstElement(document, "creator");
    // For a prefixed element both GetNodeName and GetNameWithoutPrefix give the local name here.
    EXPECT_EQ("creator", DomUtil::GetNodeName(*creator));
    EXPECT_EQ("creator", DomUtil::GetNameWithoutPrefix(*creator));
    EXPECT_EQ("role", DomUtil::GetNameWithoutPrefix(*creator->getAttributeNode(u"opf:role")));
    EXPECT_EQ("r", DomUtil::GetNameWithoutPrefix(*document->getDocumentElement()));
}

TEST(DomUtilSearch, AttributeMapIsKeyedByNameWithoutPrefix)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(
        "<r xmlns:a=\"urn:a\" xmlns:z=\"urn:z\"><e id=\"i\" a:k=\"first\" z:k=\"second\"/></r>");
    const std::map<wxString, wxString> attributes = DomUtil::GetNodeAttributeMap(*FirstElement(document, "e"));
    EXPECT_EQ("i", attributes.at("id"));
    ASSERT_EQ(1u, attributes.count("k"));
    // a:k and z:k share the key "k"; the test expects one entry, holding z:k's value, the later
    // attribute.
    EXPECT_EQ("second", attributes.at("k"));
    EXPECT_TRUE(DomUtil::GetNodeAttributeMap(*document).empty());
}

TEST(DomUtilSearch, SubtreeIdsInPreorder)
{
    // Ids come from id attributes, or from name on a or A elements, in preorder. The a with id=""
    // and name="x" yields the empty id, and the div's name is ignored, giving five entries.
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(Chapter(
        "<p id=\"a\">x</p><a name=\"n\">y</a><A name=\"m\">z</A><a id=\"\" name=\"x\">w</a>"
        "<div name=\"not-an-anchor\"><span id=\"deep\"/></div>"));
    const xercesc::DOMElement* body = FirstElement(document, "body");
    const wxArrayString ids = DomUtil::GetSubtreeIds(*body);
    ASSERT_EQ(5u, ids.size());
    EXPECT_EQ("a|n|m||deep", Joined(ids));

    // A text node is no element and yields nothing.
    EXPECT_TRUE(DomUtil::GetSubtreeIds(*FirstElement(document, "p")->getFirstChild()).empty());
}

// A tree deeper than any text the parser takes, built by hand: the searches
// walk it without a call per level.
TEST(DomUtilSearch, SearchesWalkATreeOfAnyDepth)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r/>");
    xercesc::DOMNode* parent = document->getDocumentElement();
    // Depth 200000 is far beyond the parser's 1000-level limit, so only hand-built trees reach it;
    // levels alternate ids, so level 0 gives "even" and level 199999 gives "odd".
    const size_t depth = 200000;
    for (size_t level = 0; level < depth; ++level) {
        xercesc::DOMElement* child = document->createElement(u"img");
        child->setAttribute(u"id", level % 2 == 0 ? u"even" : u"odd");
        parent->appendChild(child);
        parent = child;
    }
    parent->appendChild(document->createTextNode(u"end"));

    wxArrayString names;
    names.Add("img");
    EXPECT_EQ(depth, DomUtil::GetNodesByNames(*document->getDocumentElement(), names).size());
    const wxArrayString ids = DomUtil::GetSubtreeIds(*document->getDocumentElement());
    ASSERT_EQ(depth, ids.size());
    EXPECT_EQ("even", ids.front());
    EXPECT_EQ("odd", ids.back());

    // The library releases a document one call per level: the chain is
    // taken apart from below first.
    while (parent != document->getDocumentElement()) {
        xercesc::DOMNode* above = parent->getParentNode();
        above->removeChild(parent);
        parent = above;
    }
}

TEST(DomUtilSearch, NodesByNamesIncludeTheStartNodeAndIgnoreCase)
{
    const DomDocumentPtr document =
        DomUtil::LoadTextIntoDocument("<IMG><p><img/><Image/></p><video/><imgx/></IMG>");
    wxArrayString names;
    names.Add("img");
    names.Add("image");
    wxArrayString found;
    for (const xercesc::DOMNode* node : DomUtil::GetNodesByNames(*document->getDocumentElement(), names)) {
        found.Add(DomUtil::GetNodeName(*node));
    }
    EXPECT_EQ("IMG|img|Image", Joined(found));
}

// The search compares names where the parser keeps them; it must find exactly
// what comparing the names as texts without regard to case finds, also for
// names that are not ASCII, prefixed names, text, comments and instructions.
TEST(DomUtilSearch, NodesByNamesMatchTheTextComparisonOnOddNames)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(
        "<root xmlns:s=\"urn:s\"><?link x?><!--a--><A/><s:a/><\xc3\xa0/><\xc3\xa5/>"
        "<\xe2\x84\xaaink/><link/><LINK/><lin/><links/><\xc4\xb0MG/><\xf0\x90\x90\x80/>"
        "<![CDATA[a]]>text</root>"));
    ASSERT_TRUE(document);
    // The list covers a prefixed element, non-ASCII and case-folding names, a name outside the
    // basic plane, node-type names of text, comments and CDATA, and the empty name; each is paired
    // with "video" to check that any name in the list matches.
    const wxString nameLists[] = {"a", "link", "kink", "img", wxString::FromUTF8("\xc3\xa0"), wxString::FromUTF8("\xf0\x90\x90\xa8"),
                                  "#text", "#comment", "#cdata-section", ""};
    for (const wxString& name : nameLists) {
        wxArrayString names;
        names.Add(name);
        names.Add("video");
        std::vector<xercesc::DOMNode*> expected;
        // A stack seeded with the root gives the reference result that GetNodesByNames must equal
        // node for node, order included.
        std::vector<xercesc::DOMNode*> pending{document->getDocumentElement()};
        // Depth first in document order, as the search walks.
        while (!pending.empty()) {
            xercesc::DOMNode* node = pending.back();
            pending.pop_back();
            for (const wxString& candidate : names) {
                if (DomUtil::GetNodeName(*node).IsSameAs(candidate, false)) {
                    expected.push_back(node);
                    break;
                }
            }
            std::vector<xercesc::DOMNode*> children;
            for (xercesc::DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
                children.push_back(child);
            }
            // Children are pushed last to first so the first child is popped next, which yields
            // preorder.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        EXPECT_EQ(expected, DomUtil::GetNodesByNames(*document->getDocumentElement(), names)) << name;
    }
}

TEST(DomUtilSearch, MediaPaths)
{
    wxArrayString mediaNames = ImageTagNames;
    WX_APPEND_ARRAY(mediaNames, VideoTagNames);
    WX_APPEND_ARRAY(mediaNames, AudioTagNames);

    struct Case
    {
        const char* name;
        wxString body;
        wxString expectedPaths;
        wxString expectedWithRepeats;
    };
    // GetMediaPaths drops repeats and GetMediaPathsFromNodes keeps them. Both skip empty values,
    // prefer src over xlink:href, include posters and every srcset URL, and decode percent escapes
    // that form valid UTF-8. An xlink:href value is expected undecoded.
    const Case cases[] = {
        {"the same image twice", "<p><img src=\"../Images/a%20b.png\" alt=\"\"/></p><p><img src=\"../Images/a%20b.png\" alt=\"\"/></p>",
         "../Images/a b.png", "../Images/a b.png|../Images/a b.png"},
        {"svg image with xlink:href only",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
         "<image xlink:href=\"x%20y.png\"/></svg>",
         "x%20y.png", "x%20y.png"},
        {"media in document order",
         "<video src=\"v.mp4\"/><audio src=\"s.mp3\"/><img src=\"i.png\" alt=\"\"/>", "v.mp4|s.mp3|i.png",
         "v.mp4|s.mp3|i.png"},
        {"src wins over xlink:href and empty values are skipped",
         "<img src=\"\" alt=\"\"/><svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image src=\"s.png\" xlink:href=\"h.png\"/></svg>",
         "s.png", "s.png"},
        {"non-ASCII escapes decode as UTF-8", "<img src=\"caf%C3%A9.png\" alt=\"\"/>",
         wxString::FromUTF8("caf\xC3\xA9.png"), wxString::FromUTF8("caf\xC3\xA9.png")},
        {"escapes that are not UTF-8 keep the raw value", "<img src=\"caf%E9.png\" alt=\"\"/>", "caf%E9.png",
         "caf%E9.png"},
        {"a video's poster and every URL of a source list, decoded",
         "<video src=\"v.mp4\" poster=\"p%20q.png\"/><img src=\"a.png\" srcset=\"a.png 1x, b%20c.png 2x\" alt=\"\"/>",
         "v.mp4|p q.png|a.png|b c.png", "v.mp4|p q.png|a.png|a.png|b c.png"},
        {"no media", "<p>text</p>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(Chapter(c.body));
        EXPECT_EQ(c.expectedPaths, Joined(DomUtil::GetMediaPaths(*document, mediaNames)));
        EXPECT_EQ(c.expectedWithRepeats, Joined(DomUtil::GetMediaPathsFromNodes(*document, mediaNames)));
    }
}

// ---- Building

TEST(DomUtilBuild, ElementWithAttributesIsMadeInTheNamespaceAndNotInserted)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<package xmlns=\"http://www.idpf.org/2007/opf\"/>");
    const std::map<wxString, wxString> attributes = {
        {"media-type", "application/xhtml+xml"}, {"id", "c1"}, {"href", "Text/a&b.xhtml"}};
    // The element is made in the given namespace, with the map's attributes, and not attached: its
    // parent must be null until appendChild.
    xercesc::DOMElement* item =
        DomUtil::CreateElementWithAttributes("item", "http://www.idpf.org/2007/opf", *document, attributes);

    ASSERT_NE(nullptr, item);
    EXPECT_EQ(nullptr, item->getParentNode());
    EXPECT_EQ("http://www.idpf.org/2007/opf", FromUtf16(item->getNamespaceURI()));
    EXPECT_EQ("item", FromUtf16(item->getLocalName()));
    EXPECT_EQ(attributes, DomUtil::GetNodeAttributeMap(*item));

    document->getDocumentElement()->appendChild(item);
    // Attributes come out in the map's key order, and the "&" in href is escaped as "&amp;".
    EXPECT_TRUE(DomUtil::SerializeNode(*document->getDocumentElement())
                    .Contains("<item href=\"Text/a&amp;b.xhtml\" id=\"c1\" media-type=\"application/xhtml+xml\"/>"));
}

TEST(DomUtilBuild, PrefixedElementAndNoNamespace)
{
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument("<r/>");
    xercesc::DOMElement* title =
        DomUtil::CreateElementWithAttributes("dc:title", "http://purl.org/dc/elements/1.1/", *document, {});
    EXPECT_EQ("dc", FromUtf16(title->getPrefix()));
    EXPECT_EQ("title", DomUtil::GetNodeName(*title));

    // An empty namespace string gives an element in no namespace, with a null URI and not an empty
    // one.
    xercesc::DOMElement* plain = DomUtil::CreateElementWithAttributes("plain", "", *document, {{"k", "v"}});
    EXPECT_EQ(nullptr, plain->getNamespaceURI());
    EXPECT_EQ("v", FromUtf16(plain->getAttribute(u"k")));

    // A prefixed name with no namespace is a DOM namespace error and must throw.
    EXPECT_THROW(DomUtil::CreateElementWithAttributes("dc:title", "", *document, {}), xercesc::DOMException);
}

// A chapter held as UTF-8 is parsed, tested and written from its bytes:
// each must come out as the same chapter given as text does.
TEST(DomUtilUtf8, BytesAreReadAndWrittenAsTheTextIs)
{
    const wxString grin(wxUniChar(0x1F600));
    // The cases cover non-ASCII and outside-plane characters, a declaration naming another
    // encoding, a doctype with standalone, texts starting with U+FEFF or U+FFFE, a malformed text
    // and the empty text.
    const std::vector<wxString> texts = {
        Chapter(wxString(L"<p>caf\u00e9 \u00a0\u4e2d</p>") + "<p>" + grin + "&#x1F601;</p>"),
        // a declaration naming another encoding, and one with standalone
        wxString(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9</r>"),
        ChapterWithDoctype(Xhtml11Doctype, wxString(L"<p>\u00e9</p>")),
        wxString(L"\ufeff<r>\u00e9</r>"),
        wxString(L"\ufffe<r>\u00e9</r>"),
        "<r><unclosed></r>",
        "",
    };
    for (const wxString& text : texts) {
        const wxScopedCharBuffer encoded = text.utf8_str();
        const std::string bytes(encoded.data(), encoded.length());
        // The byte and text checks must agree, well-formed or not; when not, the byte loader must
        // throw as the text loader does.
        EXPECT_EQ(DomUtil::IsWellFormed(text), DomUtil::IsWellFormedUtf8(bytes)) << text;
        if (!DomUtil::IsWellFormed(text)) {
            EXPECT_THROW(DomUtil::LoadUtf8IntoDocumentWithoutLocations(bytes), xercesc::SAXParseException) << text;
            continue;
        }
        // For well-formed input, the text route, serialised and then encoded to UTF-8, must give
        // exactly the bytes that the byte route writes.
        const wxString serialised = DomUtil::GetDomAsString(*DomUtil::LoadTextIntoDocumentWithoutLocations(text));
        const wxScopedCharBuffer written = serialised.utf8_str();
        EXPECT_EQ(std::string(written.data(), written.length()),
                  DomUtil::GetDomAsUtf8(*DomUtil::LoadUtf8IntoDocumentWithoutLocations(bytes)))
            << text;
    }
}
