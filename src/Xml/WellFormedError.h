#pragma once

#include <cstdint>
#include <wx/string.h>

/// The result of the well-formedness test: where the first problem lies and
/// what it is. A well-formed text gives line and column -1 and no message;
/// callers test the line against -1.
class WellFormedError
{
public:
    /// The result of a well-formed text: line -1, column -1, empty message.
    WellFormedError() = default;
    /// A problem at the given place; line and column 0 when the place is unknown.
    WellFormedError(std::int32_t line, std::int32_t column, const wxString& message)
        : m_line(line), m_column(column), m_message(message)
    {
    }

    /// The line of the first problem; -1 when the text is well-formed.
    std::int32_t GetLine() const { return m_line; }
    /// The column of the first problem; -1 when the text is well-formed.
    std::int32_t GetColumn() const { return m_column; }
    /// The first problem's message; empty when the text is well-formed.
    const wxString& GetMessage() const { return m_message; }

private:
    std::int32_t m_line = -1;
    std::int32_t m_column = -1;
    wxString m_message;
};
