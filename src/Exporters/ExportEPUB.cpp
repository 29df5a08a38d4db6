/*
 * Exports the book as an EPUB archive. ExportBook holds one log for the whole save and runs
 * WriteBook. WriteBook updates the package document's metadata and cover order, saves every
 * resource to disk, and builds a temporary publication folder holding the mimetype file and any
 * rewritten copy of the package document. It then zips the entries into a hidden file beside the
 * target and renames that file over the target. Each failing step is logged and recorded through
 * Failed, so ExportBook can report the step that broke. The entries rewritten into the publication
 * folder are kept in m_publicationEntries, which EntrySourcePath reads when choosing where each
 * zipped file comes from.
 */
#include "Exporters/ExportEPUB.h"

#include <algorithm>
#include <memory>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <xercesc/dom/DOM.hpp>

#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "Platform/FileSystem.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/Log.h"
#include "Util/TextFiles.h"
#include "Util/Uuid.h"
#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"
#include "Zip/ZipArchive.h"

const wxString OpfFileName = "content.opf";
const wxString NcxFileName = "toc.ncx";

namespace {

const wxString MimetypeFileName = "mimetype";
const wxString MimetypeText = "application/epub+zip";
const wxString ContainerEntryName = "META-INF/container.xml";

struct ZipCloser
{
    void operator()(ZipHandle* handle) const { ZipArchiveClose(handle); }
};
// Closes the archive on every early return, so that its file can be removed.
using ZipHandlePtr = std::unique_ptr<ZipHandle, ZipCloser>;

// The step that failed last during the current export, for the caller's message.
wxString g_failedStep;

// Always returns false, so callers can write return Failed(step).
bool Failed(const wxString& step)
{
    WriteLog("[FAILED] " + step);
    g_failedStep = step;
    return false;
}

wxString ResultText(ZipResult result)
{
    // A result of 5 reads as "0x00000005".
    return wxString::Format("0x%08X", result);
}

// Names are ordered without regard to case, and ties are broken case-sensitively: "Images/x.png"
// sorts before "images/x.png", because 'I' is below 'i'.
bool EntryNameLess(const wxString& first, const wxString& second)
{
    int order = first.CmpNoCase(second);
    return order != 0 ? order < 0 : first.Cmp(second) < 0;
}

// Hidden and unique, in the target's own folder so that the final rename
// stays on one file system and replaces the target in one step.
wxString TemporaryPathBeside(const wxString& target)
{
    wxFileName name(target);
    // "/books/a.epub" gives "/books/.a.epub.<uuid>.tmp".
    name.SetFullName("." + name.GetFullName() + "." + NewUuidString() + ".tmp");
    return name.GetFullPath();
}

bool ReplaceFile(const wxString& source, const wxString& target)
{
    // wxLogNull silences the toolkit's error message, so a failure is seen only through the
    // returned value.
    wxLogNull quiet;
    return wxRenameFile(source, target, true);
}

bool HasReference(const xercesc::DOMElement& guide)
{
    for (const xercesc::DOMElement* child : DomUtil::GetElementChildren(guide)) {
        if (DomUtil::GetNodeName(*child) == "reference") {
            return true;
        }
    }
    return false;
}

bool AddFileToEpub(HeldLog& log, ZipHandle* handle, const wxString& sourcePath, const wxString& entryName,
                   bool plain)
{
    log.Write(wxString::Format("[ZIP START] %s", sourcePath));
    // The entry name is the path inside the archive, and sourcePath is the file read from disk.
    ZipResult result = ZipArchiveAddFile(handle, entryName, sourcePath, plain);
    if (result != ZipOk) {
        return Failed(wxString::Format("ZIP %s (%s)", sourcePath, ResultText(result)));
    }
    log.Write("[ZIP END]");
    return true;
}

} // namespace

ExportEPUB::ExportEPUB(const wxString& fullFilePath, const BookPtr& book)
    : m_fullFilePath(fullFilePath)
    , m_book(book)
{
}

bool ExportEPUB::ExportBook()
{
    // Both are cleared so that a message from an earlier export cannot leak into this one.
    g_failedStep.clear();
    m_failedStep.clear();
    // Every line of the save goes through one open log: the log's folder and
    // file are found once per save instead of once per line.
    struct HeldForSave
    {
        // For the lifetime of held, m_log points at its log. The destructor sets m_log back to
        // null, so Log after the save writes line by line again.
        explicit HeldForSave(HeldLog*& slot)
            : m_slot(slot)
        {
            m_slot = &m_log;
        }
        ~HeldForSave() { m_slot = nullptr; }
        HeldLog*& m_slot;
        HeldLog m_log;
    } held(m_log);
    const bool written = WriteBook();
    if (!written) {
        // A failure that recorded no step is still reported, as "an unknown step".
        m_failedStep = g_failedStep.empty() ? wxString("an unknown step") : g_failedStep;
    }
    return written;
}

bool ExportEPUB::WriteBook()
{
    OPFResource* opf = m_book->GetOpfResource();
    opf->WriteVersionMeta();
    // The modification date is passed the target's file name without its extension.
    opf->UpdateModificationDate(wxFileName(m_fullFilePath).GetName());

    Log("[OK] start MakeCoverToTop.");
    opf->MoveCoverPageToFront();
    Log("[OK] end MakeCoverToTop.");

    Log("[OK] start SaveAllResourcesToDisk.");
    wxArrayString unsaved;
    // Resources are saved before zipping, because most entries are read from the book's folder on
    // disk. Names that could not be saved are added to the failure text.
    if (!m_book->SaveAllResourcesToDisk(&unsaved)) {
        return Failed(unsaved.empty() ? wxString("SaveAllResourcesToDisk.")
                                      : "SaveAllResourcesToDisk. (" + wxJoin(unsaved, ',', 0) + ")");
    }
    Log("[OK] end SaveAllResourcesToDisk.");

    TempFolder publication;
    const wxString& folder = publication.GetPath();
    Log("[OK] start CreatePublication.");
    if (!CreatePublication(folder)) {
        return Failed("CreatePublication.");
    }
    Log("[OK] end CreatePublication.");
    Log(wxString::Format("CreatePublication  tempfolder:%s", folder));

    if (!WriteMimetypeFile(folder)) {
        return Failed("CreateFile mimetype");
    }
    Log("[OK] CreateFile mimetype");
    Log(folder);

    // The archive is first written beside the target, and the target is replaced only once the
    // archive is complete. On any failure the partial archive is deleted and the old target stays
    // as it was.
    wxString archive = TemporaryPathBeside(m_fullFilePath);
    bool written = WriteContainer(folder, archive);
    if (written && !ReplaceFile(archive, m_fullFilePath)) {
        written = Failed("replace " + m_fullFilePath);
    }
    if (!written) {
        DeleteFileIfExists(archive);
    }
    return written;
}

bool ExportEPUB::CreatePublication(const wxString& folderPath)
{
    // The list is emptied so that entries rewritten by an earlier export do not redirect this one.
    m_publicationEntries.clear();
    if (!wxFileName::DirExists(folderPath)) {
        return false;
    }
    // The folder must already exist; the only rewritten file is the package document, and only
    // when its guide is empty.
    return DropEmptyGuide(folderPath);
}

bool ExportEPUB::DropEmptyGuide(const wxString& publicationFolder)
{
    // An empty guide is invalid EPUB 2. Only the exported copy loses it: the
    // book's own package document keeps its guide for later references.
    OPFResource* opf = m_book->GetOpfResource();
    wxString relative;
    // The package document must lie inside the book's folder, because its relative path is reused
    // in the publication folder.
    if (!RelativeToBookFolder(opf->GetFullPath(), relative)) {
        return false;
    }
    // The mutex is held while the document is parsed and changed, and the parsed copy is the one
    // edited.
    wxMutexLocker lock(opf->GetMutex());
    DomDocumentPtr document = opf->ParseDocument();
    xercesc::DOMElement* guide = OPFResource::GetGuideElement(document.get());
    // With no guide, or a guide holding a reference, nothing is written, and the book's own
    // package document is zipped.
    if (guide == nullptr || HasReference(*guide)) {
        return true;
    }
    guide->getParentNode()->removeChild(guide)->release();
    wxString text = HtmlCleaner::TidyAsXml(DomUtil::GetDomAsString(*document));
    const wxString path = publicationFolder + "/" + relative;
    if (!Platform::MakeFolderPath(path.BeforeLast('/'), wxS_DIR_DEFAULT) || !WriteUtf8TextFile(text, path)) {
        return false;
    }
    // Recording the entry makes EntrySourcePath take this copy instead of the book's file.
    m_publicationEntries.insert(relative);
    return true;
}

bool ExportEPUB::WriteMimetypeFile(const wxString& folderPath)
{
    wxString path = folderPath + "/" + MimetypeFileName;
    wxLogNull quiet;
    wxFFile file(path, "wb");
    // wxLogNull hides the toolkit's message when the file cannot be opened; the caller reports the
    // step instead.
    if (!file.IsOpened() || !wxFileExists(path)) {
        return false;
    }
    Log("wxFileExists");
    Log(path);
    // The bytes must be exactly these 20: no byte-order mark, no line end.
    wxScopedCharBuffer bytes = MimetypeText.utf8_str();
    bool written = file.Write(bytes.data(), bytes.length()) == bytes.length();
    Log("Write");
    Log(MimetypeText);
    bool closed = file.Close();
    Log("filehandler.Close()");
    // The file counts as written only when every byte was written and the close succeeded.
    return written && closed;
}

bool ExportEPUB::RelativeToBookFolder(const wxString& fullPath, wxString& relative) const
{
    // With main folder "/tmp/book", "/tmp/book/OEBPS/content.opf" gives "OEBPS/content.opf". A
    // path outside the folder, or one equal to "/tmp/book/" itself, fails.
    return fullPath.StartsWith(m_book->GetFolderKeeper().GetMainFolderPath() + "/", &relative) &&
           !relative.empty();
}

bool ExportEPUB::ListEntryNames(wxArrayString& entryNames) const
{
    entryNames.clear();
    // The container entry is listed by name, and its bytes come from the book's folder like any
    // other unrewritten entry.
    entryNames.Add(ContainerEntryName);
    for (const Resource* resource : m_book->GetFolderKeeper().ListResources()) {
        wxString relative;
        // One resource outside the book's folder fails the whole listing.
        if (!RelativeToBookFolder(resource->GetFullPath(), relative)) {
            return false;
        }
        entryNames.Add(relative);
    }
    // A folder listing on this platform has no order of its own; readers
    // and checkers see the same order on every save.
    std::sort(entryNames.begin(), entryNames.end(), EntryNameLess);
    // wxArrayString's erase refuses an empty range at the end.
    auto duplicates = std::unique(entryNames.begin(), entryNames.end());
    if (duplicates != entryNames.end()) {
        entryNames.erase(duplicates, entryNames.end());
    }
    return true;
}

void ExportEPUB::Log(const wxString& message)
{
    if (m_log != nullptr) {
        m_log->Write(message);
    } else {
        WriteLog(message);
    }
}

wxString ExportEPUB::EntrySourcePath(const wxString& publicationFolder, const wxString& entryName) const
{
    // The mimetype file and recorded rewrites come from the publication folder; every other entry
    // comes from the book's main folder.
    const bool written = entryName == MimetypeFileName || m_publicationEntries.count(entryName) != 0;
    return (written ? publicationFolder : m_book->GetFolderKeeper().GetMainFolderPath()) + "/" + entryName;
}

bool ExportEPUB::ZipFilesToEpub(const wxString& publicationFolder, const wxArrayString& entryNames, ZipHandle* handle)
{
    // Two lines for every file of the book.
    std::unique_ptr<HeldLog> ownLog(m_log == nullptr ? new HeldLog : nullptr);
    HeldLog& log = m_log != nullptr ? *m_log : *ownLog;
    for (const wxString& name : entryNames) {
        if (!AddFileToEpub(log, handle, EntrySourcePath(publicationFolder, name), name, false)) {
            return false;
        }
    }
    return true;
}

bool ExportEPUB::WriteContainer(const wxString& publicationFolder, const wxString& archivePath)
{
    wxArrayString entryNames;
    if (!ListEntryNames(entryNames)) {
        return Failed("ListEntryNames");
    }
    // The handle closes itself on each early return, so the caller can delete the partial archive.
    ZipHandlePtr handle(ZipArchiveCreate(archivePath, nullptr));
    if (!handle) {
        return Failed(wxString::Format("CreateZip %s (%s)", archivePath, ResultText(ZipLastResult)));
    }
    Log("[OK] CreateZip Folder Start ");
    Log(m_fullFilePath);

    HeldLog& log = *m_log;
    // The mimetype goes in first and is the only entry added with plain set. The listed entries
    // follow in sorted order.
    if (!AddFileToEpub(log, handle.get(), publicationFolder + "/" + MimetypeFileName, MimetypeFileName, true) ||
        !ZipFilesToEpub(publicationFolder, entryNames, handle.get())) {
        return false;
    }
    Log("[OK] ZIP_Folder_To_Epub (ZIP Finished!)");
    Log(publicationFolder);

    // The handle is released and closed here so that the result of closing is checked: a failed
    // close fails the export.
    ZipResult closed = ZipArchiveClose(handle.release());
    if (closed != ZipOk) {
        return Failed(wxString::Format("CloseZip (%s)", ResultText(closed)));
    }
    Log("[OK] CloseZip !!! (Finished ZIP!)");
    return true;
}
