/*
 * Subclasses the SAX2 reader so that validation runs and reports undeclared entities. All other
 * validity reports are filtered out in error() before they reach the installed handler, and
 * problems outside the validity domain pass through unchanged.
 */
#include "Xml/WellFormednessReader.h"

#include <xercesc/framework/XMLValidityCodes.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace XercesExt {

WellFormednessReader::WellFormednessReader(xercesc::MemoryManager* const manager,
                                           xercesc::XMLGrammarPool* const grammarPool)
    : xercesc::SAX2XMLReaderImpl(manager, grammarPool)
{
    // Validation runs only where the document has a grammar; its reports
    // about undeclared elements and attributes are dropped in error().
    setFeature(xercesc::XMLUni::fgSAX2CoreValidation, true);
    setFeature(xercesc::XMLUni::fgXercesDynamic, true);
}

void WellFormednessReader::error(const unsigned int errCode,
                                 const XMLCh* const msgDomain,
                                 const xercesc::XMLErrorReporter::ErrTypes errType,
                                 const XMLCh* const errorText,
                                 const XMLCh* const systemId,
                                 const XMLCh* const publicId,
                                 const XMLFileLoc lineNum,
                                 const XMLFileLoc colNum)
{
    // Only reports in the validity domain are dropped here. VC_EntityNotFound is the one validity
    // code kept.
    if (xercesc::XMLString::equals(msgDomain, xercesc::XMLUni::fgValidityDomain) &&
        errCode != xercesc::XMLValid::VC_EntityNotFound) {
        return;
    }
    // The base implementation passes the report on to the reader's error handler.
    xercesc::SAX2XMLReaderImpl::error(errCode, msgDomain, errType, errorText, systemId, publicId, lineNum, colNum);
}

} // namespace XercesExt
