#include "ResourceObjects/Resource.h"

#include <wx/filename.h>

#include "Util/TextFiles.h"
#include "Util/Uuid.h"

namespace {

/// The folder path, shared with the resource made before when it names the
/// same folder: every file of a book has the same working folder.
std::shared_ptr<const wxString> SharedFolderPath(const wxString& path)
{
    static std::weak_ptr<const wxString> last;
    std::shared_ptr<const wxString> shared = last.lock();
    if (!shared || *shared != path) {
        shared = std::make_shared<const wxString>(path);
        last = shared;
    }
    return shared;
}

} // namespace

Resource::Resource(const wxString& mainFolderPath, wxString fullFilePath)
    : m_identifier(NewUuidString())
    , m_mainFolderPath(SharedFolderPath(mainFolderPath))
    , m_fullPath(std::move(fullFilePath))
    , m_filename(m_fullPath.AfterLast('/'))
{
}

bool Resource::IsLessThan(const Resource& other) const
{
    return GetFilename().compare(other.GetFilename()) < 0;
}

namespace {
// Every rename counts, so that a list of file names kept elsewhere can tell
// that it may be out of date (the program starts no thread).
unsigned long renameCount = 0;
} // namespace

bool Resource::Rename(const wxString& newFilename)
{
    if (newFilename.empty() || newFilename.Contains("/") || newFilename == "." || newFilename == "..") {
        return false;
    }
    wxMutexLocker lock(m_mutex);
    wxFileName current(m_fullPath);
    current.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    wxString newPath = current.GetPath() + "/" + newFilename;
    if (newPath == current.GetFullPath()) {
        return true;
    }
    // RenameFilePath never replaces an existing file and answers true on failure.
    if (RenameFilePath(m_fullPath, newPath)) {
        return false;
    }
    m_fullPath = newPath;
    m_filename = newFilename;
    ++renameCount;
    return true;
}

unsigned long Resource::GetRenameCount()
{
    return renameCount;
}

bool Resource::Delete()
{
    wxMutexLocker lock(m_mutex);
    return DeleteFileIfExists(m_fullPath);
}

Resource::ResourceType Resource::Type() const
{
    return GenericResource;
}

bool Resource::SaveToDisk(bool)
{
    return true;
}

bool Resource::LoadFromDisk()
{
    return false;
}

wxString Resource::GetBookRelativePath() const
{
    return GetFolderPath().AfterLast('/') + "/" + GetFilename();
}

wxString Resource::GetFolderPath() const
{
    int slash = m_fullPath.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : m_fullPath.Left(slash);
}

wxString Resource::GetFullPath() const
{
    return m_fullPath;
}

wxString MakeValidXmlId(const wxString& filename)
{
    wxString id = filename;
    id.Trim(false);
    for (wxString::iterator it = id.begin(); it != id.end(); ++it) {
        wxUniChar c = *it;
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_';
        if (!allowed) {
            *it = '_';
        }
    }
    if (id.empty()) {
        id = NewUuidString();
    }
    wxUniChar first = id[0];
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
        id = "x" + id;
    }
    return id;
}
