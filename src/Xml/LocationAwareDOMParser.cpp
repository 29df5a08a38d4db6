#include "Xml/LocationAwareDOMParser.h"

#include <new>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMMemoryManager.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace XercesExt {

namespace {

// The record is made in the document's own memory, which goes with the
// document: a node taken out of the tree and never released keeps its
// record to the end without leaking it, which a handler called on deletion
// could not do (the document tells the handlers of its tree's nodes only).
void AttachLocation(xercesc::DOMMemoryManager& memory, xercesc::DOMNode& node, const XMLCh* key,
                    const LocationInfo& location)
{
    void* place = memory.allocate(sizeof(LocationInfo));
    node.setUserData(key, new (place) LocationInfo(location), nullptr);
}

} // namespace

LocationAwareDOMParser::LocationAwareDOMParser(xercesc::XMLValidator* const validatorToAdopt,
                                               xercesc::MemoryManager* const manager,
                                               xercesc::XMLGrammarPool* const grammarPool)
    : xercesc::XercesDOMParser(validatorToAdopt, manager, grammarPool),
      m_locationInfoKey(xercesc::XMLString::replicate(LocationInfoKey, manager))
{
}

LocationAwareDOMParser::~LocationAwareDOMParser()
{
    xercesc::XMLString::release(&m_locationInfoKey, getMemoryManager());
}

void LocationAwareDOMParser::startElement(const xercesc::XMLElementDecl& elemDecl,
                                          const unsigned int urlId,
                                          const XMLCh* const elemPrefix,
                                          const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                                          const XMLSize_t attrCount,
                                          const bool isEmpty,
                                          const bool isRoot)
{
    xercesc::XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);

    const xercesc::Locator* locator = getScanner()->getLocator();
    const LocationInfo location{static_cast<std::int32_t>(locator->getLineNumber()),
                                static_cast<std::int32_t>(locator->getColumnNumber())};

    // Even for an empty element the base class leaves the new element as the
    // current node, so the records land on the element just built.
    xercesc::DOMNode* element = getCurrentNode();
    auto* memory = static_cast<xercesc::DOMMemoryManager*>(
        element->getOwnerDocument()->getFeature(xercesc::XMLUni::fgXercescInterfaceDOMMemoryManager, nullptr));
    AttachLocation(*memory, *element, m_locationInfoKey, location);

    xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    if (attributes == nullptr) {
        return;
    }
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        AttachLocation(*memory, *attributes->item(i), m_locationInfoKey, location);
    }
}

} // namespace XercesExt
