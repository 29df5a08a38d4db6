/*
 * Namespace-aware lookups over the toolkit's XML tree, which keeps prefixes in names. A local name
 * is cut at the last colon. A prefix is resolved by walking from the element up through its
 * ancestors to the nearest matching xmlns attribute. IsElement joins both checks, and the child
 * and sibling walks skip text and comment nodes.
 */
#include "Importers/WxXmlNames.h"

#include <wx/xml/xml.h>

namespace WxXmlNames {

namespace {

const wxString XmlPrefixNamespace = "http://www.w3.org/XML/1998/namespace";

} // namespace

wxString LocalName(const wxXmlNode& node)
{
    return node.GetName().AfterLast(':');
}

wxString NamespaceOf(const wxXmlNode& element)
{
    wxString name = element.GetName();
    // A name without a colon has an empty prefix, so the default xmlns declaration is looked up;
    // "a:b:c" gives prefix "a".
    wxString prefix = name.Contains(":") ? name.BeforeFirst(':') : wxString();
    // The xml prefix is bound without being declared, so it is answered without a search.
    if (prefix == "xml") {
        return XmlPrefixNamespace;
    }
    wxString declaration = prefix.empty() ? wxString("xmlns") : "xmlns:" + prefix;
    for (const wxXmlNode* node = &element; node != nullptr; node = node->GetParent()) {
        // Only element nodes hold declarations; any other ancestor is passed over.
        if (node->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        wxString uri;
        if (node->GetAttribute(declaration, &uri)) {
            return uri;
        }
    }
    return wxString();
}

bool IsElement(const wxXmlNode& node, const wxString& namespaceUri, const wxString& localName)
{
    return node.GetType() == wxXML_ELEMENT_NODE && LocalName(node) == localName && NamespaceOf(node) == namespaceUri;
}

wxString AttributeByLocalName(const wxXmlNode& element, const wxString& localName)
{
    wxString value;
    // An exact match comes first, so an unprefixed attribute wins over a prefixed one with the
    // same local name.
    if (element.GetAttribute(localName, &value)) {
        return value;
    }
    for (const wxXmlAttribute* attribute = element.GetAttributes(); attribute != nullptr;
         attribute = attribute->GetNext()) {
        const wxString& name = attribute->GetName();
        // Namespace declarations are skipped, so xmlns:href never answers for href.
        if (name.Contains(":") && !name.StartsWith("xmlns:") && name.AfterLast(':') == localName) {
            return attribute->GetValue();
        }
    }
    return wxString();
}

wxXmlNode* FirstElementChild(const wxXmlNode& node)
{
    wxXmlNode* child = node.GetChildren();
    while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE) {
        child = child->GetNext();
    }
    return child;
}

wxXmlNode* NextElementSibling(const wxXmlNode& node)
{
    wxXmlNode* next = node.GetNext();
    while (next != nullptr && next->GetType() != wxXML_ELEMENT_NODE) {
        next = next->GetNext();
    }
    return next;
}

} // namespace WxXmlNames
