#include "BookModel/TempFolder.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Platform/FileSystem.h"
#include "Platform/ScratchLock.h"

#include "Util/AppConstants.h"
#include "Util/AppPaths.h"
#include "Util/Uuid.h"

TempFolder::TempFolder()
    : m_path(GetNewFolderPath())
{
    wxLogNull quiet;
    // The lock comes first: a folder that exists without a held lock is fair
    // game for another instance's start-up.
    // Made with their parents; one call each once the scratchpad exists.
    // The new folder's parent is the scratchpad: its path is not worked out twice.
    Platform::MakeFolderPath(m_path.BeforeLast('/'), 0777);
    Platform::ScratchLock::HoldForProcess(m_path + ".lock");
    Platform::MakeFolderPath(m_path, 0777);
}

void TempFolder::EmptyScratchpad()
{
    wxLogNull quiet;
    const wxString scratchpad = GetScratchpadPath();
    wxArrayString names;
    {
        wxDir dir(scratchpad);
        if (!dir.IsOpened()) {
            return;
        }
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = dir.GetNext(&name)) {
            names.Add(name);
        }
    }
    const auto ignoreFailure = [](Platform::RemoveFailure, const wxString&) {};
    for (const wxString& name : names) {
        const wxString path = scratchpad + "/" + name;
        if (wxFileName::Exists(path, wxFILE_EXISTS_DIR | wxFILE_EXISTS_NO_FOLLOW)) {
            Platform::ScratchLock lock(path + ".lock");
            if (!lock.IsAcquired()) {
                continue;
            }
            Platform::RemoveFolderContents(path, ignoreFailure);
            wxFileName::Rmdir(path);
            lock.RemoveLockFile();
            continue;
        }
        if (name.EndsWith(".lock")) {
            const wxString folder = path.Left(path.length() - 5);
            if (wxFileName::Exists(folder, wxFILE_EXISTS_DIR | wxFILE_EXISTS_NO_FOLLOW)) {
                continue; // goes with its folder
            }
            Platform::ScratchLock lock(path);
            lock.RemoveLockFile();
            continue;
        }
        wxRemoveFile(path);
    }
}

wxString TempFolder::GetScratchpadPath()
{
    return GetDocumentsDir() + "/" + MAKER_NAME + "/" + PRODUCT_NAME + "/scratchpad";
}

wxString TempFolder::GetNewFolderPath()
{
    return GetScratchpadPath() + "/" + NewUuidString();
}
