#include "Xml/ErrorResultCollector.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Util/Utf16.h"

namespace Driftwatch {

namespace {

const std::int32_t ExceptionResultId = 300;
const std::int32_t ErrorResultId = 301;
const std::int32_t FatalErrorResultId = 900;

std::string ToUtf8(const XMLCh* text)
{
    return FromUtf16(text).utf8_string();
}

} // namespace

void ErrorResultCollector::warning(const xercesc::SAXParseException& exception)
{
    AddParseExceptionResult(exception, ErrorResultId, ValidationResult::Severity::Warning);
}

void ErrorResultCollector::error(const xercesc::SAXParseException& exception)
{
    AddParseExceptionResult(exception, ErrorResultId, ValidationResult::Severity::Error);
}

void ErrorResultCollector::fatalError(const xercesc::SAXParseException& exception)
{
    AddParseExceptionResult(exception, FatalErrorResultId, ValidationResult::Severity::FatalError);
}

void ErrorResultCollector::resetErrors()
{
    m_results.clear();
}

void ErrorResultCollector::AddSAXExceptionResult(const xercesc::SAXException& exception)
{
    AddAbortResult(exception.getMessage());
}

void ErrorResultCollector::AddXMLExceptionResult(const xercesc::XMLException& exception)
{
    // getSrcLine() is the line in the library's own source that raised the
    // exception, not a place in the parsed text; reporting it as one would
    // send the user to a line that has nothing to do with the problem.
    AddAbortResult(exception.getMessage());
}

std::vector<ValidationResult> ErrorResultCollector::GetResults() const
{
    return m_results;
}

void ErrorResultCollector::AddParseExceptionResult(const xercesc::SAXParseException& exception,
                                                   std::int32_t resultId,
                                                   ValidationResult::Severity severity)
{
    ValidationResult result;
    result.SetResultId(resultId)
        .SetErrorLine(static_cast<std::int32_t>(exception.getLineNumber()))
        .SetErrorColumn(static_cast<std::int32_t>(exception.getColumnNumber()))
        .SetCustomMessage(ToUtf8(exception.getMessage()))
        .SetSeverity(severity);
    m_results.push_back(result);
}

// An exception that ends the parse carries no position in the text. Line and
// column 0 still differ from the -1 of "no problem", so whoever tests the line
// sees the failure.
void ErrorResultCollector::AddAbortResult(const XMLCh* message)
{
    ValidationResult result;
    result.SetResultId(ExceptionResultId)
        .SetErrorLine(0)
        .SetErrorColumn(0)
        .SetCustomMessage(ToUtf8(message))
        .SetSeverity(ValidationResult::Severity::FatalError);
    m_results.push_back(result);
}

} // namespace Driftwatch
