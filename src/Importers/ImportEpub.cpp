#include "Importers/ImportEpub.h"

#include <exception>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/xml/xml.h>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BookModel/FileKinds.h"
#include "BookModel/FolderKeeper.h"
#include "Importers/ArchivePaths.h"
#include "Importers/EpubExtractor.h"
#include "Importers/FontDeobfuscator.h"
#include "Importers/ImportNotifier.h"
#include "Importers/WxXmlLoader.h"
#include "Importers/WxXmlNames.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "Util/XmlEscape.h"
#include "Xml/XmlPatterns.h"

using WxXmlNames::FirstElementChild;
using WxXmlNames::NextElementSibling;

const wxString ImportEpub::OpfMediaType = "application/oebps-package+xml";
const wxString ImportEpub::NcxExtension = "ncx";
const wxString ImportEpub::ManifestErrorKey = "ERROR";
const wxString ImportEpub::ContainerXmlFormat =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "<rootfiles>\n"
    "<rootfile full-path=\"%s\" media-type=\"application/oebps-package+xml\"/>\n"
    "</rootfiles>\n"
    "</container>\n";

namespace {

const wxString XhtmlMediaType = "application/xhtml+xml";
const wxString InvalidSpineWarning =
    "The OPF file does not contain a valid spine.\nVarek has created a new one for you.";

void Notify(const wxString& text)
{
    ImportNotifier::GetCurrent().ShowMessage(text, wxString());
}

// A byte-order mark read as U+FEFF would hide the XML declaration.
wxString WithoutByteOrderMark(const wxString& text)
{
    return !text.empty() && text[0] == wxUniChar(0xFEFF) ? text.Mid(1) : text;
}

} // namespace

ImportEpub::ImportEpub(const wxString& sourcePath)
    : Importer(sourcePath)
    , m_extractionFolder(m_extractionScratch.GetPath())
{
}

BookPtr ImportEpub::LoadBook()
{
    if (!IsFileReadable(GetSourcePath())) {
        Notify(wxString::Format(wxGetTranslation("Cannot read EPUB: %s"), GetSourcePath()));
    }
    if (!ExtractArchive()) {
        return BookPtr();
    }
    m_encryption.Read(m_extractionFolder);
    if (m_encryption.HasDrmEncryption() || !FindPackageDocument() || !ReadPackageDocument()) {
        // A file that does not parse is named with its reason; the book is not encrypted.
        if (m_refusalReason.empty()) {
            ShowDrmMessage();
        } else {
            ShowUnreadableMessage(m_refusalReason);
        }
        return BookPtr();
    }
    RestoreObfuscatedFonts();
    LeaveOutUnusableItems();
    LoadPackageAndNcxText();
    OriginalPathMap originalPaths;
    ReferenceUpdateMap updates = LoadManifestFiles(originalPaths);
    LoadChapterTexts();
    UpdateReferences(updates, originalPaths);
    WriteWorkingNcx();
    RepairNcxEntry();
    RepairSpine();
    PointNewNcxAtFirstChapter();
    GetBook()->SetModified(!Warnings().empty());
    return GetBook();
}

bool ImportEpub::ExtractArchive()
{
    EpubExtractor extractor(GetSourcePath(), m_extractionFolder);
    switch (extractor.Extract()) {
    case EpubExtractor::Result::NotOpened:
        Notify(wxString::Format(wxGetTranslation("Can not open file: %s"), GetSourcePath()));
        return false;
    case EpubExtractor::Result::LimitExceeded:
        ShowUnreadableMessage(extractor.GetRefusalReason());
        return false;
    case EpubExtractor::Result::Extracted:
        break;
    }
    for (const wxString& warning : extractor.GetWarnings()) {
        AppendWarning(warning);
    }
    return true;
}

void ImportEpub::ShowUnreadableMessage(const wxString& reason) const
{
    Notify(wxString::Format(wxGetTranslation("Cannot read EPUB: %s"), GetSourcePath()) + "\n" + reason);
}

void ImportEpub::ShowDrmMessage() const
{
    Notify(wxString::Format("%s can not open \"%s\",\r\n This file has been encrypted with DRM.", PRODUCT_FULL_NAME,
                            GetSourcePath()));
}

bool ImportEpub::FindPackageDocument()
{
    wxString container = m_extractionFolder + "/META-INF/container.xml";
    if (!wxFileName::FileExists(container)) {
        return false;
    }
    wxXmlDocument document;
    WxXmlLoader loader;
    if (!loader.Load(document, container)) {
        const wxString failure = "META-INF/container.xml: " + loader.GetFailure();
        if (!RepairContainer(container)) {
            m_refusalReason = failure + "\nThe book holds no package document to name in its place.";
            return false;
        }
        if (!loader.Load(document, container)) {
            m_refusalReason = "META-INF/container.xml: " + loader.GetFailure();
            return false;
        }
    }
    // Comments and text before the elements do not count as the first child.
    wxXmlNode* rootfiles = FirstElementChild(*document.GetRoot());
    wxXmlNode* rootfile = rootfiles == nullptr ? nullptr : FirstElementChild(*rootfiles);
    if (rootfile == nullptr || rootfile->GetName() != "rootfile" ||
        rootfile->GetAttribute("media-type") != OpfMediaType) {
        return false;
    }
    wxString fullPath = rootfile->GetAttribute("full-path");
    m_opfPath = ArchivePaths::ResolveInside(m_extractionFolder, wxString(), fullPath);
    if (m_opfPath.empty() || !wxFileName::FileExists(m_opfPath)) {
        wxString decoded =
            ArchivePaths::ResolveInside(m_extractionFolder, wxString(), PercentDecode(fullPath));
        if (!decoded.empty()) {
            m_opfPath = decoded;
        }
    }
    return !m_opfPath.empty() && wxFileName::FileExists(m_opfPath);
}

bool ImportEpub::RepairContainer(const wxString& containerPath) const
{
    wxArrayString packages;
    wxDir::GetAllFiles(m_extractionFolder, &packages, "*.opf", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    if (packages.empty()) {
        return false;
    }
    // The listing order depends on the file system; sorted, the choice is the same on every machine.
    packages.Sort();
    wxString relative = ArchivePaths::RelativeTo(m_extractionFolder, packages[0]);
    if (relative.empty()) {
        relative = packages[0];
    }
    wxFileName::Mkdir(m_extractionFolder + "/META-INF", 0777, wxPATH_MKDIR_FULL);
    return WriteUtf8TextFile(wxString::Format(ContainerXmlFormat, EscapeXmlAttribute(relative)), containerPath);
}

void ImportEpub::RestoreObfuscatedFonts()
{
    FontDeobfuscator deobfuscator(m_uniqueIdentifierValue, m_firstUrnUuidValue);
    for (const EncryptionList::Entry& entry : m_encryption.GetEntries()) {
        if (!EncryptionList::IsFontObfuscation(entry.algorithm) || entry.path.empty() ||
            !wxFileName::FileExists(entry.path)) {
            continue;
        }
        wxString name = PercentDecode(entry.uri);
        if (deobfuscator.KeyFor(entry.algorithm).empty()) {
            AppendWarning(wxString::Format("The font \"%s\" is obfuscated and the book's identifiers give no key "
                                           "to restore it; it was kept as stored.",
                                           name));
        } else if (!deobfuscator.RestoreFile(entry.path, entry.algorithm)) {
            AppendWarning(
                wxString::Format("The obfuscated font \"%s\" could not be restored; it was kept as stored.", name));
        }
    }
}

void ImportEpub::LeaveOutUnusableItems()
{
    std::set<wxString> pathsTaken;
    for (auto it = m_manifest.begin(); it != m_manifest.end();) {
        const wxString& id = it->first;
        const wxString& href = it->second;
        wxString path = ResolvePackageHref(href);
        wxString problem;
        if (path.empty()) {
            problem = "The file \"%s\" named in the package document lies outside the book; it was left out.";
        } else if (!wxFileName::FileExists(path)) {
            problem = "The file \"%s\" named in the package document is missing; it was left out.";
        }
        if (!problem.empty()) {
            AppendWarning(wxString::Format(problem, href));
            m_droppedItems.push_back({m_writtenIds[id], href, path});
        } else if (pathsTaken.insert(path).second) {
            m_manifestPaths[id] = path;
            ++it;
            continue;
        }
        // A second href for a file already taken is dropped like a repeated href.
        m_mediaTypes.erase(id);
        it = m_manifest.erase(it);
    }
}

void ImportEpub::LoadPackageAndNcxText()
{
    wxString text = NormalizeXmlVersion(WithoutByteOrderMark(ReadUtf8TextFile(m_opfPath)));
    text = PackagePruner(m_extractionFolder, PackageFolderRelative()).Prune(text, m_droppedItems);
    GetBook()->GetOpfResource()->SetText(text);
    GetBook()->GetNcxResource()->SetText(WithoutByteOrderMark(ReadUtf8TextFile(m_ncxPath)));
    GetBook()->SetSourceNcxPath(m_ncxPath);
}

wxString ImportEpub::NormalizeXmlVersion(const wxString& text)
{
    wxString head = text.Left(150);
    if (!head.StartsWith("<?xml")) {
        return text;
    }
    // Only the declaration: a package element's own version attribute may follow within the 150 characters.
    int end = head.Find("?>");
    wxString declaration = end == wxNOT_FOUND ? head : head.Left(static_cast<size_t>(end));
    wxRegEx version(XmlVersionDeclPattern);
    size_t start = 0;
    size_t length = 0;
    if (!version.Matches(declaration) || !version.GetMatch(&start, &length, 0)) {
        return text;
    }
    return text.Left(start) + "version=\"1.0\"" + text.Mid(start + length);
}

ReferenceUpdateMap ImportEpub::LoadManifestFiles(OriginalPathMap& originalPaths)
{
    ReferenceUpdateMap updates;
    for (const auto& item : m_manifest) {
        std::pair<wxString, wxString> update = LoadManifestFile(item.first, originalPaths);
        updates[update.first] = update.second;
    }
    updates.erase(ManifestErrorKey);
    return updates;
}

std::pair<wxString, wxString> ImportEpub::LoadManifestFile(const wxString& id, OriginalPathMap& originalPaths)
{
    const wxString& path = m_manifestPaths[id];
    if (path.empty() || !wxFileName::FileExists(path)) {
        return {ManifestErrorKey, ManifestErrorKey};
    }
    const wxString& mediaType = m_mediaTypes[id];
    // A page map or other XML file that is not XHTML is kept as it is; .html,
    // .htm and .xhtml files are chapters whatever their media type says.
    FolderKeeper::FileRole role = LowerCaseExtension(path.AfterLast('/')) == "xml" && mediaType != XhtmlMediaType
        ? FolderKeeper::FileRole::NotChapter
        : FolderKeeper::FileRole::ByExtension;
    Resource* resource = GetBook()->GetFolderKeeper().AddFile(path, false, mediaType, role);
    originalPaths[resource] = path;
    return {path, "../" + resource->GetBookRelativePath()};
}

void ImportEpub::LoadChapterTexts()
{
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        if (resource->Type() == Resource::HTMLResourceType) {
            static_cast<HTMLResource*>(resource)->SetText(LoadUtf8TextLines(resource->GetFullPath()));
        }
    }
}

void ImportEpub::UpdateReferences(const ReferenceUpdateMap& updates, OriginalPathMap originalPaths)
{
    originalPaths[GetBook()->GetOpfResource()] = m_opfPath;
    originalPaths[GetBook()->GetNcxResource()] = m_ncxPath;
    wxArrayString messages;
    // The updaters report files they cannot update; should one still raise,
    // the import goes on with the texts as they are.
    try {
        messages = UpdateReferencesInBook(GetBook()->GetFolderKeeper().ListResources(), updates,
                                          std::vector<HTMLResource*>(), originalPaths);
    } catch (const xercesc::SAXException&) {
        messages.Add("The references inside the book's files could not all be updated: a file is not well formed.");
    } catch (const xercesc::XMLException&) {
        messages.Add("The references inside the book's files could not all be updated: a file is not well formed.");
    } catch (const xercesc::DOMException&) {
        messages.Add("The references inside the book's files could not all be updated: a file is not well formed.");
    } catch (const std::exception&) {
        messages.Add("The references inside the book's files could not all be updated.");
    }
    for (const wxString& message : messages) {
        AppendWarning(message);
    }
}

void ImportEpub::WriteWorkingNcx()
{
    // The save copies this file into the book: it has to point at the book's files.
    wxString text = GetBook()->GetNcxResource()->GetText();
    if (!text.empty()) {
        WriteUtf8TextFile(text, m_ncxPath);
    }
}

void ImportEpub::RepairNcxEntry()
{
    OPFResource* opf = GetBook()->GetOpfResource();
    if (m_ncxNeedsManifestItem) {
        m_ncxId = opf->AddNCXItem(m_ncxPath);
    }
    opf->SetSpineTocID(m_ncxId);
    opf->UpdateNCXHref(*GetBook()->GetNcxResource());
}

void ImportEpub::RepairSpine()
{
    if (m_spineHasItemref) {
        return;
    }
    OPFResource* opf = GetBook()->GetOpfResource();
    std::vector<MetadataEntry> metadata = opf->GetDCMetadata();
    opf->RebuildFromFolder();
    opf->SetDCMetadata(metadata);
    AppendWarning(InvalidSpineWarning);
}

void ImportEpub::PointNewNcxAtFirstChapter()
{
    // The default NCX names a chapter that the book need not have.
    if (!m_ncxRegenerated) {
        return;
    }
    std::vector<HTMLResource*> chapters = GetBook()->GetFolderKeeper().ListHtmlResources(true);
    wxString first = chapters.empty() ? wxString() : chapters.front()->GetBookRelativePath();
    if (GetBook()->GetNcxResource()->PointDefaultEntryAt(first)) {
        WriteWorkingNcx();
    }
}

wxString ImportEpub::PackageRelativePath() const
{
    wxString relative = ArchivePaths::RelativeTo(m_extractionFolder, m_opfPath);
    return relative.empty() ? m_opfPath : relative;
}

wxString ImportEpub::PackageFolder() const
{
    return m_opfPath.BeforeLast('/');
}

wxString ImportEpub::PackageFolderRelative() const
{
    return ArchivePaths::RelativeTo(m_extractionFolder, m_opfPath).BeforeLast('/');
}

wxString ImportEpub::ResolvePackageHref(const wxString& href) const
{
    wxString decoded =
        ArchivePaths::ResolveInside(m_extractionFolder, PackageFolderRelative(), PercentDecode(href));
    if (!decoded.empty() && wxFileName::FileExists(decoded)) {
        return decoded;
    }
    wxString raw = ArchivePaths::ResolveInside(m_extractionFolder, PackageFolderRelative(), href);
    if (!raw.empty() && wxFileName::FileExists(raw)) {
        return raw;
    }
    return decoded.empty() ? raw : decoded;
}
