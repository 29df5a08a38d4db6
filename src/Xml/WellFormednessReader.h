#pragma once

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>

namespace XercesExt {

/// The SAX2 reader of the well-formedness test. A document with an external
/// DTD may use an entity nobody declared without breaking a well-formedness
/// rule, yet the XML library then silently drops the reference and every
/// reader without that DTD rejects the chapter. So this reader validates and
/// passes on, of all validity problems, only the undeclared entity; every
/// well-formedness problem passes as usual.
class WellFormednessReader : public xercesc::SAX2XMLReaderImpl
{
public:
    /// A reader with validation on, so undeclared entities are reported; the
    /// grammar pool is borrowed (none: the reader keeps its own).
    explicit WellFormednessReader(xercesc::MemoryManager* const manager = xercesc::XMLPlatformUtils::fgMemoryManager,
                                  xercesc::XMLGrammarPool* const grammarPool = nullptr);
    ~WellFormednessReader() override = default;

    WellFormednessReader(const WellFormednessReader&) = delete;
    WellFormednessReader& operator=(const WellFormednessReader&) = delete;

    /// Hands the problem to the error handler unless it is a validity problem other than an undeclared entity.
    void error(const unsigned int errCode,
               const XMLCh* const msgDomain,
               const xercesc::XMLErrorReporter::ErrTypes errType,
               const XMLCh* const errorText,
               const XMLCh* const systemId,
               const XMLCh* const publicId,
               const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override;
};

} // namespace XercesExt
