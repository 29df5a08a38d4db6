#include "BookModel/TempFolder.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "Util/AppConstants.h"
#include "Util/AppPaths.h"
#include "Util/Uuid.h"

TempFolder::TempFolder()
    : m_path(GetNewFolderPath())
{
    wxLogNull quiet;
    wxFileName::Mkdir(m_path, 0777, wxPATH_MKDIR_FULL);
}

wxString TempFolder::GetScratchpadPath()
{
    return GetDocumentsDir() + "/" + MAKER_NAME + "/" + PRODUCT_NAME + "/scratchpad";
}

wxString TempFolder::GetNewFolderPath()
{
    return GetScratchpadPath() + "/" + NewUuidString();
}
