#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Driftwatch {

/// The process-wide table of English message texts that check results refer
/// to by result id. Built on first use; never changes afterwards, so lookups
/// need no lock.
class ResultMessageTable
{
public:
    /// The one table, built under a process-wide lock on the first call.
    static ResultMessageTable& Instance();

    /// The UTF-8 text for the result id; the default text when the id has none.
    const std::string& GetText(std::int32_t resultId) const;

    /// The text given for any result id the table does not know.
    static const std::string& DefaultText();

    ResultMessageTable(const ResultMessageTable&) = delete;
    ResultMessageTable& operator=(const ResultMessageTable&) = delete;

private:
    ResultMessageTable();

    std::unordered_map<std::int32_t, std::string> m_messages;
};

} // namespace Driftwatch
