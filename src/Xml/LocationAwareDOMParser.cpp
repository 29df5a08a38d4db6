#include "Xml/LocationAwareDOMParser.h"

#include <memory>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLString.hpp>

#include "Xml/LocationInfoDataHandler.h"

namespace XercesExt {

namespace {

void AttachLocation(xercesc::DOMNode& node, const XMLCh* key, const LocationInfo& location)
{
    std::unique_ptr<LocationInfo> record(new LocationInfo(location));
    // A record already under our key can only be one of ours; the handler
    // frees records on deletion only, so a replaced one is freed here.
    std::unique_ptr<LocationInfo> replaced(
        static_cast<LocationInfo*>(node.setUserData(key, record.get(), &LocationInfoDataHandler::Shared())));
    record.release();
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
    AttachLocation(*element, m_locationInfoKey, location);

    xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    if (attributes == nullptr) {
        return;
    }
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        AttachLocation(*attributes->item(i), m_locationInfoKey, location);
    }
}

} // namespace XercesExt
