#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "Xml/WellFormedError.h"

/// A parsed or copied XML document; the last holder's release frees it
/// (with every location record in it).
using DomDocumentPtr = std::shared_ptr<xercesc::DOMDocument>;

// Stateless helpers through which every chapter, package document and table
// of contents is parsed, searched, edited and written back. Vectors hold
// borrowed pointers into the document they came from, in document order.
namespace DomUtil {

// ---- Parsing and serialising

/// The text parsed into a namespace-aware document whose elements and
/// attributes carry their LocationInfo; malformed text raises the XML
/// library's SAXParseException (line, column, message) and returns nothing,
/// as does a text nested deeper than MarkupBounds::MaxDepth.
DomDocumentPtr LoadTextIntoDocument(const wxString& text);
/// LoadTextIntoDocument without the LocationInfo records, for callers that
/// never ask where a node stood: the same document, built and released faster.
DomDocumentPtr LoadTextIntoDocumentWithoutLocations(const wxString& text);
/// LoadTextIntoDocumentWithoutLocations of a text given as sound UTF-8
/// bytes (HtmlCleaner::Utf8::IsSound), read without a conversion.
DomDocumentPtr LoadUtf8IntoDocumentWithoutLocations(const std::string& utf8);

/// Takes ownership of the document; a null pointer gives an empty pointer.
DomDocumentPtr WrapDocument(xercesc::DOMDocument* document);

/// A deep copy of the whole document; the copy carries no location records.
DomDocumentPtr CopyDocument(const xercesc::DOMDocument& document);

/// Puts in place of every entity reference below the node (the node
/// included) copies of the nodes it stands for. The parser keeps those nodes
/// read-only under the reference, and a serialised reference needs the
/// declaration that a rebuilt or copied document lacks; the copies need
/// neither. Adjacent texts are joined.
void ExpandEntityReferences(xercesc::DOMNode& node);

/// The node written out as XML text (a document with its XML declaration,
/// which names UTF-16); empty when the serializer fails.
wxString SerializeNode(const xercesc::DOMNode& node);

/// The document written out as XML text whose leading XML declaration names
/// encoding="UTF-8"; the body of the document is never touched.
wxString GetDomAsString(const xercesc::DOMDocument& document);
/// GetDomAsString encoded as UTF-8.
std::string GetDomAsUtf8(const xercesc::DOMDocument& document);

// ---- Searching and reading

/// The elements with this local name in this namespace, in document order.
std::vector<xercesc::DOMElement*> GetElementsByLocalName(const xercesc::DOMDocument& document,
                                                         const wxString& localName,
                                                         const wxString& namespaceUri);

/// The elements with this local name in any namespace, in document order.
std::vector<xercesc::DOMElement*> GetElementsByLocalNameAnyNs(const xercesc::DOMDocument& document,
                                                              const wxString& localName);

/// The element's child elements in order; empty when it has none.
std::vector<xercesc::DOMElement*> GetElementChildren(const xercesc::DOMElement& element);

/// All child nodes of the node in order, text and comments included.
std::vector<xercesc::DOMNode*> GetNodeChildren(const xercesc::DOMNode& node);

/// The node's local name; its node name ("#text", a name parsed without namespaces) when it has none.
wxString GetNodeName(const xercesc::DOMNode& node);

/// The element's or attribute's qualified name after the last ":"; the whole name when it has no prefix.
wxString GetNameWithoutPrefix(const xercesc::DOMNode& node);

/// Attribute name without prefix to value; empty for a node without
/// attributes. Of two attributes that share a name without prefix the later wins.
std::map<wxString, wxString> GetNodeAttributeMap(const xercesc::DOMNode& node);

/// The ids of the subtree in preorder: each element's "id" (even when
/// empty), or for an "a" element without one its "name"; empty for a non-element node.
wxArrayString GetSubtreeIds(const xercesc::DOMNode& node);

/// The nodes in preorder, the start node included, whose GetNodeName equals
/// one of the names regardless of case.
std::vector<xercesc::DOMNode*> GetNodesByNames(xercesc::DOMNode& node, const wxArrayString& names);

/// For each node that GetNodesByNames finds: its "src" with percent-escapes
/// decoded, else its raw "xlink:href"; then each URL of its "srcset" and its
/// "poster", decoded; empty values are skipped, repeats kept.
wxArrayString GetMediaPathsFromNodes(xercesc::DOMNode& node, const wxArrayString& names);

/// GetMediaPathsFromNodes with each path kept once, at its first position.
wxArrayString GetMediaPaths(xercesc::DOMNode& node, const wxArrayString& names);

// ---- Building

/// A new element (not inserted anywhere) with the attributes set in key
/// order; an empty namespace URI means no namespace. A name that does not fit
/// the namespace raises the library's DOMException.
xercesc::DOMElement* CreateElementWithAttributes(const wxString& qualifiedName,
                                                 const wxString& namespaceUri,
                                                 xercesc::DOMDocument& document,
                                                 const std::map<wxString, wxString>& attributes);

// ---- Text repairs and the well-formedness test

/// The text without the standalone declaration found in its first 150
/// characters; unchanged when there is none there.
wxString RemoveStandaloneDecl(const wxString& text);

/// The text with the double-quoted internal entities of its DOCTYPE expanded
/// and their declarations removed; unchanged when no "<!ENTITY" lies in the
/// first 500 characters or when the expansion would grow out of bounds.
wxString ExpandDoctypeEntities(const wxString& text);

/// The text with `xmlns:<prefix>="<uri>"` added to its root element's start
/// tag when an element or attribute name of it carries the prefix and the
/// text declares the prefix nowhere; otherwise the text unchanged.
wxString DeclareUndeclaredPrefix(const wxString& text, const wxString& prefix, const wxString& uri);

/// Where the text's first error or fatal error lies and what it is (warnings
/// do not count); line -1 when the text is well-formed. Never raises.
WellFormedError GetWellFormedError(const wxString& text);

/// True when GetWellFormedError finds no problem; false for an empty text.
bool IsWellFormed(const wxString& text);
/// IsWellFormed of a text given as sound UTF-8 bytes.
bool IsWellFormedUtf8(const std::string& utf8);

/// True when the text is an XML name without a colon, as an id value must be.
bool IsNcName(const wxString& text);

} // namespace DomUtil
