#include "Xml/DomUtil.h"

#include <algorithm>
#include <string_view>

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <wx/regex.h>

#include "Util/Utf16.h"
#include "Xml/EmbeddedEntityResolver.h"
#include "Xml/EmbeddedGrammarPool.h"
#include "Xml/ErrorResultCollector.h"
#include "Xml/LocationAwareDOMParser.h"
#include "Xml/MarkupBounds.h"
#include "Xml/WellFormednessReader.h"
#include "Xml/XmlPatterns.h"

namespace DomUtil {

namespace {

// Far above what a real chapter needs (each use of a named character entity
// counts once), far below what a nested-entity bomb asks for.
const XMLSize_t EntityExpansionLimit = 100000;

// The text reaches the parser as its own UTF-16 code units; naming the
// encoding makes the parser ignore whatever the XML declaration claims.
const XMLCh TextEncoding[] = u"UTF16";
const XMLCh TextBufferId[] = u"empty";
const XMLCh Utf8Encoding[] = u"UTF-8";

// The input borrows the code units, which must outlive the parse.
std::unique_ptr<xercesc::MemBufInputSource> MakeTextInput(const std::u16string& units)
{
    std::unique_ptr<xercesc::MemBufInputSource> input(new xercesc::MemBufInputSource(
        reinterpret_cast<const XMLByte*>(units.data()), units.size() * sizeof(char16_t), TextBufferId, false));
    input->setEncoding(TextEncoding);
    return input;
}

struct SerializerRelease
{
    void operator()(xercesc::DOMLSSerializer* serializer) const { serializer->release(); }
};

struct XmlStringRelease
{
    void operator()(XMLCh* text) const { xercesc::XMLPlatformUtils::fgMemoryManager->deallocate(text); }
};

const wxUniChar ByteOrderMark = 0xFEFF;

// Only the declaration at the very start names the encoding; the same words
// in the body are the book's text and stay as they are.
// The text is changed in place: a serialised package or NCX is large, and a
// copy of it beside the document it came from made the peak of an import.
wxString SetLeadingEncodingToUtf8(wxString xml)
{
    if (!xml.StartsWith("<?xml")) {
        return xml;
    }
    const size_t declarationEnd = xml.find("?>");
    if (declarationEnd == wxString::npos) {
        return xml;
    }
    wxString declaration = xml.Left(declarationEnd + 2);
    // Compiled once: every serialised chapter and package passes through here.
    static const wxRegEx encoding(XmlEncodingDeclPattern);
    if (!encoding.IsValid() || !encoding.Matches(declaration)) {
        return xml;
    }
    encoding.ReplaceAll(&declaration, "encoding=\"UTF-8\"");
    xml.replace(0, declarationEnd + 2, declaration);
    return xml;
}

// The units the parsers read: the text without a standalone declaration.
// The declaration can only stand among the first characters; a text without
// the word there is encoded as it is, without a copy of it made first.
std::u16string ParserUnits(const wxString& text)
{
    const size_t StandaloneSearchLength = 150;
    const wxString head(text.wc_str(), std::min(text.length(), StandaloneSearchLength));
    return ToUtf16(head.Contains("standalone") ? RemoveStandaloneDecl(text) : text);
}

// The input the parsers read. A text given as UTF-8 bytes is read as it is
// (the caller holds it for as long as the parse runs) unless it opens with a
// byte-order mark or may declare itself standalone: it then takes the way of
// a text, so that both read alike.
class ParserInput
{
public:
    explicit ParserInput(const wxString& text) : m_units(ParserUnits(text)) {}
    explicit ParserInput(const std::string& utf8)
    {
        // "standalone" stands among the first characters, each at most four bytes.
        const size_t StandaloneSearchBytes = 600;
        const bool byteOrderMark = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (byteOrderMark || utf8.substr(0, StandaloneSearchBytes).find("standalone") != std::string::npos) {
            m_units = ParserUnits(wxString::FromUTF8(utf8));
        } else {
            m_bytes = &utf8;
        }
    }
    ParserInput(const ParserInput&) = delete;
    ParserInput& operator=(const ParserInput&) = delete;

    std::unique_ptr<xercesc::MemBufInputSource> Make() const
    {
        if (m_bytes == nullptr) {
            return MakeTextInput(m_units);
        }
        std::unique_ptr<xercesc::MemBufInputSource> input(new xercesc::MemBufInputSource(
            reinterpret_cast<const XMLByte*>(m_bytes->data()), m_bytes->size(), TextBufferId, false));
        input->setEncoding(Utf8Encoding);
        return input;
    }

private:
    std::u16string m_units;
    const std::string* m_bytes = nullptr;
};

WellFormedError FirstProblem(const std::vector<Driftwatch::ValidationResult>& results)
{
    for (const Driftwatch::ValidationResult& result : results) {
        if (result.GetSeverity() == Driftwatch::ValidationResult::Severity::Warning) {
            continue;
        }
        const wxString message = wxString::FromUTF8(result.GetMessageText());
        if (result.GetErrorLine() < 0) {
            // A problem without a place must still read as a failure.
            return WellFormedError(0, 0, message);
        }
        return WellFormedError(result.GetErrorLine(), result.GetErrorColumn(), message);
    }
    return WellFormedError();
}

} // namespace

namespace {

// The parser builds any depth, but the serializer and the walks over a
// document take one call per level: a text nested deeper than the bound is
// refused as the parser refuses a text that is not well formed.
MarkupBounds::Breach XmlBounds(const wxString& text)
{
    return MarkupBounds::Check(text, MarkupBounds::Dialect::Xml);
}

MarkupBounds::Breach XmlBounds(const std::string& utf8)
{
    return MarkupBounds::CheckUtf8(utf8, MarkupBounds::Dialect::Xml);
}

template <typename Text>
void RefuseDeepNesting(const Text& text)
{
    const MarkupBounds::Breach breach = XmlBounds(text);
    if (breach) {
        const std::u16string message =
            ToUtf16(wxString::Format("the elements are nested more than %zu levels deep", breach.limit));
        throw xercesc::SAXParseException(message.c_str(), u"", u"", breach.line, 1);
    }
}

template <typename Parser, typename Text>
DomDocumentPtr ParseText(const Text& text)
{
    RefuseDeepNesting(text);
    // Declared before the parser, so they outlive it.
    XercesExt::EmbeddedEntityResolver resolver;
    xercesc::SecurityManager securityManager;
    securityManager.setEntityExpansionLimit(EntityExpansionLimit);
    // Without an error handler the DOM parser stops at a fatal error and
    // hands back a truncated document; HandlerBase raises it instead and
    // lets warnings and non-fatal errors pass.
    xercesc::HandlerBase raiseFatalErrors;

    Parser parser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, EmbeddedGrammarPool::Get());
    parser.useScanner(xercesc::XMLUni::fgDGXMLScanner);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.useCachedGrammarInParse(true);
    parser.setLoadExternalDTD(true);
    parser.setDoNamespaces(true);
    parser.setXMLEntityResolver(&resolver);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&securityManager);
    parser.setErrorHandler(&raiseFatalErrors);

    const ParserInput source(text);
    const std::unique_ptr<xercesc::MemBufInputSource> input = source.Make();
    parser.parse(*input);
    return WrapDocument(parser.adoptDocument());
}

} // namespace

DomDocumentPtr LoadTextIntoDocument(const wxString& text)
{
    return ParseText<XercesExt::LocationAwareDOMParser>(text);
}

DomDocumentPtr LoadTextIntoDocumentWithoutLocations(const wxString& text)
{
    // The same parse, with the library's own parser: every record attached
    // to a node is also visited when the document is released, which cost a
    // chapter's update more than its parse.
    return ParseText<xercesc::XercesDOMParser>(text);
}

DomDocumentPtr LoadUtf8IntoDocumentWithoutLocations(const std::string& utf8)
{
    return ParseText<xercesc::XercesDOMParser>(utf8);
}

DomDocumentPtr WrapDocument(xercesc::DOMDocument* document)
{
    if (document == nullptr) {
        return DomDocumentPtr();
    }
    return DomDocumentPtr(document, [](xercesc::DOMDocument* owned) { owned->release(); });
}

DomDocumentPtr CopyDocument(const xercesc::DOMDocument& document)
{
    return WrapDocument(static_cast<xercesc::DOMDocument*>(document.cloneNode(true)));
}

namespace {

// True when a reference was replaced.
bool PutEntityContentInPlace(xercesc::DOMNode& node)
{
    xercesc::DOMDocument* document = node.getOwnerDocument();
    xercesc::DOMNode* parent = node.getParentNode();
    if (node.getNodeType() == xercesc::DOMNode::ENTITY_REFERENCE_NODE && parent != nullptr && document != nullptr) {
        for (xercesc::DOMNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            // An imported node is a new, writable one; a reference inside it is again a reference.
            xercesc::DOMNode* copy = document->importNode(child, true);
            parent->insertBefore(copy, &node);
            PutEntityContentInPlace(*copy);
        }
        parent->removeChild(&node)->release();
        return true;
    }
    bool replaced = false;
    // The next sibling is taken first: the child may be replaced.
    for (xercesc::DOMNode* child = node.getFirstChild(); child != nullptr;) {
        xercesc::DOMNode* next = child->getNextSibling();
        replaced = PutEntityContentInPlace(*child) || replaced;
        child = next;
    }
    return replaced;
}

} // namespace

void ExpandEntityReferences(xercesc::DOMNode& node)
{
    xercesc::DOMNode* parent = node.getParentNode();
    const bool isReference = node.getNodeType() == xercesc::DOMNode::ENTITY_REFERENCE_NODE && parent != nullptr;
    if (PutEntityContentInPlace(node)) {
        (isReference ? parent : &node)->normalize();
    }
}

namespace {

using SerializedUnits = std::unique_ptr<XMLCh, XmlStringRelease>;

// The node as the serializer writes it in UTF-16, and the length of what
// follows its byte-order mark (set aside rather than erased from the text).
SerializedUnits SerializeUnits(const xercesc::DOMNode& node, const XMLCh*& units, size_t& length)
{
    units = nullptr;
    length = 0;
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (implementation == nullptr) {
        return SerializedUnits();
    }
    std::unique_ptr<xercesc::DOMLSSerializer, SerializerRelease> serializer(implementation->createLSSerializer());
    xercesc::DOMConfiguration* configuration = serializer->getDomConfig();
    configuration->setParameter(xercesc::XMLUni::fgDOMWRTDiscardDefaultContent, false);
    configuration->setParameter(xercesc::XMLUni::fgDOMWRTBOM, true);

    SerializedUnits written(serializer->writeToString(&node, xercesc::XMLPlatformUtils::fgMemoryManager));
    units = written.get();
    length = units == nullptr ? 0 : std::char_traits<char16_t>::length(units);
    // Text in memory carries no byte-order mark, whatever the serializer's
    // setting for files.
    if (length > 0 && units[0] == static_cast<XMLCh>(ByteOrderMark.GetValue())) {
        ++units;
        --length;
    }
    return written;
}

} // namespace

wxString SerializeNode(const xercesc::DOMNode& node)
{
    const XMLCh* units = nullptr;
    size_t length = 0;
    const SerializedUnits written = SerializeUnits(node, units, length);
    return FromUtf16(units, length);
}

namespace {

// The serialised document's XML declaration set to UTF-8, and where the
// text after it starts (0 and no declaration when it has none). The
// declaration is worked on apart from the text: replaced in the whole text,
// it moved the whole text.
wxString Utf8Declaration(const XMLCh* units, size_t length, size_t& restStart)
{
    const std::u16string_view whole(units == nullptr ? u"" : units, length);
    const size_t declarationEnd = whole.compare(0, 5, u"<?xml") == 0 ? whole.find(u"?>") : std::u16string_view::npos;
    restStart = declarationEnd == std::u16string_view::npos ? 0 : declarationEnd + 2;
    return restStart == 0 ? wxString() : SetLeadingEncodingToUtf8(FromUtf16(units, restStart));
}

} // namespace

std::string GetDomAsUtf8(const xercesc::DOMDocument& document)
{
    const XMLCh* units = nullptr;
    size_t length = 0;
    const SerializedUnits written = SerializeUnits(document, units, length);
    size_t restStart = 0;
    // The buffer points into the string, which must outlive it.
    const wxString declaration = Utf8Declaration(units, length, restStart);
    const wxScopedCharBuffer head = declaration.utf8_str();
    std::string text(head.data(), head.length());
    AppendUtf16AsUtf8(text, units + restStart, length - restStart);
    return text;
}

wxString GetDomAsString(const xercesc::DOMDocument& document)
{
    const XMLCh* units = nullptr;
    size_t length = 0;
    const SerializedUnits written = SerializeUnits(document, units, length);
    size_t restStart = 0;
    wxString text = Utf8Declaration(units, length, restStart);
    text.reserve(text.length() + length - restStart);
    AppendUtf16(text, units + restStart, length - restStart);
    return text;
}

namespace {

template <typename Text>
WellFormedError FirstWellFormedError(const Text& text)
{
    XercesExt::EmbeddedEntityResolver resolver;
    xercesc::SecurityManager securityManager;
    securityManager.setEntityExpansionLimit(EntityExpansionLimit);
    Driftwatch::ErrorResultCollector collector;

    // The reader validates (keeping only undeclared entities of all validity
    // problems), so validation is not switched off here.
    XercesExt::WellFormednessReader reader(xercesc::XMLPlatformUtils::fgMemoryManager, EmbeddedGrammarPool::Get());
    const ParserInput source(text);
    try {
        reader.setFeature(xercesc::XMLUni::fgXercesSchema, false);
        reader.setFeature(xercesc::XMLUni::fgXercesLoadSchema, false);
        reader.setFeature(xercesc::XMLUni::fgXercesUseCachedGrammarInParse, true);
        reader.setFeature(xercesc::XMLUni::fgXercesSkipDTDValidation, true);
        reader.setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader.setProperty(xercesc::XMLUni::fgXercesScannerName,
                           const_cast<XMLCh*>(xercesc::XMLUni::fgDGXMLScanner));
        reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager);
        reader.setXMLEntityResolver(&resolver);
        reader.setErrorHandler(&collector);

        const std::unique_ptr<xercesc::MemBufInputSource> input = source.Make();
        reader.parse(*input);
    } catch (const xercesc::SAXException& exception) {
        collector.AddSAXExceptionResult(exception);
    } catch (const xercesc::XMLException& exception) {
        collector.AddXMLExceptionResult(exception);
    }
    return FirstProblem(collector.GetResults());
}

} // namespace

WellFormedError GetWellFormedError(const wxString& text)
{
    return FirstWellFormedError(text);
}

bool IsWellFormed(const wxString& text)
{
    return GetWellFormedError(text).GetLine() == -1;
}

bool IsWellFormedUtf8(const std::string& utf8)
{
    return FirstWellFormedError(utf8).GetLine() == -1;
}

bool IsNcName(const wxString& text)
{
    const std::u16string name = ToUtf16(text);
    return !name.empty() && xercesc::XMLChar1_0::isValidNCName(name.c_str(), name.size());
}

} // namespace DomUtil
