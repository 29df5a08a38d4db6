#pragma once

#include <vector>
#include <xercesc/sax/ErrorHandler.hpp>

#include "Xml/ValidationResult.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAXException;
class SAXParseException;
class XMLException;
XERCES_CPP_NAMESPACE_END

namespace Driftwatch {

/// The error handler of a well-formedness parse: every warning, error and
/// fatal error becomes a ValidationResult instead of an exception, so the
/// parse goes on as far as the XML library lets it. Lives for one parse.
class ErrorResultCollector : public xercesc::ErrorHandler
{
public:
    ErrorResultCollector() = default;
    ~ErrorResultCollector() override = default;

    /// Records a warning as result 301; never raises.
    void warning(const xercesc::SAXParseException& exception) override;
    /// Records a non-fatal error as result 301; never raises.
    void error(const xercesc::SAXParseException& exception) override;
    /// Records a fatal error as result 900; never raises.
    void fatalError(const xercesc::SAXParseException& exception) override;
    /// Forgets every recorded result.
    void resetErrors() override;

    /// Records an exception that ended the parse as result 300 at line 0, column 0.
    void AddSAXExceptionResult(const xercesc::SAXException& exception);
    /// Records an exception that ended the parse as result 300 at line 0, column 0.
    void AddXMLExceptionResult(const xercesc::XMLException& exception);

    /// A copy of the results in the order they were reported; empty when all went well.
    std::vector<ValidationResult> GetResults() const;

private:
    void AddParseExceptionResult(const xercesc::SAXParseException& exception,
                                 std::int32_t resultId,
                                 ValidationResult::Severity severity);
    void AddAbortResult(const XMLCh* message);

    std::vector<ValidationResult> m_results;
};

} // namespace Driftwatch
