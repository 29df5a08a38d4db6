#include "Xml/EmbeddedEntityResolver.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

#include "Xml/DtdIdentifiers.h"
#include "Xml/EmbeddedGrammars.h"

namespace XercesExt {

namespace {

struct ServedDtd
{
    const XMLCh* publicId;
    const XMLCh* systemId;
    const char* text;
    const std::size_t* size;
};

// Only the character entities of XHTML matter to a book's chapters; the
// element declarations of the full DTDs would not change how they parse.
const ServedDtd ServedDtds[] = {
    {DtdIdentifiers::Xhtml11PublicId, DtdIdentifiers::Xhtml11SystemId,
     EmbeddedGrammars::XhtmlEntitiesDtd, &EmbeddedGrammars::XhtmlEntitiesDtdSize},
    {DtdIdentifiers::Xhtml10StrictPublicId, DtdIdentifiers::Xhtml10StrictSystemId,
     EmbeddedGrammars::XhtmlEntitiesDtd, &EmbeddedGrammars::XhtmlEntitiesDtdSize},
    {DtdIdentifiers::Xhtml10TransitionalPublicId, DtdIdentifiers::Xhtml10TransitionalSystemId,
     EmbeddedGrammars::XhtmlEntitiesDtd, &EmbeddedGrammars::XhtmlEntitiesDtdSize},
    {DtdIdentifiers::Xhtml10FramesetPublicId, DtdIdentifiers::Xhtml10FramesetSystemId,
     EmbeddedGrammars::XhtmlEntitiesDtd, &EmbeddedGrammars::XhtmlEntitiesDtdSize},
    {DtdIdentifiers::NcxPublicId, DtdIdentifiers::NcxSystemId,
     EmbeddedGrammars::NcxDtd, &EmbeddedGrammars::NcxDtdSize},
};

const XMLByte NoBytes[1] = {0};
const XMLCh UnnamedEntityId[] = u"embedded:unnamed";

bool Same(const XMLCh* left, const XMLCh* right)
{
    return left != nullptr && right != nullptr && xercesc::XMLString::equals(left, right);
}

const ServedDtd* FindServedDtd(const XMLCh* publicId, const XMLCh* systemId)
{
    for (const ServedDtd& dtd : ServedDtds) {
        if (Same(publicId, dtd.publicId) || Same(systemId, dtd.systemId)) {
            return &dtd;
        }
    }
    return nullptr;
}

} // namespace

xercesc::InputSource* EmbeddedEntityResolver::resolveEntity(xercesc::XMLResourceIdentifier* resource)
{
    const XMLCh* publicId = resource != nullptr ? resource->getPublicId() : nullptr;
    const XMLCh* systemId = resource != nullptr ? resource->getSystemId() : nullptr;
    const XMLCh* bufferId = (systemId != nullptr && *systemId != 0) ? systemId : UnnamedEntityId;

    const ServedDtd* dtd = FindServedDtd(publicId, systemId);
    if (dtd != nullptr) {
        return new xercesc::MemBufInputSource(reinterpret_cast<const XMLByte*>(dtd->text), *dtd->size,
                                              bufferId, false);
    }
    // Anything else a text names (a local file, an address on the network) is
    // read as empty: an external entity must not leak a file into a chapter.
    return new xercesc::MemBufInputSource(NoBytes, 0, bufferId, false);
}

} // namespace XercesExt
