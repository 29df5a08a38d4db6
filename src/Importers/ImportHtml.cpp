#include "Importers/ImportHtml.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BookModel/FileKinds.h"
#include "BookModel/FolderKeeper.h"
#include "BookModel/Metadata.h"
#include "BookModel/TempFolder.h"
#include "Importers/ImportNotifier.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/TextFiles.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/XmlPatterns.h"

namespace {

bool IsMetadataRecord(const MetadataEntry& entry)
{
    return !entry.name.empty() && !entry.value.IsNull() && !entry.value.MakeString().empty();
}

} // namespace

ImportHtml::ImportHtml(const wxString& sourcePath)
    : Importer(sourcePath)
{
}

void ImportHtml::AttachBook(const BookPtr& book, bool reuseExistingFiles)
{
    SetBook(book);
    m_ownBook = false;
    m_reuseExistingFiles = reuseExistingFiles;
}

wxString ImportHtml::ReadSource()
{
    if (m_sourceText.empty()) {
        ReadHtmlPageFile(GetSourcePath(), m_page);
        // A UTF-8 byte-order mark is read as U+FEFF, which would stand before
        // the XML declaration or the root element: no parser takes that text.
        m_pageHasByteOrderMark = !m_page.text.empty() && m_page.text[0] == wxUniChar(0xFEFF);
        if (m_pageHasByteOrderMark) {
            m_page.text.erase(0, 1);
        }
        m_sourceText = HtmlCleaner::NormalizeNbsp(m_page.text);
    }
    return m_sourceText;
}

WellFormedError ImportHtml::CheckWellFormed()
{
    return DomUtil::GetWellFormedError(ReadSource());
}

BookPtr ImportHtml::LoadBook()
{
    DomDocumentPtr document;
    try {
        document = DomUtil::LoadTextIntoDocument(ReadSource());
    } catch (const xercesc::SAXException&) {
        return BookPtr();
    } catch (const xercesc::XMLException&) {
        return BookPtr();
    }
    ImportMetaTags(*document);
    Added added;
    AddReferencedFiles(*document, added);
    HTMLResource* chapter = AddSourceAsHtmlResource(GetSourcePath());
    m_chapter = chapter;
    NoteStrayBytesRead(added);
    UpdateReferences(chapter, added);
    // A new book's default NCX names a chapter it does not have; its
    // one entry is the page. An attached book keeps its own table of contents.
    if (m_ownBook && chapter != nullptr) {
        GetBook()->GetNcxResource()->PointDefaultEntryAt(chapter->GetBookRelativePath());
    }
    if (!ReportUncopiedFiles() && m_ownBook) {
        return BookPtr();
    }
    TellStrayBytes();
    return GetBook();
}

bool ImportHtml::ReportUncopiedFiles()
{
    if (m_uncopied.empty()) {
        return true;
    }
    // A full disk leaves files missing or cut: a new book is not opened so,
    // and a book the page was added to keeps what came in, but not in silence.
    const wxString text = wxString::Format(m_ownBook ? wxString("\"%s\" cannot be opened: ")
                                                     : wxString("\"%s\" was added, but "),
                                           GetSourcePath()) +
        "these files could not be copied into the book's working folder; the disk may be full:\n" +
        wxJoin(m_uncopied, '\n');
    AppendWarning(text);
    ImportNotifier::GetCurrent().ShowMessage(text, wxString());
    return false;
}

void ImportHtml::ImportMetaTags(const xercesc::DOMDocument& document)
{
    std::vector<MetadataEntry> entries;
    Metadata* metadata = Metadata::Instance();
    for (xercesc::DOMElement* meta : DomUtil::GetElementsByLocalNameAnyNs(document, "meta")) {
        MetadataEntry entry = metadata->MapElement(meta);
        if (IsMetadataRecord(entry)) {
            entries.push_back(entry);
        }
    }
    // Adding a page to an open book must not replace that book's metadata
    // with the page's meta tags; only a new book takes them.
    if (m_ownBook) {
        GetBook()->SetDublinCoreMetadata(entries);
    }
}

void ImportHtml::AddReferencedFiles(const xercesc::DOMDocument& document, Added& added)
{
    AddMediaFiles(document, added);
    LoadStyleFiles(document, added);
}

void ImportHtml::AddMediaFiles(const xercesc::DOMDocument& document, Added& added)
{
    wxArrayString names = ImageTagNames;
    for (const wxString& name : VideoTagNames) {
        names.Add(name);
    }
    for (const wxString& name : AudioTagNames) {
        names.Add(name);
    }
    for (const wxString& name : MediaSourceTagNames) {
        names.Add(name);
    }
    xercesc::DOMElement* root = document.getDocumentElement();
    if (root == nullptr) {
        return;
    }
    // GetMediaPaths gives the values already decoded.
    for (const wxString& path : DomUtil::GetMediaPaths(*root, names)) {
        AddReferencedFile(path, added);
    }
}

void ImportHtml::LoadStyleFiles(const xercesc::DOMDocument& document, Added& added)
{
    for (xercesc::DOMElement* link : DomUtil::GetElementsByLocalNameAnyNs(document, "link")) {
        wxString href = PercentDecode(FromUtf16(link->getAttribute(u"href")));
        // Whatever the rel says: an alternate style sheet is a style sheet too.
        if (LowerCaseExtension(href.BeforeFirst('#')) == "css") {
            AddReferencedFile(href, added);
        }
    }
}

void ImportHtml::AddReferencedFile(const wxString& reference, Added& added)
{
    // Only files beside or below the page's folders are taken: a web address,
    // a data: URL or an absolute path is no part of the page to copy.
    wxString path = reference.BeforeFirst('#');
    if (path.empty() || ReferencePaths::CarriesScheme(path) || path.StartsWith("/") || path.Contains("?")) {
        return;
    }
    wxString full = ReferencePaths::NormalisePath(ReferencePaths::FolderOf(GetSourcePath()) + "/" + path);
    if (added.references.count(full) != 0) {
        return;
    }
    FolderKeeper& keeper = GetBook()->GetFolderKeeper();
    wxString name = full.AfterLast('/');
    Resource* existing = m_reuseExistingFiles ? keeper.FindResourceByFilename(name) : nullptr;
    if (existing != nullptr) {
        added.references[full] = "../" + existing->GetBookRelativePath();
        return;
    }
    if (!wxFileName::FileExists(full)) {
        AppendWarning(wxString::Format("The file \"%s\" that the page references does not exist.", path));
        return;
    }
    bool copied = false;
    Resource* resource = keeper.AddFile(full, true, wxString(), FolderKeeper::FileRole::ByExtension, &copied);
    if (!copied) {
        m_uncopied.Add(full);
    }
    added.references[full] = "../" + resource->GetBookRelativePath();
    added.originalPaths[resource] = full;
    added.resources.push_back(resource);
}

HTMLResource* ImportHtml::AddSourceAsHtmlResource(const wxString& sourcePath)
{
    TempFolder scratch;
    wxString copy = scratch.GetPath() + "/" + sourcePath.AfterLast('/');
    if (wxFileName::FileExists(sourcePath)) {
        wxLogNull quiet;
        wxCopyFile(sourcePath, copy, true);
    } else {
        WriteUtf8TextFile("TEMP_SOURCE", copy);
    }
    bool copied = false;
    Resource* chapter =
        GetBook()->GetFolderKeeper().AddFile(copy, true, wxString(), FolderKeeper::FileRole::ByExtension, &copied);
    if (!copied) {
        m_uncopied.Add(sourcePath);
    }
    return static_cast<HTMLResource*>(chapter);
}

void ImportHtml::NoteStrayBytesRead(const Added& added)
{
    if (m_page.strayBytes > 0) {
        NoteStrayBytes(GetSourcePath());
    }
    // In the order the page names them.
    for (Resource* resource : added.resources) {
        TextDecoding::DecodedText sheet;
        if (resource->Type() == Resource::CSSResourceType && ReadTextFile(resource->GetFullPath(), sheet) &&
            sheet.strayBytes > 0) {
            NoteStrayBytes(added.originalPaths.at(resource));
        }
    }
}

bool ImportHtml::PageIsUtf8OnDisk() const
{
    // A copy that opens with a byte-order mark would be read back with it,
    // and its text would not parse.
    return m_page.encoding == "UTF-8" && !m_page.declarationChanged && m_page.strayBytes == 0 &&
        m_page.droppedNuls == 0 && !m_pageHasByteOrderMark;
}

void ImportHtml::UpdateReferences(HTMLResource* chapter, Added& added)
{
    // The page as it was read: in an older encoding its copy's bytes would
    // mean other letters to every later reader, which reads the book's
    // texts as UTF-8 (and its declaration says UTF-8 now). A page that
    // vanished since it was read is the placeholder its copy holds.
    const bool pageRead = wxFileName::FileExists(GetSourcePath()) && !m_page.text.empty();
    const bool rewrite = pageRead && !PageIsUtf8OnDisk() && chapter != nullptr;
    if (added.references.empty()) {
        // Nothing moved: a UTF-8 page stays the file as it was on disk.
        if (rewrite) {
            chapter->SetText(m_page.text);
            WritePageAsUtf8(chapter);
        }
        return;
    }
    // The chapter and its style sheets now lie in the book's folders; their
    // references still name the page's old places.
    chapter->SetText(pageRead ? m_page.text : ReadUtf8TextFile(chapter->GetFullPath()));
    added.originalPaths[chapter] = ReferencePaths::NormalisePath(GetSourcePath());
    std::vector<Resource*> resources = added.resources;
    resources.push_back(chapter);
    for (const wxString& message : UpdateReferencesInBook(resources, added.references, {}, added.originalPaths)) {
        AppendWarning(message);
    }
    if (rewrite) {
        WritePageAsUtf8(chapter);
    }
}

void ImportHtml::WritePageAsUtf8(HTMLResource* chapter)
{
    // The book's folder is read as UTF-8 before any save (the view loads
    // linked chapters from it): the copy of the page's old bytes goes.
    if (!chapter->SaveToDisk(false)) {
        m_uncopied.Add(GetSourcePath());
    }
}
