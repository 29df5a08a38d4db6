// ImportEpub: files of the container that the book's files name but that
// no manifest item holds.

#include <set>
#include <wx/dir.h>

#include "BookModel/FileKinds.h"
#include "BookModel/FolderKeeper.h"
#include "Importers/ArchivePaths.h"
#include "Importers/ImportEpub.h"
#include "ResourceObjects/HTMLResource.h"
#include "SourceUpdates/ReferencePaths.h"
#include "SourceUpdates/ReferencedFiles.h"
#include "Util/TextFiles.h"
#include "Util/UnicodeNormalForm.h"

namespace {

const wxString UnlistedFileWarning =
    "The file \"%s\" is named by the book's files but not listed in the package document's manifest; it was kept "
    "in the book, still outside the manifest.";

/// A text that may name files of the container, and the folder it lies in there.
struct NamingText
{
    wxString text;
    wxString folder;
    bool styleSheet;
};

/// How a kept file names others: a style sheet by its CSS, a page or a
/// drawing by its markup; any other file names none.
bool CanNameFiles(const wxString& inside, bool& styleSheet)
{
    const wxString extension = LowerCaseExtension(inside.AfterLast('/'));
    styleSheet = StyleExtensionList.Index(extension) != wxNOT_FOUND;
    return styleSheet || TextExtensionList.Index(extension) != wxNOT_FOUND ||
        SvgExtensionList.Index(extension) != wxNOT_FOUND;
}

} // namespace

bool ImportEpub::KeepUnlistedFiles(ReferenceUpdateMap& updates, OriginalPathMap& originalPaths)
{
    // What is still in the extraction folder is what no item took (the
    // book's own files were moved out, or copied: those are left out by
    // their own paths); most books leave nothing there but the container's
    // own files, and then no text need be searched.
    std::set<wxString> taken;
    for (const auto& entry : originalPaths) {
        taken.insert(entry.second);
    }
    std::map<wxString, wxString> leftAsNamed; // the path inside the extraction folder to the file
    std::map<wxString, wxString> leftByNfc;   // the NFC of that path to the file
    wxArrayString left;
    wxDir::GetAllFiles(m_extractionFolder, &left, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : left) {
        const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, file);
        if (inside.empty() || inside.StartsWith("META-INF/") || inside == "mimetype" || file == m_opfPath ||
            file == m_ncxPath || taken.count(file) != 0) {
            continue;
        }
        leftAsNamed.emplace(inside, file);
        leftByNfc.emplace(ToNfc(inside), file);
    }
    if (leftAsNamed.empty()) {
        return true;
    }
    std::vector<NamingText> texts;
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        const Resource::ResourceType type = resource->Type();
        const auto original = originalPaths.find(resource);
        if (original == originalPaths.end() ||
            (type != Resource::HTMLResourceType && type != Resource::CSSResourceType &&
             type != Resource::SVGResourceType)) {
            continue;
        }
        // Chapters hold their text by now; style sheets and drawings are read from their files.
        const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, original->second);
        texts.push_back({type == Resource::HTMLResourceType ? static_cast<HTMLResource*>(resource)->GetText()
                                                            : ReadUtf8TextFile(resource->GetFullPath()),
                         ReferencePaths::FolderOf(inside), type == Resource::CSSResourceType});
    }
    // A reference finds the file it names as written, else the one named in
    // form C, as the reference update will look it up: a file the book took
    // under that very name is its own, whatever unlisted twin lies beside it.
    const auto fileNamedBy = [&](const wxString& inside) -> wxString {
        const auto asNamed = leftAsNamed.find(inside);
        if (asNamed != leftAsNamed.end()) {
            return asNamed->second;
        }
        const wxString place = m_extractionFolder + "/" + inside;
        if (updates.count(place) != 0 || updates.count(ToNfc(place)) != 0) {
            return wxString();
        }
        const auto byNfc = leftByNfc.find(ToNfc(inside));
        return byNfc == leftByNfc.end() ? wxString() : byNfc->second;
    };
    // Each kept page, drawing or style sheet may name more unlisted files:
    // every text is read once, until no new file is named.
    std::vector<FolderKeeper::ScratchFile> kept;
    std::set<wxString> keptPaths;
    for (size_t next = 0; next < texts.size(); ++next) {
        const NamingText& naming = texts[next];
        const std::set<wxString> named = naming.styleSheet
            ? ReferencedFiles::StyleSheetPaths(naming.text, naming.folder, ReferencedFiles::RootReferences::FromTop)
            : ReferencedFiles::BookPaths(naming.text, naming.folder, ReferencedFiles::RootReferences::FromTop);
        for (const wxString& path : named) {
            const wxString file = fileNamedBy(path);
            if (file.empty() || !keptPaths.insert(file).second) {
                continue;
            }
            // No chapter of the reading order, whatever its name.
            kept.push_back({file, FolderKeeper::FileRole::NotChapter});
            const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, file);
            bool styleSheet = false;
            if (CanNameFiles(inside, styleSheet)) {
                texts.push_back({ReadUtf8TextFile(file), ReferencePaths::FolderOf(inside), styleSheet});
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
