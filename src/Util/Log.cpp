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

void WriteLogAt(const wxDateTime& when, const wxString& message)
{
    wxString line = "# " + when.Format("%H:%M:%S") + " " + message + "\r\n";
    wxLogNull quiet; // the log records progress; its own failures stay silent
    wxFFile file;
    if (!file.Open(GetLogFilePathFor(when), "ab")) {
        return;
    }
    wxScopedCharBuffer utf8 = line.utf8_str();
    file.Write(utf8.data(), utf8.length());
}
