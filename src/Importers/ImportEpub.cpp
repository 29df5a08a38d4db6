#include "Importers/ImportEpub.h"

#include <algorithm>
#include <exception>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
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
#include "Importers/MainIdentifierRepair.h"
#include "Importers/PackageShapeRepair.h"
#include "Importers/WxXmlLoader.h"
#include "Importers/WxXmlNames.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/AppConstants.h"
#include "Util/StringArrays.h"
#include "Util/TextFiles.h"
#include "Util/UnicodeNormalForm.h"
#include "Util/Utf16.h"
#include "Util/XmlEscape.h"
#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/MarkupBounds.h"
#include "Xml/XmlFailureText.h"
#include "Xml/XmlPatterns.h"

using WxXmlNames::FirstElementChild;
using WxXmlNames::NextElementSibling;

const wxString ImportEpub::OpfMediaType = "application/oebps-package+xml";
const wxString ImportEpub::NcxExtension = "ncx";
const wxString ImportEpub::ContainerXmlFormat =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "<rootfiles>\n"
    "<rootfile full-path=\"%s\" media-type=\"application/oebps-package+xml\"/>\n"
    "</rootfiles>\n"
    "</container>\n";

namespace {

const wxString XhtmlMediaType = "application/xhtml+xml";
const wxString OpsNamespace = "http://www.idpf.org/2007/ops";
const wxString InvalidSpineWarning =
    "The OPF file does not contain a valid spine.\nVarek has created a new one for you.";
const wxString RepairedPackageWarning = "The package document \"%s\" was repaired: %s.";
const wxString RebuiltPackageWarning =
    "The package document \"%s\" has %s, so a new one was made from the book's files: its Dublin Core "
    "metadata and main identifier were kept, the reading order now follows the chapters' file names, and the "
    "rest of it (other metadata, the guide) is gone.";

const wxString ChaptersNotUpdatedMessage =
    "These chapters were kept as they came, and their links, images and style sheets may still name files "
    "at their old places:";
const wxString ChaptersKeptMessage =
    "These chapters are not well formed and were kept as they came, uncleaned; only the references in them to "
    "the book's files were changed to follow those files:";

void Notify(const wxString& text)
{
    ImportNotifier::GetCurrent().ShowMessage(text, wxString());
}

// A byte-order mark read as U+FEFF would hide the XML declaration.
wxString WithoutByteOrderMark(const wxString& text)
{
    return !text.empty() && text[0] == wxUniChar(0xFEFF) ? text.Mid(1) : text;
}

// Runs the step; the XML library's failure, when it raises one, goes to `failure`.
template <typename Step>
bool WithoutXmlFailure(Step step, std::exception_ptr& failure)
{
    try {
        step();
        return true;
    } catch (const xercesc::SAXException&) {
        failure = std::current_exception();
    } catch (const xercesc::XMLException&) {
        failure = std::current_exception();
    } catch (const xercesc::DOMException&) {
        failure = std::current_exception();
    }
    return false;
}

} // namespace

ImportEpub::ImportEpub(const wxString& sourcePath)
    : Importer(sourcePath)
    , m_extractionFolder(m_extractionScratch.GetPath())
{
}

BookPtr ImportEpub::LoadBook()
{
    // Each step reports what it cannot read; should the XML library or the
    // memory still give out somewhere, the book is refused with the reason
    // instead of the exception reaching the caller.
    std::exception_ptr failure;
    try {
        BookPtr book;
        if (WithoutXmlFailure([&] { book = LoadBookSteps(); }, failure)) {
            return book;
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    ShowUnreadableMessage(DescribeXmlFailure(failure));
    return BookPtr();
}

BookPtr ImportEpub::LoadBookSteps()
{
    if (!IsFileReadable(GetSourcePath())) {
        Notify(wxString::Format(wxGetTranslation("Cannot read EPUB: %s"), GetSourcePath()));
    }
    if (!ExtractArchive()) {
        return BookPtr();
    }
    m_encryption.Read(m_extractionFolder);
    if (m_encryption.HasDrmEncryption()) {
        ShowDrmMessage();
        return BookPtr();
    }
    if (!FindPackageDocument() || !ReadPackageDocument()) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    RestoreObfuscatedFonts();
    LeaveOutUnusableItems();
    KeepLinkedFiles();
    if (!LoadPackageAndNcxText()) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    OriginalPathMap originalPaths;
    ReferenceUpdateMap updates;
    updates.containerRoot = m_extractionFolder;
    if (!LoadManifestFiles(updates, originalPaths)) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    LoadChapterTexts(originalPaths);
    if (!KeepUnlistedFiles(updates, originalPaths)) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    // Before the updates clean the chapters: how a chapter is cleaned
    // depends on the DOCTYPE it keeps.
    KeepEpub3ChapterDoctypes(originalPaths);
    UpdateReferences(updates, originalPaths);
    if (!WriteWorkingNcx()) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    // The package text parsed above; should a later cycle still fail, the
    // book is refused like any unreadable one instead of raising to the caller.
    std::exception_ptr failure;
    bool ncxWritten = true;
    bool spineFilled = true;
    if (!WithoutXmlFailure(
            [this, &ncxWritten, &spineFilled] {
                // A package made from the book's files names the book's NCX itself.
                if (m_missingStructure.empty()) {
                    RepairNcxEntry();
                }
                spineFilled = RepairSpine();
                ncxWritten = spineFilled && PointNewNcxAtFirstChapter();
            },
            failure)) {
        ShowUnreadableMessage(PackageRelativePath() + ": " + DescribeXmlFailure(failure));
        return BookPtr();
    }
    if (!spineFilled || !ncxWritten) {
        ShowUnreadableMessage(m_refusalReason);
        return BookPtr();
    }
    WriteUpdatedTexts();
    TellStrayBytes();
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
        m_refusalReason = "The book has no META-INF/container.xml, which names its package document.";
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
    m_refusalReason = "META-INF/container.xml names no package document.";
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
    if (m_opfPath.empty() || !wxFileName::FileExists(m_opfPath)) {
        m_refusalReason = wxString::Format(
            "The package document \"%s\" named in META-INF/container.xml is not in the book.", fullPath);
        return false;
    }
    return true;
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

std::set<wxString> ImportEpub::ManifestFontPaths() const
{
    std::set<wxString> fonts;
    for (const auto& item : m_manifest) {
        // A remote font is not in the archive, so there is nothing to restore.
        if (ReferencePaths::CarriesScheme(item.second)) {
            continue;
        }
        const wxString mediaType = m_mediaTypes.count(item.first) != 0 ? m_mediaTypes.at(item.first).Lower() : wxString();
        if (ArrayContains(FontExtensionList, LowerCaseExtension(item.second.AfterLast('/')), true) ||
            mediaType.Contains("font") || mediaType.Contains("opentype") || mediaType.Contains("woff")) {
            wxString path = ResolvePackageHref(item.second);
            if (!path.empty()) {
                fonts.insert(path);
            }
        }
    }
    return fonts;
}

void ImportEpub::RestoreObfuscatedFonts()
{
    FontDeobfuscator deobfuscator(m_uniqueIdentifierValue, m_firstUrnUuidValue);
    // The same operation obfuscates and restores: each font is restored
    // once, and a reference to any other file (a chapter) changes nothing.
    // The encryption file may spell a font's name in another Unicode form than the package.
    std::map<wxString, wxString> fonts; // form C of each font's path to the path
    for (const wxString& path : ManifestFontPaths()) {
        fonts.emplace(ToNfc(path), path);
    }
    std::set<wxString> restored;
    for (const EncryptionList::Entry& entry : m_encryption.GetEntries()) {
        const auto font = fonts.find(ToNfc(entry.path));
        if (!EncryptionList::IsFontObfuscation(entry.algorithm) || font == fonts.end() ||
            !restored.insert(font->second).second || !wxFileName::FileExists(font->second)) {
            continue;
        }
        wxString name = PercentDecode(entry.uri);
        if (deobfuscator.KeyFor(entry.algorithm).empty()) {
            AppendWarning(wxString::Format("The font \"%s\" is obfuscated and the book's identifiers give no key "
                                           "to restore it; it was kept as stored.",
                                           name));
        } else if (!deobfuscator.RestoreFile(font->second, entry.algorithm)) {
            AppendWarning(
                wxString::Format("The obfuscated font \"%s\" could not be restored; it was kept as stored.", name));
        }
    }
}

void ImportEpub::LeaveOutUnusableItems()
{
    // In document order, so that of several items naming one file the first stays.
    std::vector<std::pair<size_t, wxString>> items; // manifest index and id
    for (const auto& item : m_manifest) {
        items.emplace_back(m_itemIndex[item.first], item.first);
    }
    std::sort(items.begin(), items.end());
    // The items ReadManifest merged, by the id they were merged into. An item
    // merged here goes into one that stays, and stays is never looked at
    // again, so these lists are all that has to follow a leaving item.
    std::map<wxString, std::vector<size_t>> mergedInto;
    for (size_t index = 0; index < m_itemEdits.size(); ++index) {
        if (m_itemEdits[index].action == PackagePruner::ItemEdit::Action::Merge) {
            mergedInto[m_itemEdits[index].id].push_back(index);
        }
    }
    const wxString packageFolder = PackageFolderRelative();
    std::map<wxString, wxString> idByPath;
    for (const auto& [index, id] : items) {
        const wxString href = m_manifest[id];
        if (ReferencePaths::CarriesScheme(href)) {
            // A remote resource (a font, a stream) stays in the manifest as
            // it is, and nothing is fetched.
            continue;
        }
        bool exists = false;
        wxString path = ResolvePackageHref(href, packageFolder, &exists);
        wxString problem;
        if (path.empty()) {
            problem = "The file \"%s\" named in the package document lies outside the book; it was left out.";
        } else if (!exists) {
            problem = "The file \"%s\" named in the package document is missing; it was left out.";
        }
        auto taken = idByPath.find(path);
        if (!problem.empty()) {
            AppendWarning(wxString::Format(problem, href));
            m_droppedItems.push_back({m_writtenIds[id], href, path});
            m_itemEdits[index].action = PackagePruner::ItemEdit::Action::Drop;
        } else if (taken == idByPath.end()) {
            idByPath[path] = id;
            m_manifestPaths[id] = path;
            NameFileAsStored(index, id, href, path);
            continue;
        } else {
            // A second href for a file already taken stands for that file's item.
            MergeItemInto(index, taken->second);
        }
        // Items merged into this one earlier go where it goes.
        auto merged = mergedInto.find(id);
        if (merged != mergedInto.end()) {
            for (size_t mergedIndex : merged->second) {
                m_itemEdits[mergedIndex] = m_itemEdits[index];
            }
        }
        m_mediaTypes.erase(id);
        m_manifest.erase(id);
    }
}

void ImportEpub::KeepLinkedFiles()
{
    std::set<wxString> taken = {m_opfPath, m_ncxPath};
    for (const auto& item : m_manifestPaths) {
        taken.insert(item.second);
    }
    const wxString packageFolder = PackageFolderRelative();
    for (const wxString& href : m_linkedHrefs) {
        if (ReferencePaths::CarriesScheme(href)) {
            continue;
        }
        bool exists = false;
        const wxString path = ResolvePackageHref(href, packageFolder, &exists);
        if (exists && taken.insert(path).second) {
            m_linkedFiles.push_back(path);
            const wxString asPath = ReferencePaths::NormalisePath(PackageFolder() + "/" + PercentDecode(href));
            if (asPath != path && !href.StartsWith("/")) {
                m_linkedAliases[asPath] = path;
            }
        }
    }
}

void ImportEpub::NameFileAsStored(size_t index, const wxString& id, const wxString& href, const wxString& path)
{
    // The references of the book's files are followed as paths: an href that
    // reaches its file only as a URL, or in another Unicode form, is written
    // as the path of the stored file, and the place it names as a path leads
    // there as well, for the NCX and chapters that spell it the same way.
    if (href.StartsWith("/")) {
        m_itemEdits[index].href =
            PercentEncodePath(ArchivePaths::ReferenceBetween(PackageFolderRelative(), ExtractedName(path)));
        return;
    }
    const wxString asPath = ReferencePaths::NormalisePath(PackageFolder() + "/" + PercentDecode(href));
    if (asPath != path) {
        m_itemEdits[index].href =
            PercentEncodePath(ArchivePaths::ReferenceBetween(PackageFolderRelative(), ExtractedName(path)));
        m_referenceAliases[asPath] = id;
    }
}

bool ImportEpub::LoadPackageAndNcxText()
{
    // Every later step parses, walks or shows the NCX: one nested too deep or
    // holding too long a text is refused before any of them reads it.
    const wxString ncxText = WithoutByteOrderMark(ReadBookText(m_ncxPath, m_ncxPath));
    const MarkupBounds::Breach ncxBreach = MarkupBounds::CheckForToolkitReader(ncxText);
    if (ncxBreach) {
        m_refusalReason = ExtractedName(m_ncxPath) + ": " + ncxBreach.Describe();
        return false;
    }
    // The package as ReadPackageDocument parsed it; its text is the book's from here on.
    DomDocumentPtr document = std::move(m_packageDocument);
    m_packageDocument.reset();
    // An entity may expand into items, which the library then keeps read-only:
    // the package is refused like one that does not parse.
    std::exception_ptr failure;
    wxString repairedIdentifier;
    bool spineEmptied = false;
    if (!WithoutXmlFailure(
            [&] {
                for (const wxString& repair : PackageShapeRepair::Repair(*document)) {
                    AppendWarning(wxString::Format(RepairedPackageWarning, PackageRelativePath(), repair));
                }
                PackagePruner(m_extractionFolder, PackageFolderRelative())
                    .Apply(*document, m_itemEdits, m_droppedItems);
                spineEmptied = m_spineHasItemref &&
                    DomUtil::GetElementsByLocalName(*document, "itemref", OpfNamespace).empty();
                // The NCX is read for its dtb:uid only when the repair has a choice to make.
                if (MainIdentifierRepair::IsNeeded(*document)) {
                    const wxString ncxUid = ReadNcxUid(ncxText);
                    if (MainIdentifierRepair::Repair(*document, ncxUid)) {
                        const xercesc::DOMElement* identifier = OPFResource::FindMainIdentifier(document.get());
                        const wxString value =
                            identifier == nullptr ? wxString() : FromUtf16(identifier->getTextContent());
                        if (wxString(value).Trim(true).Trim(false) != wxString(ncxUid).Trim(true).Trim(false)) {
                            repairedIdentifier = value;
                        }
                    }
                }
            },
            failure)) {
        m_refusalReason = PackageRelativePath() + ": " + DescribeXmlFailure(failure);
        return false;
    }
    if (spineEmptied) {
        // Saved, the book would have an empty reading order, which no
        // reader opens; the book on disk stays as it is.
        m_refusalReason = NoChapterReason();
        return false;
    }
    // The package text is parsed again at every edit, by then without the
    // DOCTYPE that declares its entities: it holds what they stand for.
    if (!WithoutXmlFailure([&] { DomUtil::ExpandEntityReferences(*document); }, failure)) {
        m_refusalReason = PackageRelativePath() + ": " + DescribeXmlFailure(failure);
        return false;
    }
    // What no repair could mend makes the package be rebuilt from the book's files.
    m_missingStructure = OPFResource::MissingStructure(document.get());
    GetBook()->GetOpfResource()->SetText(DomUtil::GetDomAsString(*document));
    GetBook()->GetNcxResource()->SetText(ncxText);
    // The book's own NCX names the identifier it had; a reader matches the
    // two, so the NCX takes the one the package has now.
    if (!repairedIdentifier.empty() && !m_ncxRegenerated &&
        !GetBook()->GetNcxResource()->SetUid(repairedIdentifier)) {
        AppendWarning(wxString::Format("The NCX \"%s\" could not be given the book's new identifier \"%s\".",
                                       ExtractedName(m_ncxPath), repairedIdentifier));
    }
    // Only a new NCX needs the identifier (the book's own keeps its dtb:uid);
    // reading it parses the whole package document, which is skipped otherwise.
    const wxString mainIdentifier =
        m_ncxRegenerated ? GetBook()->GetOpfResource()->GetMainIdentifierValue() : wxString();
    if (!mainIdentifier.empty()) {
        // The new NCX was made before the package had its main identifier;
        // it carries that identifier now (only its placeholder is replaced).
        GetBook()->GetNcxResource()->SetMainID(mainIdentifier);
    }
    GetBook()->SetSourceNcxPath(m_ncxPath);
    return true;
}

DomDocumentPtr ImportEpub::ParsePackageText(const wxString& text)
{
    // Nothing here asks a node for its place in the text, so the parse keeps
    // no location records (a failure still reports its line and column).
    std::exception_ptr failure;
    DomDocumentPtr document;
    if (WithoutXmlFailure([&] { document = DomUtil::LoadTextIntoDocumentWithoutLocations(text); }, failure)) {
        if (document && document->getDocumentElement() != nullptr) {
            return document;
        }
        m_refusalReason = wxString::Format("The package document \"%s\" holds no element.", PackageRelativePath());
        return DomDocumentPtr();
    }
    // A text that is no XML is refused with what the lenient reader says of
    // it. One that it reads but the strict parser does not is taken in the
    // form Tidy's repairs give it, the form the package cycle reads too.
    // That reader is slow over a text cut into many pieces (a long
    // description of escaped markup): such a text is refused with the
    // parser's own reason instead.
    if (!MarkupBounds::CheckForToolkitReader(text)) {
        wxXmlDocument lenient;
        WxXmlLoader loader;
        if (!loader.LoadText(lenient, text)) {
            m_refusalReason = PackageRelativePath() + ": " + loader.GetFailure();
            return DomDocumentPtr();
        }
        std::exception_ptr tidiedFailure;
        WithoutXmlFailure(
            [&] { document = DomUtil::LoadTextIntoDocumentWithoutLocations(HtmlCleaner::TidyAsXml(text)); },
            tidiedFailure);
        if (document && document->getDocumentElement() != nullptr) {
            return document;
        }
    }
    m_refusalReason = PackageRelativePath() + ": " + DescribeXmlFailure(failure);
    return DomDocumentPtr();
}

wxString ImportEpub::DescribePackageFailure(const wxString& text) const
{
    std::exception_ptr failure;
    if (!WithoutXmlFailure([&] { DomUtil::LoadTextIntoDocument(text); }, failure)) {
        return PackageRelativePath() + ": " + DescribeXmlFailure(failure);
    }
    return wxString::Format("The package document \"%s\" cannot be read.", PackageRelativePath());
}

wxString ImportEpub::ReadNcxUid(const wxString& ncxText)
{
    // An NCX that does not load simply names no identifier.
    wxXmlDocument ncx;
    WxXmlLoader loader;
    if (ncxText.empty() || !loader.LoadText(ncx, ncxText)) {
        return wxString();
    }
    for (wxXmlNode* part = FirstElementChild(*ncx.GetRoot()); part != nullptr; part = NextElementSibling(*part)) {
        if (WxXmlNames::LocalName(*part) != "head") {
            continue;
        }
        for (wxXmlNode* meta = FirstElementChild(*part); meta != nullptr; meta = NextElementSibling(*meta)) {
            if (WxXmlNames::LocalName(*meta) == "meta" && meta->GetAttribute("name") == "dtb:uid") {
                return meta->GetAttribute("content");
            }
        }
    }
    return wxString();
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

bool ImportEpub::LoadManifestFiles(ReferenceUpdateMap& updates, OriginalPathMap& originalPaths)
{
    std::vector<FolderKeeper::ScratchFile> files;
    std::vector<wxString> ids; // the item of each file; empty for a linked file
    for (const auto& item : m_manifest) {
        const auto found = m_manifestPaths.find(item.first);
        if (found == m_manifestPaths.end() || found->second.empty() || !wxFileName::FileExists(found->second)) {
            continue;
        }
        const wxString& path = found->second;
        const wxString& mediaType = m_mediaTypes[item.first];
        // A page map or other XML file that is not XHTML is kept as it is; .html,
        // .htm and .xhtml files are chapters whatever their media type says.
        FolderKeeper::FileRole role = LowerCaseExtension(path.AfterLast('/')) == "xml" && mediaType != XhtmlMediaType
            ? FolderKeeper::FileRole::NotChapter
            : FolderKeeper::FileRole::ByExtension;
        files.push_back({path, role});
        ids.push_back(item.first);
    }
    // A linked file is no chapter of the reading order, whatever its name.
    for (const wxString& path : m_linkedFiles) {
        files.push_back({path, FolderKeeper::FileRole::NotChapter});
        ids.emplace_back();
    }
    if (!MoveIntoBook(files, updates, originalPaths)) {
        return false;
    }
    std::map<wxString, wxString> byId;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ids[i].empty()) {
            byId[ids[i]] = updates[files[i].path];
        }
    }
    AddReferenceAliases(updates, byId);
    return true;
}

bool ImportEpub::MoveIntoBook(const std::vector<FolderKeeper::ScratchFile>& files, ReferenceUpdateMap& updates,
                              OriginalPathMap& originalPaths)
{
    // The unpacked files are the import's own, read from their new place
    // from here on: moved into the book, each is written once.
    std::vector<bool> whole;
    const std::vector<Resource*> added = GetBook()->GetFolderKeeper().AddScratchFiles(files, whole);
    for (size_t i = 0; i < added.size(); ++i) {
        if (!whole[i]) {
            // A book missing a file, or holding a cut one, must not pass for the book that was opened.
            m_refusalReason = wxString::Format("The file \"%s\" could not be copied into the book's working "
                                               "folder; the disk may be full.",
                                               ExtractedName(files[i].path));
            return false;
        }
        originalPaths[added[i]] = files[i].path;
        updates[files[i].path] = "../" + added[i]->GetBookRelativePath();
    }
    return true;
}

void ImportEpub::AddReferenceAliases(ReferenceUpdateMap& updates, const std::map<wxString, wxString>& byId) const
{
    for (const auto& [asPath, id] : m_referenceAliases) {
        const auto value = byId.find(id);
        if (value != byId.end()) {
            updates.emplace(asPath, value->second);
        }
    }
    for (const auto& [asPath, path] : m_linkedAliases) {
        const auto value = updates.find(path);
        if (value != updates.end()) {
            updates.emplace(asPath, value->second);
        }
    }
    // The package document and the NCX move as well, to the book's top, one
    // level above a chapter: a navigation document's link into the package
    // follows it.
    updates.emplace(m_opfPath, "../" + GetBook()->GetOpfResource()->GetFilename());
    updates.emplace(m_ncxPath, "../" + GetBook()->GetNcxResource()->GetFilename());
    AddFormCKeys(updates);
}

void ImportEpub::AddFormCKeys(ReferenceUpdateMap& updates)
{
    // A reference in either Unicode form finds the file: the look-up tries
    // the form C of a place it does not find as written.
    std::vector<std::pair<wxString, wxString>> composed;
    for (const auto& [key, value] : updates) {
        const wxString nfc = ToNfc(key);
        if (nfc != key) {
            composed.emplace_back(nfc, value);
        }
    }
    for (const auto& entry : composed) {
        updates.insert(entry);
    }
}

void ImportEpub::LoadChapterTexts(const OriginalPathMap& originalPaths)
{
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        const auto original = originalPaths.find(resource);
        const wxString sourcePath = original == originalPaths.end() ? resource->GetFullPath() : original->second;
        if (resource->Type() == Resource::HTMLResourceType) {
            // Hand-made EPUB 3 chapters often use epub:type without declaring
            // the prefix, which has no other meaning; undeclared, the chapter
            // is no namespace-well-formed XML and nothing in it could be updated.
            static_cast<HTMLResource*>(resource)->SetText(DomUtil::DeclareUndeclaredPrefix(
                ReadBookText(resource->GetFullPath(), sourcePath), "epub", OpsNamespace));
        } else if (resource->Type() == Resource::CSSResourceType) {
            // The reference update reads the sheet itself, from its bytes,
            // so that a sheet it leaves unchanged keeps them; read here, its
            // text only tells whether something was left out.
            ReadBookText(resource->GetFullPath(), sourcePath);
        }
    }
}

wxString ImportEpub::ReadBookText(const wxString& path, const wxString& sourcePath)
{
    TextDecoding::DecodedText decoded;
    ReadTextFile(path, decoded);
    if (decoded.strayBytes > 0) {
        NoteStrayBytes(ExtractedName(sourcePath));
    }
    if (decoded.droppedNuls == 0 && decoded.unreadEncoding.empty()) {
        return decoded.text;
    }
    const wxString name = ExtractedName(sourcePath);
    if (!decoded.unreadEncoding.empty()) {
        AppendWarning(wxString::Format("The file \"%s\" names the encoding \"%s\", in which it cannot be read; "
                                       "it was read as UTF-8, and any byte that is not UTF-8 shows as a strange "
                                       "character.",
                                       name, decoded.unreadEncoding));
    }
    if (decoded.droppedNuls > 0) {
        AppendWarning(wxString::Format("The file \"%s\" held %zu NUL characters, which a text file may not hold; "
                                       "they were left out.",
                                       name, decoded.droppedNuls));
    }
    return decoded.text;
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
    // A chapter left as it came stays unclean, and one nested too deep still
    // names files at their old places: the user hears of either as the book
    // opens, not only among the load warnings.
    const wxString deepChapterEnd = DeepChapterMessage.AfterLast('%').Mid(1);
    wxString keptAsTheyCame;
    wxString notUpdated;
    for (const wxString& message : messages) {
        AppendWarning(message);
        if (message.EndsWith(NotWellFormedMessage)) {
            keptAsTheyCame += "\n" + message;
        } else if (message.EndsWith(deepChapterEnd)) {
            notUpdated += "\n" + message;
        }
    }
    wxString told;
    if (!keptAsTheyCame.empty()) {
        told = ChaptersKeptMessage + keptAsTheyCame;
    }
    if (!notUpdated.empty()) {
        told += (told.empty() ? "" : "\n\n") + ChaptersNotUpdatedMessage + notUpdated;
    }
    if (!told.empty()) {
        Notify(told);
    }
}

void ImportEpub::KeepEpub3ChapterDoctypes(const OriginalPathMap& originalPaths)
{
    // The cleaner writes chapters for EPUB 2 readers (XHTML 1.1, "&nbsp;").
    // An EPUB 3 chapter keeps the DOCTYPE it came with, or stays without one,
    // and a non-breaking space is written as a character reference, which
    // needs no DTD to declare it.
    if (!IsEpub3()) {
        return;
    }
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        auto original = originalPaths.find(resource);
        if (resource->Type() != Resource::HTMLResourceType || original == originalPaths.end()) {
            continue;
        }
        auto* chapter = static_cast<HTMLResource*>(resource);
        // Every later store of the chapter (its tab, reference updates) keeps it too.
        const wxString text = chapter->GetText();
        chapter->KeepDoctype(HtmlCleaner::DoctypeOf(text));
        chapter->SetText(text);
    }
}

bool ImportEpub::IsEpub3() const
{
    long major = 0;
    return m_packageVersion.BeforeFirst('.').Trim(false).ToLong(&major) && major >= 3;
}

wxString ImportEpub::PackageRelativePath() const
{
    return ExtractedName(m_opfPath);
}

wxString ImportEpub::ExtractedName(const wxString& path) const
{
    const wxString relative = ArchivePaths::RelativeTo(m_extractionFolder, path);
    return relative.empty() ? path : relative;
}

wxString ImportEpub::NoChapterReason() const
{
    // The first few names are enough to tell which files the book lacks.
    const size_t shown = 5;
    wxString names;
    size_t named = 0;
    for (const PackagePruner::DroppedItem& item : m_droppedItems) {
        if (m_spineIdrefs.count(item.id) != 0 && named++ < shown) {
            names += (names.empty() ? "\"" : ", \"") + item.href + "\"";
        }
    }
    wxString text = wxString::Format("The book holds no chapter to open: every file its reading order (the spine of "
                                     "\"%s\") names is missing from the book",
                                     PackageRelativePath());
    if (!names.empty()) {
        text += " (" + names + (named > shown ? ", ..." : "") + ")";
    }
    return text + ".";
}

bool ImportEpub::WriteWorkingNcx()
{
    // The save copies this file into the book: it has to point at the book's files.
    wxString text = GetBook()->GetNcxResource()->GetText();
    if (IsEpub3()) {
        // An EPUB 3 book may declare no DTD: its NCX goes without DOCTYPE.
        text = HtmlCleaner::WithDoctype(text, wxString());
    }
    if (text.empty() || WriteNcxFile(text, m_ncxPath)) {
        return true;
    }
    // Left as it was, or cut, the file would give the saved book the source's old paths.
    m_refusalReason =
        wxString::Format("The file \"%s\" could not be written; the disk may be full.", ExtractedName(m_ncxPath));
    return false;
}

bool ImportEpub::WriteNcxFile(const wxString& text, const wxString& path)
{
    return WriteUtf8TextFile(text, path);
}

void ImportEpub::WriteUpdatedTexts()
{
    // The view loads style sheets, images and linked chapters from the
    // working folder: its files must say what the updated texts say, or a
    // style sheet's url(...) still names the source book's folders there.
    // The NCX's working file is the table of contents, written above.
    for (Resource* resource : GetBook()->GetFolderKeeper().ListResources()) {
        const Resource::ResourceType type = resource->Type();
        if (type != Resource::HTMLResourceType && type != Resource::CSSResourceType &&
            type != Resource::SVGResourceType && type != Resource::OPFResourceType) {
            continue;
        }
        if (!resource->SaveToDisk(false)) {
            AppendWarning(wxString::Format("The file \"%s\" could not be written to the working folder; "
                                           "until the book is saved, the editor shows it as the book held it.",
                                           resource->GetFilename()));
        }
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

bool ImportEpub::RepairSpine()
{
    if (m_spineHasItemref && m_missingStructure.empty()) {
        return true;
    }
    // The rebuild keeps the Dublin Core metadata and the main identifier.
    GetBook()->GetOpfResource()->RebuildFromFolder();
    // Every save parses the rebuilt package: one that does not parse is
    // refused here, with the parser's reason, rather than opened unsaveable.
    if (GetBook()->GetOpfResource()->GetSpineIDRefs().empty()) {
        // Without a chapter among its files the rebuilt reading order is
        // empty, and a book saved so no reader opens.
        m_refusalReason = wxString::Format("The book holds no chapter to open: the package document \"%s\" "
                                           "lists none in its reading order (spine), and the book has no chapter "
                                           "file to list there.",
                                           PackageRelativePath());
        return false;
    }
    const wxString rebuilt = m_missingStructure.empty()
        ? InvalidSpineWarning
        : wxString::Format(RebuiltPackageWarning, PackageRelativePath(), m_missingStructure);
    AppendWarning(rebuilt);
    // The load warnings stay in the book; a package made anew has lost its
    // reading order and more, which the user must hear of as the book opens.
    Notify(rebuilt);
    return true;
}

bool ImportEpub::PointNewNcxAtFirstChapter()
{
    // The default NCX names a chapter that the book need not have.
    if (!m_ncxRegenerated) {
        return true;
    }
    // A package made anew from the book's files has an identifier of its
    // own, made after the NCX was: readers match the two.
    const wxString identifier = GetBook()->GetOpfResource()->GetMainIdentifierValue();
    if (!identifier.empty() && !GetBook()->GetNcxResource()->SetUid(identifier)) {
        AppendWarning(wxString::Format("The NCX \"%s\" could not be given the book's new identifier \"%s\".",
                                       ExtractedName(m_ncxPath), identifier));
    }
    // Its entry must name a spine item: a chapter outside the reading order
    // (an EPUB 3 navigation document) is no place for a reader to start.
    wxString first;
    for (const wxString& name : GetBook()->GetOpfResource()->GetSpineOrderFilenames()) {
        if (Resource* item = GetBook()->GetFolderKeeper().FindResourceByFilename(name)) {
            first = item->GetBookRelativePath();
            break;
        }
    }
    return !GetBook()->GetNcxResource()->PointDefaultEntryAt(first) || WriteWorkingNcx();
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
    return ResolvePackageHref(href, PackageFolderRelative(), nullptr);
}

wxString ImportEpub::ResolvePackageHref(const wxString& href, const wxString& packageFolder, bool* exists) const
{
    // An href is a URL: one that starts with "/" or climbs above the
    // container's root still names a file of the book, and a name spelt in
    // another Unicode form than the archive's entry names that entry.
    const wxString decoded = PercentDecode(href);
    wxString path;
    for (const wxString& form : {decoded, href}) {
        const wxString resolved = ArchivePaths::ResolveReference(m_extractionFolder, packageFolder, form);
        if (!resolved.empty() && wxFileName::FileExists(resolved)) {
            path = resolved;
            break;
        }
    }
    if (path.empty()) {
        path = FindByNfc(ArchivePaths::ResolveReference(m_extractionFolder, packageFolder, decoded));
    }
    if (exists != nullptr) {
        *exists = !path.empty();
    }
    if (path.empty()) {
        // Missing: the place it names inside the book, or none when read as a
        // path it leads outside.
        path = ArchivePaths::ResolveInside(m_extractionFolder, packageFolder, decoded);
        if (path.empty()) {
            path = ArchivePaths::ResolveInside(m_extractionFolder, packageFolder, href);
        }
    }
    return path;
}

wxString ImportEpub::FindByNfc(const wxString& path) const
{
    const wxString relative = ArchivePaths::RelativeTo(m_extractionFolder, path);
    if (relative.empty()) {
        return wxString();
    }
    if (!m_extractedListed) {
        // Listed once, when a first name is not found as written.
        wxArrayString files;
        wxDir::GetAllFiles(m_extractionFolder, &files, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        files.Sort();
        for (const wxString& file : files) {
            const wxString inside = ArchivePaths::RelativeTo(m_extractionFolder, file);
            if (!inside.empty()) {
                m_extractedByNfc.emplace(ToNfc(inside), file);
            }
        }
        m_extractedListed = true;
    }
    const auto found = m_extractedByNfc.find(ToNfc(relative));
    return found == m_extractedByNfc.end() ? wxString() : found->second;
}
