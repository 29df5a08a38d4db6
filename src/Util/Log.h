#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// The daily progress log: one UTF-8 file a day under the product's files
// folder, lines "# HH:MM:SS message" ended by CR LF.

/// The log file of today, "<product files>/Log/YYYYMMDD.log"; creates the folders.
wxString GetLogFilePath();
/// The log file of the given day; creates the folders.
wxString GetLogFilePathFor(const wxDateTime& when);
/// Appends one line to today's log; a failure is silent.
void WriteLog(const wxString& message);
/// Appends one line stamped with the given local time to that day's log.
void WriteLogAt(const wxDateTime& when, const wxString& message);

/// Today's log held open while it lives, for a run of steps that log many
/// lines (a save): the lines are those WriteLog writes, each written through
/// at once, without finding, creating and opening the log folder and file
/// again for every line. A line of a new day opens that day's file.
class HeldLog
{
public:
    HeldLog();
    ~HeldLog();
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;

    /// Appends one line stamped with the current time; a failure is silent.
    void Write(const wxString& message);

private:
    void Open(const wxDateTime& when);

    int m_fd = -1;
    wxString m_day;
};
