#include "Util/Log.h"

#include <ctime>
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

namespace {

// The current time from the clock's seconds: the library's Now() goes
// through mktime, which looks up the time-zone file on every call.
wxDateTime CurrentTime()
{
    return wxDateTime(static_cast<time_t>(std::time(nullptr)));
}

} // namespace

void WriteLog(const wxString& message)
{
    WriteLogAt(CurrentTime(), message);
}

namespace {

// The fields are formatted here: the library's general formatter asks the
// system for the time zone file again on every call, once per log line.
std::string LineBytes(const wxDateTime::Tm& time, const wxString& message)
{
    wxString line = wxString::Format("# %02d:%02d:%02d ", time.hour, time.min, time.sec) + message + "\r\n";
    wxScopedCharBuffer utf8 = line.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string LineBytes(const wxDateTime& when, const wxString& message)
{
    return LineBytes(when.GetTm(), message);
}

wxString DayOf(const wxDateTime::Tm& time)
{
    return wxString::Format("%04d%02d%02d", time.year, time.mon + 1, time.mday);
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
    Open(CurrentTime());
}

HeldLog::~HeldLog()
{
    Platform::CloseFile(m_fd);
}

void HeldLog::Open(const wxDateTime& when)
{
    Platform::CloseFile(m_fd);
    m_day = DayOf(when.GetTm());
    m_fd = Platform::OpenForAppending(GetLogFilePathFor(when));
}

void HeldLog::Write(const wxString& message)
{
    wxDateTime now = CurrentTime();
    wxDateTime::Tm time = now.GetTm();
    if (DayOf(time) != m_day) {
        // Past midnight the lines go to the new day's file, as WriteLog's do.
        Open(now);
    }
    if (m_fd < 0) {
        return;
    }
    // One write per line, straight to the file: the log tells how far a run
    // got, so a line must not wait in a buffer.
    std::string line = LineBytes(time, message);
    Platform::WriteToFile(m_fd, line.data(), line.size());
}
