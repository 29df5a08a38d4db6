#pragma once

#include <algorithm>
#include <string>
#include <vector>
#include <wx/string.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include "ResourceObjects/OPFResource.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"

// Small conveniences over the DOM for the package document's operations:
// attribute and text access in wxString, element lists by namespace.
namespace OpfDom {

/// The attribute's value; empty when the element has none.
inline wxString Attr(const xercesc::DOMElement* element, const wxString& name)
{
    return FromUtf16(element->getAttribute(ToUtf16(name).c_str()));
}

/// True when the element carries the attribute.
inline bool HasAttr(const xercesc::DOMElement* element, const wxString& name)
{
    return element->hasAttribute(ToUtf16(name).c_str());
}

/// Sets a plain (namespace-less) attribute.
inline void SetAttr(xercesc::DOMElement* element, const wxString& name, const wxString& value)
{
    element->setAttribute(ToUtf16(name).c_str(), ToUtf16(value).c_str());
}

/// The attribute in the given namespace; empty when absent.
inline wxString AttrNS(const xercesc::DOMElement* element, const wxString& ns, const wxString& localName)
{
    return FromUtf16(element->getAttributeNS(ToUtf16(ns).c_str(), ToUtf16(localName).c_str()));
}

/// Sets a prefixed attribute in the given namespace ("opf:role").
inline void SetAttrNS(xercesc::DOMElement* element, const wxString& ns, const wxString& qualifiedName,
                      const wxString& value)
{
    element->setAttributeNS(ToUtf16(ns).c_str(), ToUtf16(qualifiedName).c_str(), ToUtf16(value).c_str());
}

/// The text content of a node.
inline wxString TextOf(const xercesc::DOMNode* node)
{
    return FromUtf16(node->getTextContent());
}

/// Replaces the text content of a node.
inline void SetTextOf(xercesc::DOMNode* node, const wxString& text)
{
    node->setTextContent(ToUtf16(text).c_str());
}

/// The element children of an element (none for null), in order.
inline std::vector<xercesc::DOMElement*> Children(const xercesc::DOMElement* element)
{
    return element == nullptr ? std::vector<xercesc::DOMElement*>() : DomUtil::GetElementChildren(*element);
}

/// True when the element lies inside a `collection` of the package (an
/// EPUB 3 grouping of the book's resources, which may hold metadata of its own).
inline bool InsideCollection(const xercesc::DOMElement* element)
{
    // Asked of every element a search finds: compared where the parser keeps the names.
    static const std::u16string opf = ToUtf16(OpfNamespace);
    for (const xercesc::DOMNode* parent = element->getParentNode(); parent != nullptr;
         parent = parent->getParentNode()) {
        if (parent->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
            xercesc::XMLString::equals(parent->getLocalName(), u"collection") &&
            xercesc::XMLString::equals(parent->getNamespaceURI(), opf.c_str())) {
            return true;
        }
    }
    return false;
}

/// Every element of the local name in the namespace, in document order,
/// that is the book's own: what a `collection` holds (its metadata, its
/// links) describes that collection, not the book, and is left out.
inline std::vector<xercesc::DOMElement*> ElementsNS(const xercesc::DOMDocument* document, const wxString& ns,
                                                    const wxString& localName)
{
    std::vector<xercesc::DOMElement*> elements = DomUtil::GetElementsByLocalName(*document, localName, ns);
    elements.erase(std::remove_if(elements.begin(), elements.end(), InsideCollection), elements.end());
    return elements;
}

/// Removes the node from its parent and frees it.
inline void RemoveAndRelease(xercesc::DOMNode* node)
{
    if (node != nullptr && node->getParentNode() != nullptr) {
        node->getParentNode()->removeChild(node)->release();
    }
}

} // namespace OpfDom
