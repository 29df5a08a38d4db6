#include "SourceUpdates/PerformXMLUpdates.h"

#include <wx/debug.h>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/StringArrays.h"
#include "Util/Utf16.h"

namespace {

const wxString StyleName = "style";

bool HoldsStyleText(const xercesc::DOMNode& node)
{
    // A style element written in XHTML may carry its sheet in a CDATA section
    // or, written for old browsers, inside a comment.
    const xercesc::DOMNode::NodeType type = node.getNodeType();
    return type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE ||
           type == xercesc::DOMNode::COMMENT_NODE;
}

} // namespace

PerformXMLUpdates::PerformXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder,
                                     const wxArrayString& elementNames)
    : PerformXMLUpdates(DomDocumentPtr(), updates, originalPath, newFolder, elementNames)
{
    // A malformed text leaves the updater without a document; Execute then
    // says so by returning null, and the caller keeps the file's text.
    try {
        m_document = DomUtil::LoadTextIntoDocumentWithoutLocations(text);
    } catch (const xercesc::SAXException&) {
    } catch (const xercesc::XMLException&) {
    } catch (const xercesc::DOMException&) {
    } catch (const xercesc::OutOfMemoryException&) {
    }
}

PerformXMLUpdates::PerformXMLUpdates(DomDocumentPtr document, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder,
                                     const wxArrayString& elementNames)
    : m_elementNames(elementNames),
      m_document(std::move(document)),
      m_updates(&updates),
      m_originalPath(originalPath),
      m_originalFolder(ReferencePaths::FolderOf(originalPath)),
      m_newFolder(newFolder)
{
    AddDefaultAttributeNames();
}

void PerformXMLUpdates::AddDefaultAttributeNames()
{
    m_attributeNames.Add("href");
    m_attributeNames.Add("src");
}

void PerformXMLUpdates::AddAttributeName(const wxString& name)
{
    if (!ArrayContains(m_attributeNames, name, false)) {
        m_attributeNames.Add(name);
    }
}

DomDocumentPtr PerformXMLUpdates::Execute()
{
    UpdateTargetElements();
    return m_document;
}

void PerformXMLUpdates::UpdateTargetElements()
{
    if (!m_document || m_document->getDocumentElement() == nullptr || m_originalFolder.empty() ||
        m_updates->empty()) {
        return;
    }
    if (m_elementNames.empty()) {
        for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(*m_document, "*")) {
            m_changed = UpdateReferenceInNode(*element) || m_changed;
        }
        return;
    }
    for (xercesc::DOMNode* node : DomUtil::GetNodesByNames(*m_document->getDocumentElement(), m_elementNames)) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
            m_changed = UpdateReferenceInNode(*static_cast<xercesc::DOMElement*>(node)) || m_changed;
        }
    }
}

bool PerformXMLUpdates::UpdateReferenceInNode(xercesc::DOMElement& element)
{
    xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
    if (attributes == nullptr) {
        return false;
    }
    // Every one: a video's poster names another file than its src.
    bool rewritten = false;
    for (XMLSize_t index = 0; index < attributes->getLength(); ++index) {
        xercesc::DOMNode* attribute = attributes->item(index);
        wxASSERT_MSG(attribute != nullptr, "an attribute of the list is missing");
        if (attribute == nullptr) {
            continue;
        }
        const wxString name = DomUtil::GetNameWithoutPrefix(*attribute);
        if (!ArrayContains(m_attributeNames, name, false)) {
            continue;
        }
        const wxString value = FromUtf16(attribute->getNodeValue());
        const wxString updated =
            ReferencePaths::UpdatedAttributeValue(name, value, m_originalFolder, m_newFolder, *m_updates);
        if (updated != value) {
            attribute->setNodeValue(ToUtf16(updated).c_str());
            rewritten = true;
        }
    }
    return rewritten;
}

wxString PerformXMLUpdates::UpdatedCss(const wxString& css)
{
    const wxString updated = CssReferenceUpdater(css, *m_updates, m_originalPath, m_newFolder).Apply();
    m_changed = m_changed || updated != css;
    return updated;
}

// The style texts are rewritten in the DOM itself rather than in the
// serialised document: prose that happens to hold "url(" or an apostrophe is
// then never taken for CSS, and the document need not be parsed a second time.
void PerformXMLUpdates::UpdateStyleTexts()
{
    if (!m_document || m_originalFolder.empty() || m_updates->empty()) {
        return;
    }
    // A list taken once: the library's live list walks the tree again for
    // every length query and every item behind the last one it gave, which
    // made a long chapter quadratic. Only values change below, never the tree.
    for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(*m_document, "*")) {
        if (DomUtil::GetNodeName(*element).IsSameAs(StyleName, false)) {
            for (xercesc::DOMNode* child = element->getFirstChild(); child != nullptr;
                 child = child->getNextSibling()) {
                if (!HoldsStyleText(*child)) {
                    continue;
                }
                const wxString css = FromUtf16(child->getNodeValue());
                const wxString updated = UpdatedCss(css);
                if (updated != css) {
                    child->setNodeValue(ToUtf16(updated).c_str());
                }
            }
        }
        xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t at = 0; attributes != nullptr && at < attributes->getLength(); ++at) {
            xercesc::DOMNode* attribute = attributes->item(at);
            if (attribute == nullptr || !DomUtil::GetNameWithoutPrefix(*attribute).IsSameAs(StyleName, false)) {
                continue;
            }
            const wxString css = FromUtf16(attribute->getNodeValue());
            const wxString updated = UpdatedCss(css);
            if (updated != css) {
                attribute->setNodeValue(ToUtf16(updated).c_str());
            }
        }
    }
}
