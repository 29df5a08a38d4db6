#include "Util/Log.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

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

void WriteLine(wxFFile& file, const wxDateTime& when, const wxString& message)
{
    wxString line = "# " + when.Format("%H:%M:%S") + " " + message + "\r\n";
    wxScopedCharBuffer utf8 = line.utf8_str();
    file.Write(utf8.data(), utf8.length());
}

} // namespace

void WriteLogAt(const wxDateTime& when, const wxString& message)
{
    wxLogNull quiet; // the log records progress; its own failures stay silent
    wxFFile file;
    if (!file.Open(GetLogFilePathFor(when), "ab")) {
        return;
    }
    WriteLine(file, when, message);
}

HeldLog::HeldLog()
{
    wxLogNull quiet;
    m_file.Open(GetLogFilePath(), "ab");
}

void HeldLog::Write(const wxString& message)
{
    if (!m_file.IsOpened()) {
        return;
    }
    wxLogNull quiet;
    WriteLine(m_file, wxDateTime::Now(), message);
    // The log tells how far a run got: a line must not wait in a buffer.
    m_file.Flush();
}
