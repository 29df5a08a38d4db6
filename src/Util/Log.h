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
