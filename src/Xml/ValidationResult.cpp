/*
 * Stores one problem record. Each setter writes one field and returns *this, so a record can be
 * built in a single chained expression. GetMessageText then produces its final text, either the
 * custom message or the table text looked up by result id.
 */
#include "Xml/ValidationResult.h"

#include <boost/format.hpp>

#include "Xml/ResultMessageTable.h"

namespace Driftwatch {

ValidationResult& ValidationResult::SetResultId(std::int32_t resultId)
{
    m_resultId = resultId;
    return *this;
}

ValidationResult& ValidationResult::SetErrorLine(std::int32_t line)
{
    m_line = line;
    return *this;
}

ValidationResult& ValidationResult::SetErrorColumn(std::int32_t column)
{
    m_column = column;
    return *this;
}

ValidationResult& ValidationResult::SetMessageArguments(const std::vector<std::string>& arguments)
{
    m_messageArguments = arguments;
    return *this;
}

ValidationResult& ValidationResult::AddMessageArgument(const std::string& argument)
{
    m_messageArguments.push_back(argument);
    return *this;
}

ValidationResult& ValidationResult::SetCustomMessage(const std::string& message)
{
    m_customMessage = message;
    return *this;
}

ValidationResult& ValidationResult::SetFilepath(const std::string& filepath)
{
    m_filepath = filepath;
    return *this;
}

ValidationResult& ValidationResult::SetSeverity(Severity severity)
{
    m_severity = severity;
    return *this;
}

std::string ValidationResult::GetMessageText() const
{
    // A custom message wins outright, and any message arguments are then ignored.
    if (!m_customMessage.empty()) {
        return m_customMessage;
    }
    boost::format message(ResultMessageTable::Instance().GetText(m_resultId));
    for (const std::string& argument : m_messageArguments) {
        // Each % fills the next placeholder in order. For example, id 901 with the argument
        // "spine" gives "The <spine> element is missing."
        message % argument;
    }
    return message.str();
}

} // namespace Driftwatch
