/*
 * Finds the program's folders from its executable path and the user's product folders under
 * Documents, creating the product folders when they are asked for. GetDocumentsProductDir creates
 * the maker level first, then the display-name level inside it.
 */
#include "Util/AppPaths.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "Platform/UserFolders.h"
#include "Util/ProductInfo.h"

wxString CutBeforeLastSlash(const wxString& path)
{
    // The search runs from the end: "/a/b/c" gives 4 and "/a/b", while a path whose only slash is
    // at 0 gives an empty string.
    int slash = path.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : path.Left(slash);
}

wxString GetAppDir()
{
    return CutBeforeLastSlash(Platform::ExecutablePath());
}

wxString GetAppParentDir()
{
    return CutBeforeLastSlash(GetAppDir());
}

wxString GetOptionFilePath()
{
    return GetAppParentDir() + "/option.cfg";
}

wxString GetShellFolder(int kind)
{
    // Only the personal kind is answered; every other kind gives an empty path.
    return kind == ShellFolderPersonal ? Platform::DocumentsFolder() : wxString();
}

wxString GetDocumentsDir()
{
    return GetShellFolder(ShellFolderPersonal);
}

wxString GetDocumentsProductDir(const wxString& suffix)
{
    wxString path = GetDocumentsDir() + "/" + GetMakerName() + suffix;
    MakeDir(path);
    path += "/" + GetProductDisplayName();
    MakeDir(path);
    return path;
}

wxString GetProductFilesDir()
{
    return GetDocumentsProductDir(" files");
}

bool MakeDir(const wxString& path)
{
    if (wxFileName::DirExists(path)) {
        return false;
    }
    // wxLogNull keeps the toolkit's error message quiet here, so a failure shows only as the false
    // result.
    wxLogNull quiet;
    return wxFileName::Mkdir(path, wxS_DIR_DEFAULT, 0);
}
