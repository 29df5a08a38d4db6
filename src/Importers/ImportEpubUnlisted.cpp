// ImportEpub: files of the container that the book's files name but that
// no manifest item holds.

#include <wx/dir.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/ArchivePaths.h"
#include "Importers/ImportEpub.h"
#include "ResourceObjects/HTMLResource.h"
#include "SourceUpdates/ReferencedFiles.h"
#include "Util/TextFiles.h"
#include "Util/UnicodeNormalForm.h"

namespace {

const wxString UnlistedFileWarning =
    "The file \"%s\" is named by the book's files but not listed in the package document's manifest; it was kept "
    "in the book, still outside the manifest.";

} // namespace

bool ImportEpub::KeepUnlistedFiles(ReferenceUpdateMap& updates, OriginalPathMap& originalPaths)
{
    // What is still in the extraction folder is what no item took (the
    // book's own files were moved out); most books leave nothing there but
    // the container's own files, and then no text need be searched.
    std::map<wxString, wxString> leftByNfc; // NFC of the path inside the extraction folder to the file
    wxArrayString left;
    wxDir::GetAllFiles(m_extractionFolder, &left, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : left) {
        const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, file);
        if (inside.empty() || inside.StartsWith("META-INF/") || inside == "mimetype" || file == m_opfPath ||
            file == m_ncxPath || updates.count(file) != 0) {
            continue;
        }
        leftByNfc.emplace(ToNfc(inside), file);
    }
    if (leftByNfc.empty()) {
        return true;
    }
    std::vector<FolderKeeper::ScratchFile> kept;
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        const Resource::ResourceType type = resource->Type();
        const auto original = originalPaths.find(resource);
        if (original == originalPaths.end() ||
            (type != Resource::HTMLResourceType && type != Resource::CSSResourceType &&
             type != Resource::SVGResourceType)) {
            continue;
        }
        // Chapters hold their text by now; style sheets and drawings are read from their files.
        const wxString text = type == Resource::HTMLResourceType ? static_cast<HTMLResource*>(resource)->GetText()
                                                                 : ReadUtf8TextFile(resource->GetFullPath());
        const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, original->second);
        const wxString folder = inside.Contains("/") ? inside.BeforeLast('/') : wxString();
        for (const wxString& path : ReferencedFiles::BookPaths(text, folder)) {
            const auto found = leftByNfc.find(ToNfc(path));
            if (found != leftByNfc.end()) {
                // No chapter of the reading order, whatever its name.
                kept.push_back({found->second, FolderKeeper::FileRole::NotChapter});
                leftByNfc.erase(found);
            }
        }
    }
    if (kept.empty()) {
        return true;
    }
    if (!MoveIntoBook(kept, updates, originalPaths)) {
        return false;
    }
    for (const FolderKeeper::ScratchFile& file : kept) {
        AppendWarning(wxString::Format(UnlistedFileWarning, ExtractedName(file.path)));
    }
    AddFormCKeys(updates);
    return true;
}
