#pragma once

#include <xercesc/dom/DOMUserDataHandler.hpp>

namespace XercesExt {

/// Frees the location records that the parser attaches to elements and
/// attributes once their node is deleted. Stateless: one shared instance
/// serves every record of every document.
class LocationInfoDataHandler : public xercesc::DOMUserDataHandler
{
public:
    ~LocationInfoDataHandler() override = default;

    /// Deletes the record when its node is deleted; leaves it alone on clone,
    /// import, rename and adoption (a clone carries no record of its own).
    void handle(DOMOperationType operation,
                const XMLCh* const key,
                void* data,
                const xercesc::DOMNode* source,
                xercesc::DOMNode* destination) override;

    /// The process-wide instance to pass to setUserData.
    static LocationInfoDataHandler& Shared();
};

} // namespace XercesExt
