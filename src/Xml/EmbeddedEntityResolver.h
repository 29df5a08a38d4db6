#pragma once

#include <xercesc/util/XMLEntityResolver.hpp>

namespace XercesExt {

/// Answers every request of the parser for an external DTD or entity from
/// memory, so that parsing a book never reads a local file or the network:
/// the XHTML 1.0 and 1.1 DTDs get the XHTML character entities, the NCX DTD
/// gets the NCX grammar, and everything else an empty text.
class EmbeddedEntityResolver : public xercesc::XMLEntityResolver
{
public:
    ~EmbeddedEntityResolver() override = default;

    /// A new input source (owned by the caller) over in-memory text; never null, never a file or URL.
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;
};

} // namespace XercesExt
