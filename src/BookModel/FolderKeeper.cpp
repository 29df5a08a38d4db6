/*
 * Builds and keeps a book's working folder in EPUB layout, and the registry of its files as
 * resources. The constructor makes the folder tree, then the package document, the NCX and the
 * container file. Adding a file goes through RegisterUnder: under the registry mutex it picks a
 * unique name with MakeUniqueFilename, chooses a resource class and folder with Classify, and
 * registers the resource. The caller then copies or moves the bytes there. Names are compared by
 * NameKey against a cached name set, which is gathered again after a rename or a forgotten
 * resource. The listings read the identifier-keyed registry, so registry order is identifier
 * order.
 */
#include "BookModel/FolderKeeper.h"

#include <algorithm>
#include <functional>
#include <set>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "BookModel/FileKinds.h"
#include "Platform/FileSystem.h"
#include "ResourceObjects/AudioResource.h"
#include "ResourceObjects/CSSResource.h"
#include "ResourceObjects/FontResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/ImageResource.h"
#include "ResourceObjects/MiscTextResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/SVGResource.h"
#include "ResourceObjects/VideoResource.h"
#include "Util/TextFiles.h"
#include "Util/UnicodeCaseFolding.h"
#include "Util/UnicodeNormalForm.h"

using ResourceFactory = std::function<std::unique_ptr<Resource>(const wxString&, const wxString&)>;

// One row of the classification table: the extensions it matches, a pointer to the member holding
// its folder path, and the factory for its resource class.
struct FolderKeeper::Kind
{
    const wxArrayString* extensions; // null: anything else
    wxString FolderKeeper::*folder;
    ResourceFactory make;
};

namespace {

// A factory that makes a T from the main folder and the file's full path.
template <class T>
ResourceFactory Factory()
{
    return [](const wxString& mainFolder, const wxString& path) { return std::make_unique<T>(mainFolder, path); };
}

// True for empty text too; only ASCII 0–9 pass, so a sign or a blank in the number part of a file
// name disqualifies it.
bool AllDigits(const wxString& text)
{
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Makes one folder level only (flags 0, no parents), with wx log messages suppressed, so a failure
// is silent and parents must already exist.
void MakeFolder(const wxString& path)
{
    wxLogNull quiet;
    wxFileName::Mkdir(path, 0777, 0);
}

} // namespace

// Names are told apart as a file system that ignores case and Unicode form
// would: two files the import gives such names would be one file there, and
// validators reject a container holding both. Full case folding, not the C
// library's lowering: that one depends on the locale (under the plain C
// locale "Ä" stays "Ä") and maps "Σ" and final "ς" apart.
wxString FolderKeeper::NameKey(const wxString& name)
{
    return FoldCase(ToNfc(name));
}

const wxString FolderKeeper::ContainerText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "\t<rootfiles>\n"
    "\t\t<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  \t</rootfiles>\n"
    "</container>\n";

FolderKeeper::FolderKeeper()
    : m_mainFolderPath(m_tempFolder.GetPath())
{
    // META-INF and OEBPS come first because MakeFolder creates no parents; the subfolders below
    // need OEBPS to exist.
    m_metaInfPath = m_mainFolderPath + "/META-INF";
    m_oebpsPath = m_mainFolderPath + "/OEBPS";
    MakeFolder(m_metaInfPath);
    MakeFolder(m_oebpsPath);
    m_audioPath = m_oebpsPath + "/Audio";
    m_videoPath = m_oebpsPath + "/Video";
    m_imagesPath = m_oebpsPath + "/Images";
    m_fontsPath = m_oebpsPath + "/Fonts";
    m_textPath = m_oebpsPath + "/Text";
    m_stylesPath = m_oebpsPath + "/Styles";
    m_miscPath = m_oebpsPath + "/Misc";
    for (const wxString* folder : {&m_audioPath, &m_miscPath, &m_videoPath, &m_imagesPath, &m_fontsPath,
                                   &m_textPath, &m_stylesPath}) {
        MakeFolder(*folder);
    }
    // Last, since the package document and the NCX live in OEBPS and container.xml lives in
    // META-INF.
    CreateInfrastructureFiles();
}

void FolderKeeper::CreateInfrastructureFiles()
{
    // The package document is registered before the NCX because the NCX takes its main ID from it;
    // each cast matches the object just made.
    m_opf = static_cast<OPFResource*>(
        Register(std::make_unique<OPFResource>(m_mainFolderPath, m_oebpsPath + "/content.opf")));
    m_ncx = static_cast<NCXResource*>(Register(std::make_unique<NCXResource>(m_mainFolderPath, GetNcxPath())));
    m_ncx->SetMainID(m_opf->GetMainIdentifierValue());
    WriteUtf8TextFile(ContainerText, m_metaInfPath + "/container.xml");
}

FolderKeeper::~FolderKeeper()
{
    if (m_mainFolderPath.empty()) {
        return;
    }
    // Only registered resources are deleted; a resource removed by ForgetResource keeps its file.
    for (auto& entry : m_resources) {
        entry.second->Delete();
    }
}

Resource* FolderKeeper::Register(std::unique_ptr<Resource> resource)
{
    Resource* raw = resource.get();
    // Keyed by identifier: a second resource with the same identifier replaces the first in the
    // map, while m_owned keeps both objects.
    m_resources[raw->GetIdentifier()] = raw;
    // While the cache is not gathered, the next IsRegisteredName gathers every name anyway, so no
    // insert is needed then.
    if (m_namesGathered) {
        m_names.insert(NameKey(raw->GetFilename()));
    }
    m_owned.push_back(std::move(resource));
    return raw;
}

const FolderKeeper::Kind& FolderKeeper::Classify(const wxString& fileName) const
{
    // First match wins, in table order. SVG shares the Images folder with raster images, and the
    // last row, with no list, takes anything else. For example, "Cover.JPG" gives an ImageResource
    // in Images, while "data.bin" or a name without an extension gives a plain Resource in Misc.
    static const Kind kinds[] = {
        {&MiscTextExtensionList, &FolderKeeper::m_miscPath, Factory<MiscTextResource>()},
        {&AudioExtensionList, &FolderKeeper::m_audioPath, Factory<AudioResource>()},
        {&VideoExtensionList, &FolderKeeper::m_videoPath, Factory<VideoResource>()},
        {&ImageExtensionList, &FolderKeeper::m_imagesPath, Factory<ImageResource>()},
        {&SvgExtensionList, &FolderKeeper::m_imagesPath, Factory<SVGResource>()},
        {&FontExtensionList, &FolderKeeper::m_fontsPath, Factory<FontResource>()},
        {&TextExtensionList, &FolderKeeper::m_textPath, Factory<HTMLResource>()},
        {&StyleExtensionList, &FolderKeeper::m_stylesPath, Factory<CSSResource>()},
        {nullptr, &FolderKeeper::m_miscPath, Factory<Resource>()},
    };
    wxString extension = LowerCaseExtension(fileName);
    for (const Kind& kind : kinds) {
        // The extension is already lower case, so a case-sensitive lookup suffices.
        if (kind.extensions == nullptr || kind.extensions->Index(extension, true) != wxNOT_FOUND) {
            return kind;
        }
    }
    return kinds[std::size(kinds) - 1];
}

Resource* FolderKeeper::RegisterUnder(const wxString& sourcePath, FileRole role, const std::set<wxString>* onDisk)
{
    // The lock covers both choosing the name and registering it, so two callers cannot pick the
    // same free name; the copy in CopyIn runs after the lock is released.
    wxMutexLocker lock(m_registryMutex);
    wxString name = MakeUniqueFilename(sourcePath.AfterLast('/'), onDisk);
    const Kind& kind = Classify(name);
    // Only rows whose folder is Text are redirected. For example, "pagemap.xml" with NotChapter
    // becomes a MiscTextResource in Misc.
    if (role == FileRole::NotChapter && kind.folder == &FolderKeeper::m_textPath) {
        // A text file that is no chapter must never be cleaned or rewritten.
        return Register(std::make_unique<MiscTextResource>(m_mainFolderPath, m_miscPath + "/" + name));
    }
    // this->*kind.folder reads this object's own path member, the one the row names.
    return Register(kind.make(m_mainFolderPath, this->*kind.folder + "/" + name));
}

Resource* FolderKeeper::CopyIn(const wxString& sourcePath, FileRole role, bool* copied)
{
    // Without a listing, the name is checked against the folders on disk directly.
    Resource* resource = RegisterUnder(sourcePath, role, nullptr);
    // The resource stays registered whether or not the copy succeeds; only `copied` tells the
    // difference.
    const bool whole = Platform::CopyFileReplacing(sourcePath, resource->GetFullPath());
    if (copied != nullptr) {
        *copied = whole;
    }
    return resource;
}

std::vector<Resource*> FolderKeeper::AddScratchFiles(const std::vector<ScratchFile>& files, std::vector<bool>& whole)
{
    // One listing serves the whole batch; each new name is added to it at once, so later files of
    // the batch see it before that file is moved in.
    std::set<wxString> onDisk = ListNamesOnDisk();
    std::vector<Resource*> added;
    added.reserve(files.size());
    whole.assign(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
        Resource* resource = RegisterUnder(files[i].path, files[i].role, &onDisk);
        // Entered before the move, so a later file of the same batch with a colliding name gets
        // the next number.
        onDisk.insert(NameKey(resource->GetFilename()));
        // Renamed, the bytes are written once; another file system takes a copy.
        whole[i] = Platform::RenameNoReplace(files[i].path, resource->GetFullPath()) ||
            Platform::CopyFileReplacing(files[i].path, resource->GetFullPath());
        added.push_back(resource);
    }
    return added;
}

Resource* FolderKeeper::AddFile(const wxString& sourcePath, bool addToPackage, const wxString& mediaType,
                                FileRole role, bool* copied)
{
    Resource* resource = CopyIn(sourcePath, role, copied);
    if (addToPackage) {
        m_opf->AddResource(*resource, mediaType);
    }
    return resource;
}

std::vector<Resource*> FolderKeeper::AddFiles(const wxArrayString& sourcePaths, bool addToPackage)
{
    std::vector<Resource*> added;
    for (const wxString& path : sourcePaths) {
        added.push_back(CopyIn(path, FileRole::ByExtension));
    }
    // One AddResources call covers the batch; an empty batch leaves the package document
    // untouched.
    if (addToPackage && !added.empty()) {
        m_opf->AddResources(std::vector<const Resource*>(added.begin(), added.end()));
    }
    return added;
}

Resource* FolderKeeper::RegisterRenamedFile(const wxString& newNamePath, const wxString& oldFilename,
                                            bool addToPackage, const wxString&)
{
    // The resource must already report its new name, since the lookup is exact and case-sensitive.
    wxString newName = newNamePath.AfterLast('/');
    Resource* renamed = FindResourceByFilename(newName);
    if (renamed == nullptr) {
        return nullptr;
    }
    if (addToPackage) {
        // The file stays in its folder, so its old href is that folder and the old name.
        wxString oldPath = renamed->GetFolderPath().AfterLast('/') + "/" + oldFilename;
        // For example, a file in .../OEBPS/Text renamed from "a.xhtml" gives the old href
        // "Text/a.xhtml".
        m_opf->RenameResourceItem(oldPath, *renamed);
    }
    return renamed;
}

std::vector<const wxString*> FolderKeeper::ContentFolders() const
{
    // META-INF is not searched. OEBPS itself is, so its subfolder names, such as Text, also count
    // as taken.
    return {&m_oebpsPath, &m_audioPath, &m_videoPath, &m_imagesPath, &m_fontsPath,
            &m_textPath,  &m_stylesPath, &m_miscPath};
}

bool FolderKeeper::ExistsInBook(const wxString& fileName, const std::set<wxString>* onDisk) const
{
    // With a listing the comparison is by NameKey; without one, each folder is probed on disk by
    // the exact name, so case follows the file system.
    if (onDisk != nullptr) {
        return onDisk->count(NameKey(fileName)) != 0;
    }
    // A file no resource stands for is never packed; only its own name must
    // not be written over.
    for (const wxString* folder : ContentFolders()) {
        // NO_FOLLOW makes a dangling link count as taken too.
        if (wxFileName::Exists(*folder + "/" + fileName, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) {
            return true;
        }
    }
    return false;
}

std::set<wxString> FolderKeeper::ListNamesOnDisk() const
{
    std::set<wxString> names;
    for (const wxString* folder : ContentFolders()) {
        std::vector<Platform::FolderEntry> entries;
        Platform::ListFolder(*folder, entries);
        for (const Platform::FolderEntry& entry : entries) {
            // Every entry counts, whether file or folder.
            names.insert(NameKey(entry.name));
        }
    }
    return names;
}

wxString FolderKeeper::MakeUniqueFilename(const wxString& wantedName) const
{
    return MakeUniqueFilename(wantedName, nullptr);
}

wxString FolderKeeper::MakeUniqueFilename(const wxString& wantedName, const std::set<wxString>* onDisk) const
{
    // A name is taken when the registry holds it (case and Unicode form ignored) or when it exists
    // in a book folder.
    auto taken = [this, onDisk](const wxString& name) { return IsRegisteredName(name) || ExistsInBook(name, onDisk); };
    if (!taken(wantedName)) {
        return wantedName;
    }

    wxString base = wantedName;
    wxString extension;
    // Split at the last dot: "a.b.xhtml" has base "a.b" and extension "xhtml".
    int dot = wantedName.Find('.', true);
    if (dot != wxNOT_FOUND) {
        base = wantedName.Left(dot);
        extension = wantedName.Mid(dot + 1);
    }
    // Every digit is dropped from the base, not only a trailing number: "ch2part1.html" is
    // numbered on "chpart".
    wxString digitless;
    for (wxUniChar c : base) {
        if (c < '0' || c > '9') {
            digitless += c;
        }
    }
    base = digitless;
    wxString suffix = extension.empty() ? wxString() : "." + extension;

    // Names of the form base + digits + suffix, compared as names are.
    const wxString baseKey = NameKey(base);
    const wxString suffixKey = NameKey(suffix);
    // With no matching name, numbering starts at 1 with four digits.
    unsigned long highest = 0;
    size_t width = 4;
    bool counted = false;
    for (const auto& entry : m_resources) {
        const wxString name = NameKey(entry.second->GetFilename());
        // A name matches when something lies between base and suffix and that part is all digits.
        // For example, with "Section0001.xhtml" and "section0003.xhtml" registered, wanting
        // "Section0001.xhtml" gives highest 3 and width 4, so the candidate is
        // "Section0004.xhtml".
        if (name.length() <= baseKey.length() + suffixKey.length() || !name.StartsWith(baseKey) ||
            !name.EndsWith(suffixKey)) {
            continue;
        }
        wxString digits = name.Mid(baseKey.length(), name.length() - baseKey.length() - suffixKey.length());
        unsigned long number = 0;
        if (!AllDigits(digits) || !digits.ToULong(&number)) {
            continue;
        }
        // The width follows the highest number: "Section07" and "Section12" give width 2.
        if (!counted || number > highest) {
            highest = number;
            width = digits.length();
            counted = true;
        }
    }
    // Counts on from the highest past any name still taken, for example by a file on disk that no
    // resource stands for; a number longer than the width is not cut.
    for (unsigned long number = highest + 1;; ++number) {
        wxString digits = wxString::Format("%lu", number);
        if (digits.length() < width) {
            digits = wxString(width - digits.length(), '0') + digits;
        }
        wxString candidate = base + digits + suffix;
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

bool FolderKeeper::IsRegisteredName(const wxString& name) const
{
    // A search of the whole registry per added file made large books
    // quadratic; the names are kept aside, and gathered again after a rename.
    if (!m_namesGathered || m_namesRenameCount != Resource::GetRenameCount()) {
        // Rebuilt from scratch on first use, after ForgetResource, or whenever any resource was
        // renamed since the last gathering.
        m_names.clear();
        for (const auto& entry : m_resources) {
            m_names.insert(NameKey(entry.second->GetFilename()));
        }
        m_namesGathered = true;
        m_namesRenameCount = Resource::GetRenameCount();
    }
    return m_names.count(NameKey(name)) != 0;
}

Resource* FolderKeeper::FindResourceById(const wxString& identifier) const
{
    auto found = m_resources.find(identifier);
    return found == m_resources.end() ? nullptr : found->second;
}

Resource* FolderKeeper::FindResourceByFilename(const wxString& fileName) const
{
    // A linear, case-sensitive search; when names repeat, the smallest identifier wins.
    for (const auto& entry : m_resources) {
        if (entry.second->GetFilename() == fileName) {
            return entry.second;
        }
    }
    return nullptr;
}

wxArrayString FolderKeeper::ListFilenames() const
{
    wxArrayString names;
    names.reserve(m_resources.size());
    for (const auto& entry : m_resources) {
        names.Add(entry.second->GetFilename());
    }
    return names;
}

std::vector<Resource*> FolderKeeper::ListResources() const
{
    std::vector<Resource*> resources;
    resources.reserve(m_resources.size());
    for (const auto& entry : m_resources) {
        resources.push_back(entry.second);
    }
    return resources;
}

std::vector<HTMLResource*> FolderKeeper::ListHtmlResources(bool spineOrder) const
{
    std::vector<HTMLResource*> chapters;
    for (const auto& entry : m_resources) {
        // The type tag picks the chapters, and the static cast relies on it.
        if (entry.second->Type() == Resource::HTMLResourceType) {
            chapters.push_back(static_cast<HTMLResource*>(entry.second));
        }
    }
    if (!spineOrder) {
        return chapters;
    }
    std::vector<HTMLResource*> ordered;
    std::set<HTMLResource*> listed;
    // Each spine name takes the first chapter of that name; a name repeated in the spine, or one
    // matching no chapter, adds nothing. This costs spine length times chapter count comparisons.
    for (const wxString& name : m_opf->GetSpineOrderFilenames()) {
        for (HTMLResource* chapter : chapters) {
            if (chapter->GetFilename() == name) {
                if (listed.insert(chapter).second) {
                    ordered.push_back(chapter);
                }
                break;
            }
        }
    }
    // Chapters outside the spine follow in registry order.
    for (HTMLResource* chapter : chapters) {
        if (listed.count(chapter) == 0) {
            ordered.push_back(chapter);
        }
    }
    return ordered;
}

std::vector<FontResource*> FolderKeeper::ListFontResources(bool sorted) const
{
    std::vector<FontResource*> fonts;
    for (const auto& entry : m_resources) {
        if (entry.second->Type() == Resource::FontResourceType) {
            fonts.push_back(static_cast<FontResource*>(entry.second));
        }
    }
    if (sorted) {
        // Stable, so fonts with equal names keep registry order.
        std::stable_sort(fonts.begin(), fonts.end(), ResourceFilenameLess);
    }
    return fonts;
}

std::vector<Resource*> FolderKeeper::SortByFilename(const std::vector<Resource*>& resources)
{
    std::vector<Resource*> sorted = resources;
    std::stable_sort(sorted.begin(), sorted.end(), ResourceFilenameLess);
    return sorted;
}

void FolderKeeper::ForgetResource(Resource* resource)
{
    if (resource != nullptr) {
        // Erased from the map only, while m_owned keeps the object alive; dropping the cache makes
        // the next name check forget this name.
        m_resources.erase(resource->GetIdentifier());
        m_namesGathered = false;
    }
}

wxString FolderKeeper::GetNcxPath() const
{
    return m_oebpsPath + "/toc.ncx";
}

bool ResourceFilenameLess(const Resource* first, const Resource* second)
{
    return first->IsLessThan(*second);
}
