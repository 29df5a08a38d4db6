#include "Util/Log.h"

#include <string>
#include <wx/filename.h>
#include <wx/log.h>

#include "Platform/FileSystem.h"
#include "Util/AppPaths.h"

wxString GetLogFilePath()
{
    return GetLogFilePathFor(wxDateTime::Now());
}

wxString GetLogFilePathFor(const wxDateTime& when)
{
    wxString folder = GetProductFilesDir() + "/Log";
    if (!wxFileName::DirExists(folder)) {
        MakeDir(folder);
    }
    return folder + "/" + when.Format("%Y%m%d") + ".log";
}

void WriteLog(const wxString& message)
{
    WriteLogAt(wxDateTime::Now(), message);
}

namespace {

std::string LineBytes(const wxDateTime& when, const wxString& message)
{
    wxString line = "# " + when.Format("%H:%M:%S") + " " + message + "\r\n";
    wxScopedCharBuffer utf8 = line.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString DayOf(const wxDateTime& when)
{
    return when.Format("%Y%m%d");
}

} // namespace

void WriteLogAt(const wxDateTime& when, const wxString& message)
{
    // The log records progress; its own failures stay silent.
    int fd = Platform::OpenForAppending(GetLogFilePathFor(when));
    if (fd < 0) {
        return;
    }
    std::string line = LineBytes(when, message);
    Platform::WriteToFile(fd, line.data(), line.size());
    Platform::CloseFile(fd);
}

HeldLog::HeldLog()
{
    Open(wxDateTime::Now());
}

HeldLog::~HeldLog()
{
    Platform::CloseFile(m_fd);
}

void HeldLog::Open(const wxDateTime& when)
{
    Platform::CloseFile(m_fd);
    m_day = DayOf(when);
    m_fd = Platform::OpenForAppending(GetLogFilePathFor(when));
}

void HeldLog::Write(const wxString& message)
{
    wxDateTime now = wxDateTime::Now();
    if (DayOf(now) != m_day) {
        // Past midnight the lines go to the new day's file, as WriteLog's do.
        Open(now);
    }
    if (m_fd < 0) {
        return;
    }
    // One write per line, straight to the file: the log tells how far a run
    // got, so a line must not wait in a buffer.
    std::string line = LineBytes(now, message);
    Platform::WriteToFile(m_fd, line.data(), line.size());
}
