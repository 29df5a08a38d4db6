#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "Util/Utf16.h"
#include "Xml/DomUtil.h"

// What a chapter's body holds, written as one line that two chapters can be
// compared by: every element by namespace and local name, with its
// attributes and, in order, its children and texts. Prefixes and the blanks
// that indentation adds do not show.
namespace MarkupOutline {

inline std::string Utf8Of(const XMLCh* text)
{
    return text == nullptr ? std::string() : FromUtf16(text).utf8_string();
}

/// The namespace as a short mark before a name: none for XHTML.
inline std::string NamespaceMark(const XMLCh* uri)
{
    const std::string ns = Utf8Of(uri);
    if (ns.empty() || ns == "http://www.w3.org/1999/xhtml") {
        return std::string();
    }
    if (ns == "http://www.w3.org/2000/svg") {
        return "svg:";
    }
    if (ns == "http://www.w3.org/1998/Math/MathML") {
        return "math:";
    }
    if (ns == "http://www.w3.org/1999/xlink") {
        return "xlink:";
    }
    return "{" + ns + "}";
}

/// The text with each run of blanks one space and none at either end.
inline std::string Collapsed(const std::string& text)
{
    std::string collapsed;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank) {
            collapsed += c;
        } else if (!collapsed.empty() && collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    if (!collapsed.empty() && collapsed.back() == ' ') {
        collapsed.pop_back();
    }
    return collapsed;
}

inline std::string OfNode(const xercesc::DOMNode* node)
{
    if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE ||
        node->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE) {
        const std::string text = Collapsed(Utf8Of(node->getNodeValue()));
        return text.empty() ? std::string() : "\"" + text + "\"";
    }
    if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) {
        return std::string();
    }
    std::string outline = NamespaceMark(node->getNamespaceURI()) + Utf8Of(node->getLocalName());
    std::vector<std::string> attributes;
    const xercesc::DOMNamedNodeMap* map = node->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const xercesc::DOMNode* attribute = map->item(i);
        const std::string name = Utf8Of(attribute->getNodeName());
        if (name == "xmlns" || name.compare(0, 6, "xmlns:") == 0) {
            continue;
        }
        const XMLCh* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getNodeName();
        attributes.push_back(NamespaceMark(attribute->getNamespaceURI()) + Utf8Of(local) + "=" +
                             Utf8Of(attribute->getNodeValue()));
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string& attribute : attributes) {
        outline += " @" + attribute;
    }
    std::string children;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const std::string part = OfNode(child);
        if (!part.empty()) {
            children += (children.empty() ? "" : " ") + part;
        }
    }
    return children.empty() ? outline : outline + "(" + children + ")";
}

/// The outline of the chapter's body; "not well formed" when it does not parse.
inline std::string OfBody(const std::string& xhtml)
{
    try {
        const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(xhtml));
        const std::vector<xercesc::DOMElement*> bodies =
            DomUtil::GetElementsByLocalName(*document, "body", "http://www.w3.org/1999/xhtml");
        return bodies.empty() ? "no body" : OfNode(bodies.front());
    } catch (...) {
        return "not well formed";
    }
}

} // namespace MarkupOutline
