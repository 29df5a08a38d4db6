/*
 * Frees a node's location record when Xerces reports the node deleted, through one handler built
 * on first use and shared for the rest of the process.
 */
#include "Xml/LocationInfoDataHandler.h"

#include "Xml/LocationAwareDOMParser.h"

namespace XercesExt {

void LocationInfoDataHandler::handle(DOMOperationType operation,
                                     const XMLCh* const key,
                                     void* data,
                                     const xercesc::DOMNode* source,
                                     xercesc::DOMNode* destination)
{
    if (operation == NODE_DELETED) {
        delete static_cast<LocationInfo*>(data);
    }
}

LocationInfoDataHandler& LocationInfoDataHandler::Shared()
{
    static LocationInfoDataHandler handler;
    return handler;
}

} // namespace XercesExt
