#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Driftwatch {

/// One reported problem of a checked text: a result id that names its table
/// message, where it lies, and either the message's arguments or a message of
/// its own. Texts are narrow UTF-8 strings.
class ValidationResult
{
public:
    /// How bad the problem is, as the XML library classed it.
    enum class Severity { Warning, Error, FatalError };

    /// A record with result id 100 ("All OK."), unknown line and column (-1) and severity error.
    ValidationResult() = default;

    /// The result id, the key of the record's text in the message table.
    std::int32_t GetResultId() const { return m_resultId; }
    /// Sets the result id; returns the record for chaining.
    ValidationResult& SetResultId(std::int32_t resultId);

    /// The line of the problem; -1 when unknown.
    std::int32_t GetErrorLine() const { return m_line; }
    /// Sets the line; returns the record for chaining.
    ValidationResult& SetErrorLine(std::int32_t line);

    /// The column of the problem; -1 when unknown.
    std::int32_t GetErrorColumn() const { return m_column; }
    /// Sets the column; returns the record for chaining.
    ValidationResult& SetErrorColumn(std::int32_t column);

    /// The texts filled into the table text's "%1%", "%2%", ... placeholders, in order.
    const std::vector<std::string>& GetMessageArguments() const { return m_messageArguments; }
    /// Replaces the message arguments; returns the record for chaining.
    ValidationResult& SetMessageArguments(const std::vector<std::string>& arguments);
    /// Appends one message argument; returns the record for chaining.
    ValidationResult& AddMessageArgument(const std::string& argument);

    /// The record's own message; empty when the table text is used.
    const std::string& GetCustomMessage() const { return m_customMessage; }
    /// Sets the record's own message (UTF-8); returns the record for chaining.
    ValidationResult& SetCustomMessage(const std::string& message);

    /// The path of the file the problem lies in; empty when the check looked at a text alone.
    const std::string& GetFilepath() const { return m_filepath; }
    /// Sets the file path (UTF-8); returns the record for chaining.
    ValidationResult& SetFilepath(const std::string& filepath);

    /// The severity; warnings do not make a text malformed.
    Severity GetSeverity() const { return m_severity; }
    /// Sets the severity; returns the record for chaining.
    ValidationResult& SetSeverity(Severity severity);

    /// The message as UTF-8: the custom message when set, otherwise the table
    /// text with the arguments filled in; raises boost::io::format_error when
    /// the arguments do not fit the text's placeholders.
    std::string GetMessageText() const;

private:
    std::int32_t m_resultId = 100;
    std::int32_t m_line = -1;
    std::int32_t m_column = -1;
    std::vector<std::string> m_messageArguments;
    std::string m_customMessage;
    std::string m_filepath;
    Severity m_severity = Severity::Error;
};

} // namespace Driftwatch
