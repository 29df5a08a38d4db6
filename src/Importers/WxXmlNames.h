#pragma once

#include <wx/string.h>

class wxXmlNode;

// The toolkit's XML document does no namespace processing: element and
// attribute names come as written, prefixes included. These helpers resolve
// a name's prefix through the xmlns declarations of the element and its
// ancestors, so that an element is recognised by its namespace and local
// name whatever prefix (or none) the file uses.
namespace WxXmlNames {

/// The part of the node's name after its last ":"; the whole name without a prefix.
wxString LocalName(const wxXmlNode& node);

/// The namespace URI of an element's name: the nearest declaration of its
/// prefix (xmlns:p="...", or xmlns="..." for no prefix); empty when none.
wxString NamespaceOf(const wxXmlNode& element);

/// True for an element node with this local name in this namespace.
bool IsElement(const wxXmlNode& node, const wxString& namespaceUri, const wxString& localName);

/// The value of the first attribute whose name is exactly the name, else of
/// the first whose name after the prefix is the name; empty when none.
wxString AttributeByLocalName(const wxXmlNode& element, const wxString& localName);

/// The first child that is an element (comments and text passed over); null when none.
wxXmlNode* FirstElementChild(const wxXmlNode& node);

/// The next sibling that is an element; null when none.
wxXmlNode* NextElementSibling(const wxXmlNode& node);

} // namespace WxXmlNames
