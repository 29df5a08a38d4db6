#include "SourceUpdates/PerformXMLUpdates.h"

#include <wx/debug.h>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "SourceUpdates/ReferencePaths.h"
#include "Util/StringArrays.h"
#include "Util/Utf16.h"

PerformXMLUpdates::PerformXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxArrayString& elementNames)
    : m_elementNames(elementNames),
      m_updates(&updates),
      m_originalPath(originalPath),
      m_originalFolder(ReferencePaths::FolderOf(originalPath))
{
    AddDefaultAttributeNames();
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

void PerformXMLUpdates::AddDefaultAttributeNames()
{
    m_attributeNames.Add("href");
    m_attributeNames.Add("src");
}

void PerformXMLUpdates::AddAttributeName(const wxString& name)
{
    m_attributeNames.Add(name);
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
        if (attribute == nullptr ||
            !ArrayContains(m_attributeNames, DomUtil::GetNameWithoutPrefix(*attribute), false)) {
            continue;
        }
        const wxString value = FromUtf16(attribute->getNodeValue());
        const wxString updated = ReferencePaths::UpdatedReference(value, m_originalFolder, *m_updates);
        if (updated != value) {
            attribute->setNodeValue(ToUtf16(updated).c_str());
            rewritten = true;
        }
    }
    return rewritten;
}
