// The reading, searching and building helpers of DomUtil.

#include "Xml/DomUtil.h"

#include <algorithm>
#include <string>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>
#include <wx/crt.h>
#include <wx/uri.h>

#include "Util/UriText.h"
#include "Util/Utf16.h"

namespace DomUtil {

namespace {

const XMLCh IdAttribute[] = u"id";
const XMLCh NameAttribute[] = u"name";
const XMLCh SourceAttribute[] = u"src";
const XMLCh XlinkHrefAttribute[] = u"xlink:href";
const XMLCh SourceSetAttribute[] = u"srcset";
const XMLCh PosterAttribute[] = u"poster";

bool SameText(const XMLCh* a, const XMLCh* b)
{
    return xercesc::XMLString::equals(a == nullptr ? u"" : a, b == nullptr ? u"" : b);
}

// The elements below the document in preorder whose local name and namespace
// match ("*" matches any). Walked by hand: the library's live node list
// recounts the whole tree on every length query, which made large package
// documents quadratic.
std::vector<xercesc::DOMElement*> MatchingElements(const xercesc::DOMDocument& document, const wxString& localName,
                                                   const wxString& namespaceUri)
{
    std::vector<xercesc::DOMElement*> elements;
    const std::u16string name = ToUtf16(localName);
    const std::u16string ns = ToUtf16(namespaceUri);
    const bool anyName = name == u"*";
    const bool anyNs = ns == u"*";
    xercesc::DOMElement* root = document.getDocumentElement();
    xercesc::DOMElement* element = root;
    while (element != nullptr) {
        if ((anyName || SameText(element->getLocalName(), name.c_str())) &&
            (anyNs || SameText(element->getNamespaceURI(), ns.c_str())) && element->getLocalName() != nullptr) {
            elements.push_back(element);
        }
        if (xercesc::DOMElement* child = element->getFirstElementChild()) {
            element = child;
            continue;
        }
        while (element != nullptr && element != root && element->getNextElementSibling() == nullptr) {
            // An element an entity stands for lies under the reference,
            // whose parent is the element to go on from.
            xercesc::DOMNode* parent = element->getParentNode();
            while (parent != nullptr && parent->getNodeType() == xercesc::DOMNode::ENTITY_REFERENCE_NODE) {
                parent = parent->getParentNode();
            }
            element = parent != nullptr && parent->getNodeType() == xercesc::DOMNode::ELEMENT_NODE
                          ? static_cast<xercesc::DOMElement*>(parent)
                          : nullptr;
        }
        element = (element == nullptr || element == root) ? nullptr : element->getNextElementSibling();
    }
    return elements;
}

const xercesc::DOMElement* AsElement(const xercesc::DOMNode& node)
{
    return node.getNodeType() == xercesc::DOMNode::ELEMENT_NODE ? static_cast<const xercesc::DOMElement*>(&node)
                                                                 : nullptr;
}

// wxURI::Unescape gives an empty text when the escapes do not decode as
// UTF-8 (a Latin-1 "%E9"); the raw value still names the file, so it is kept
// rather than losing the image.
wxString DecodedPath(const wxString& value)
{
    const wxString decoded = wxURI::Unescape(value);
    return decoded.empty() ? value : decoded;
}

/// The next code point of a name as FromUtf16 reads it: a surrogate pair
/// joined, a lone surrogate as the replacement character.
wxUniChar NextCodePoint(const XMLCh*& at)
{
    char32_t c = *at++;
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (*at >= 0xDC00 && *at <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (*at++ - 0xDC00);
        } else {
            c = 0xFFFD;
        }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    return wxUniChar(static_cast<wxUint32>(c));
}

/// A name as the case-blind comparison sees it: each character lower-cased.
/// At most `limit` characters are read; a longer name is cut one past it, so
/// that it still differs from every name of that length.
std::u32string LoweredName(const XMLCh* units, size_t limit)
{
    std::u32string lowered;
    for (const XMLCh* at = units; *at != 0 && lowered.size() <= limit;) {
        lowered.push_back(static_cast<char32_t>(wxUniChar(wxTolower(NextCodePoint(at))).GetValue()));
    }
    return lowered;
}

/// The names sought, lower-cased once for the whole walk.
struct SoughtNames
{
    explicit SoughtNames(const wxArrayString& names)
    {
        for (const wxString& name : names) {
            std::u32string lowered;
            for (const wxUniChar c : name) {
                lowered.push_back(static_cast<char32_t>(wxUniChar(wxTolower(c)).GetValue()));
            }
            longest = std::max(longest, lowered.size());
            this->lowered.push_back(lowered);
        }
    }

    std::vector<std::u32string> lowered;
    size_t longest = 0;
};

// Every node of a chapter is asked, most of them text nodes, so the name is
// read where the parser keeps it (as GetNodeName reads it) and lowered once,
// instead of being copied out and compared without case against each name:
// the same answer as IsSameAs(name, false), which lowers both sides.
bool NodeNameIsOneOf(const xercesc::DOMNode& node, const SoughtNames& names)
{
    const XMLCh* localName = node.getLocalName();
    const XMLCh* name = localName != nullptr && *localName != 0 ? localName : node.getNodeName();
    const std::u32string lowered = name == nullptr ? std::u32string() : LoweredName(name, names.longest);
    return std::find(names.lowered.begin(), names.lowered.end(), lowered) != names.lowered.end();
}

// Visits the start node and the nodes below it in preorder, going into a
// node's children when the visit says so. A loop, not a call per level: how
// deep a book's tree goes is up to the book.
template <typename Node, typename Visit>
void WalkPreorder(Node& start, Visit visit)
{
    Node* node = &start;
    while (node != nullptr) {
        Node* child = visit(*node) ? node->getFirstChild() : nullptr;
        if (child != nullptr) {
            node = child;
            continue;
        }
        while (node != &start && node->getNextSibling() == nullptr) {
            node = node->getParentNode();
        }
        node = node == &start ? nullptr : node->getNextSibling();
    }
}

void CollectNodesByNames(xercesc::DOMNode& start, const SoughtNames& names, std::vector<xercesc::DOMNode*>& found)
{
    WalkPreorder(start, [&](xercesc::DOMNode& node) {
        if (NodeNameIsOneOf(node, names)) {
            found.push_back(&node);
        }
        return true;
    });
}

// Only elements are looked into: the children of any other node (an entity
// reference's expansion) hold no id of the subtree.
void CollectSubtreeIds(const xercesc::DOMNode& start, wxArrayString& ids)
{
    WalkPreorder(start, [&](const xercesc::DOMNode& node) {
        const xercesc::DOMElement* element = AsElement(node);
        if (element == nullptr) {
            return false;
        }
        if (element->hasAttribute(IdAttribute)) {
            ids.Add(FromUtf16(element->getAttribute(IdAttribute)));
        } else if (element->hasAttribute(NameAttribute) && FromUtf16(element->getTagName()).Lower() == "a") {
            ids.Add(FromUtf16(element->getAttribute(NameAttribute)));
        }
        return true;
    });
}

} // namespace

std::vector<xercesc::DOMElement*> GetElementsByLocalName(const xercesc::DOMDocument& document,
                                                         const wxString& localName,
                                                         const wxString& namespaceUri)
{
    return MatchingElements(document, localName, namespaceUri);
}

std::vector<xercesc::DOMElement*> GetElementsByLocalNameAnyNs(const xercesc::DOMDocument& document,
                                                              const wxString& localName)
{
    return MatchingElements(document, localName, "*");
}

std::vector<xercesc::DOMElement*> GetElementChildren(const xercesc::DOMElement& element)
{
    std::vector<xercesc::DOMElement*> children;
    for (xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        children.push_back(child);
    }
    return children;
}

std::vector<xercesc::DOMNode*> GetNodeChildren(const xercesc::DOMNode& node)
{
    // Along the siblings: the library's child list counts the children
    // again on every length query and walks to the index on every item.
    std::vector<xercesc::DOMNode*> children;
    for (xercesc::DOMNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        children.push_back(child);
    }
    return children;
}

wxString GetNodeName(const xercesc::DOMNode& node)
{
    const XMLCh* localName = node.getLocalName();
    if (localName != nullptr && *localName != 0) {
        return FromUtf16(localName);
    }
    return FromUtf16(node.getNodeName());
}

wxString GetNameWithoutPrefix(const xercesc::DOMNode& node)
{
    return FromUtf16(node.getNodeName()).AfterLast(':');
}

std::map<wxString, wxString> GetNodeAttributeMap(const xercesc::DOMNode& node)
{
    std::map<wxString, wxString> attributeMap;
    const xercesc::DOMNamedNodeMap* attributes = node.getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const xercesc::DOMNode* attribute = attributes->item(i);
        attributeMap[GetNameWithoutPrefix(*attribute)] = FromUtf16(attribute->getNodeValue());
    }
    return attributeMap;
}

wxArrayString GetSubtreeIds(const xercesc::DOMNode& node)
{
    wxArrayString ids;
    CollectSubtreeIds(node, ids);
    return ids;
}

std::vector<xercesc::DOMNode*> GetNodesByNames(xercesc::DOMNode& node, const wxArrayString& names)
{
    std::vector<xercesc::DOMNode*> found;
    CollectNodesByNames(node, SoughtNames(names), found);
    return found;
}

wxArrayString GetMediaPathsFromNodes(xercesc::DOMNode& node, const wxArrayString& names)
{
    wxArrayString paths;
    for (const xercesc::DOMNode* found : GetNodesByNames(node, names)) {
        const xercesc::DOMElement* element = AsElement(*found);
        if (element == nullptr) {
            continue;
        }
        const wxString path = element->hasAttribute(SourceAttribute)
                                  ? DecodedPath(FromUtf16(element->getAttribute(SourceAttribute)))
                                  : FromUtf16(element->getAttribute(XlinkHrefAttribute));
        if (!path.empty()) {
            paths.Add(path);
        }
        // A picture's other sizes and a video's still name files of the page as well.
        const wxString sources = FromUtf16(element->getAttribute(SourceSetAttribute));
        for (const TextSpan& url : SourceSetUrls(sources)) {
            paths.Add(DecodedPath(sources.Mid(url.start, url.length)));
        }
        const wxString poster = DecodedPath(FromUtf16(element->getAttribute(PosterAttribute)));
        if (!poster.empty()) {
            paths.Add(poster);
        }
    }
    return paths;
}

wxArrayString GetMediaPaths(xercesc::DOMNode& node, const wxArrayString& names)
{
    wxArrayString unique;
    for (const wxString& path : GetMediaPathsFromNodes(node, names)) {
        if (unique.Index(path) == wxNOT_FOUND) {
            unique.Add(path);
        }
    }
    return unique;
}

xercesc::DOMElement* CreateElementWithAttributes(const wxString& qualifiedName,
                                                 const wxString& namespaceUri,
                                                 xercesc::DOMDocument& document,
                                                 const std::map<wxString, wxString>& attributes)
{
    const std::u16string namespaceUnits = ToUtf16(namespaceUri);
    xercesc::DOMElement* element = document.createElementNS(
        namespaceUri.empty() ? nullptr : namespaceUnits.c_str(), ToUtf16(qualifiedName).c_str());
    for (const auto& attribute : attributes) {
        element->setAttribute(ToUtf16(attribute.first).c_str(), ToUtf16(attribute.second).c_str());
    }
    return element;
}

} // namespace DomUtil
