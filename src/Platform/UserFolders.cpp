#include "Platform/UserFolders.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace Platform {

namespace {

// The XDG_DOCUMENTS_DIR entry of the user-dirs file, "$HOME" expanded;
// empty when there is none. Read on every call: the user may change it.
wxString XdgDocumentsFolder(const wxString& home)
{
    wxString configHome;
    if (!wxGetEnv("XDG_CONFIG_HOME", &configHome) || configHome.empty()) {
        configHome = home + "/.config";
    }
    wxString path = configHome + "/user-dirs.dirs";
    wxString text;
    wxLogNull quiet;
    wxFFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, "rb") || !file.ReadAll(&text, wxConvUTF8)) {
        return wxString();
    }
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken().Trim(false).Trim(true);
        wxString value;
        if (!line.StartsWith("XDG_DOCUMENTS_DIR=", &value)) {
            continue;
        }
        if (value.length() >= 2 && value.StartsWith("\"") && value.EndsWith("\"")) {
            value = value.Mid(1, value.length() - 2);
        }
        if (value.StartsWith("$HOME")) {
            value = home + value.Mid(5);
        }
        // Only absolute paths count; a relative one would land in whatever
        // folder the program happens to run in.
        return value.StartsWith("/") ? value : wxString();
    }
    return wxString();
}

} // namespace

wxString ExecutablePath()
{
    // On Linux this reads /proc/self/exe, so it does not depend on how the
    // program was started.
    return wxStandardPaths::Get().GetExecutablePath();
}

wxString DocumentsFolder()
{
    wxString home = wxGetHomeDir();
    wxString folder = XdgDocumentsFolder(home);
    // An entry naming the home folder itself means "no documents folder".
    if (folder.empty() || wxFileName::DirName(folder).SameAs(wxFileName::DirName(home))) {
        if (home.empty()) {
            return wxString();
        }
        folder = home + "/Documents";
    }
    while (folder.length() > 1 && folder.EndsWith("/")) {
        folder.RemoveLast();
    }
    if (!wxFileName::DirExists(folder)) {
        wxLogNull quiet;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    return folder;
}

} // namespace Platform
