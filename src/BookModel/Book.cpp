/*
 * Keeps a book's resources in a FolderKeeper the Book owns and edits the book through it: new
 * chapters start as placeholder files in a scratch folder, renames are registered there, and every
 * edit marks the book modified, which notifies observers only when the flag changes. On save,
 * FixImportedNcx first writes the imported NCX to the book's NCX path, prefixing unknown navMap
 * targets with "Text/" when needed, and then every other resource saves itself. The Book also
 * collects element ids per chapter and passes Dublin Core metadata to and from the OPF resource.
 */
#include "BookModel/Book.h"

#include <set>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "ResourceObjects/FontResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextFiles.h"
#include "Util/XmlEscape.h"
#include "Util/UriText.h"
#include "Xml/DomUtil.h"

namespace {

// The shared start of both page templates; the body is left open so each template appends its
// content and closes body and html.
const wxString PageHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"\n"
    "    \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
    "\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<title></title>\n"
    "</head>\n"
    "<body>\n";

// Written only so AddFile has a real file to register; callers replace it with SetText right
// after.
const wxString PlaceholderText = "PLACEHOLDER";

const wxString NcxSourceStart = "src=\"";
const wxString ChapterFolderPrefix = "Text/";

/// The NCX text with "Text/" put in front of every src value inside its
/// first navMap element that names no file of the book; empty when it has
/// no navMap or no value needs the prefix. A value is read up to its closing
/// quote, its character references, "#fragment" and percent escapes aside.
wxString PrefixUnknownNavMapTargets(const wxString& text, const std::set<wxString>& bookPaths)
{
    // Only the first navMap is handled; a missing end tag, or one before the start, leaves the
    // text as it is.
    const size_t open = text.find("<navMap");
    const size_t close = text.find("</navMap>");
    if (open == wxString::npos || close == wxString::npos || close < open) {
        return wxString();
    }
    wxString fixed = text.Left(open);
    bool changed = false;
    size_t at = open;
    // Each pass copies text up to and including src=" into fixed and moves at to the value's
    // start, so the value itself is copied by the next pass or the final tail. For example,
    // src="c1.xhtml#p2" whose decoded path c1.xhtml is not a book path becomes
    // src="Text/c1.xhtml#p2".
    for (size_t found = text.find(NcxSourceStart, at); found != wxString::npos && found < close;
         found = text.find(NcxSourceStart, at)) {
        const size_t valueStart = found + NcxSourceStart.length();
        fixed += text.Mid(at, valueStart - at);
        at = valueStart;
        const size_t valueEnd = text.find('"', valueStart);
        // With no closing quote the value is read as empty, and whether a prefix is added depends
        // on bookPaths.
        const wxString value = valueEnd == wxString::npos ? wxString() : text.Mid(valueStart, valueEnd - valueStart);
        if (bookPaths.count(PercentDecode(UnescapeAttributeValue(value).BeforeFirst('#'))) == 0) {
            fixed += ChapterFolderPrefix;
            changed = true;
        }
    }
    if (!changed) {
        return wxString();
    }
    // Whatever follows the last handled src=", including src values after </navMap>, is appended
    // unchanged.
    return fixed + text.Mid(at);
}

} // namespace

const wxString Book::BlankPageTemplate = PageHead +
                                         "<p>&nbsp;</p>\n"
                                         "</body>\n"
                                         "</html>";

// Filled in by wxString::Format with width, height and the escaped image reference, in that order.
const wxString Book::ImagePageTemplate =
    PageHead + "<p><img width=\"%d\" height=\"%d\" src=\"%s\" alt=\"\" /></p></body>\n</html>";

Book::Book()
    : m_folderKeeper(std::make_unique<FolderKeeper>())
{
}

Book::~Book() = default;

OPFResource* Book::GetOpfResource() const
{
    return m_folderKeeper->GetOpfResource();
}

NCXResource* Book::GetNcxResource() const
{
    return m_folderKeeper->GetNcxResource();
}

wxString Book::GetNcxPath() const
{
    return m_folderKeeper->GetNcxPath();
}

// Observers get the field's address and are told only on a real change, so repeated
// SetModified(true) calls stay silent.
void Book::SetModified(bool modified)
{
    bool old = m_modified;
    m_modified = modified;
    if (old != modified) {
        Notify(&m_modified);
    }
}

// With no chapters the fixed name is returned as is; otherwise the extension comes from the first
// chapter (ch.xhtml gives Section0001.xhtml), and FolderKeeper makes the name unique.
wxString Book::GetNextSectionFileName(const wxString& extension) const
{
    std::vector<HTMLResource*> chapters = m_folderKeeper->ListHtmlResources(true);
    if (chapters.empty()) {
        return "Section0001.html";
    }
    wxString chosen = extension;
    if (chosen.empty()) {
        chosen = chapters.front()->GetFilename().AfterLast('.');
        if (chosen.empty()) {
            chosen = "html";
        }
    }
    return m_folderKeeper->MakeUniqueFilename("Section0001." + chosen);
}

HTMLResource* Book::AddPlaceholderChapter(const wxString& fileName)
{
    // The placeholder is written under the scratch folder and handed to AddFile before scratch
    // leaves scope.
    TempFolder scratch;
    wxString placeholder = scratch.GetPath() + "/" + fileName;
    WriteUtf8TextFile(PlaceholderText, placeholder);
    Resource* resource = m_folderKeeper->AddFile(placeholder, true);
    SetModified(true);
    // Only text extensions reach here, so the registry made a chapter.
    return static_cast<HTMLResource*>(resource);
}

HTMLResource* Book::AddNewBlankHtmlFile()
{
    HTMLResource* chapter = AddPlaceholderChapter(GetNextSectionFileName(wxString()));
    chapter->SetText(BlankPageTemplate);
    SetModified(true);
    return chapter;
}

HTMLResource* Book::AddImagePageFile(const wxString& imageReference, int width, int height,
                                     const wxString& fileName)
{
    HTMLResource* chapter = AddPlaceholderChapter(fileName);
    chapter->SetText(wxString::Format(ImagePageTemplate, width, height, EscapeXmlAttribute(imageReference)));
    SetModified(true);
    return chapter;
}

Resource* Book::ReplaceRenamedFileInOpf(const wxString& newFileName, const wxString& oldFileName)
{
    Resource* renamed = m_folderKeeper->RegisterRenamedFile(newFileName, oldFileName, true);
    SetModified(true);
    return renamed;
}

// Returns true when there is nothing to copy, false when the source NCX cannot be read, and
// otherwise whether the write or copy worked.
bool Book::FixImportedNcx()
{
    wxString bookNcx = GetNcxPath();
    if (m_sourceNcxPath.empty() || bookNcx.empty() || !wxFileName::FileExists(m_sourceNcxPath) ||
        !wxFileName::FileExists(bookNcx)) {
        return true;
    }
    wxString text;
    if (!ReadWholeTextFile(m_sourceNcxPath, text)) {
        return false;
    }
    // Silences wx log messages from the write or copy below.
    wxLogNull quiet;
    // If any target already begins with Text/, the whole NCX is copied byte for byte and nothing
    // is prefixed.
    if (!text.Contains(NcxSourceStart + ChapterFolderPrefix)) {
        // An NCX whose targets were written for the book's folders needs no
        // prefix; a target that already names a file of the book (an image
        // or SVG page of a fixed-layout book) keeps its path.
        std::set<wxString> bookPaths;
        for (Resource* resource : m_folderKeeper->ListResources()) {
            bookPaths.insert(resource->GetBookRelativePath());
        }
        const wxString fixed = PrefixUnknownNavMapTargets(text, bookPaths);
        if (!fixed.empty()) {
            return WriteUtf8TextFile(fixed, bookNcx);
        }
    }
    return wxCopyFile(m_sourceNcxPath, bookNcx, true);
}

bool Book::SaveAllResourcesToDisk(wxArrayString* unsaved)
{
    std::vector<Resource*> resources = m_folderKeeper->ListResources();
    // The NCX is written before the loop, and a failure there does not stop the other resources
    // from saving; every failed path is collected in unsaved.
    bool saved = FixImportedNcx();
    if (!saved && unsaved != nullptr) {
        unsaved->Add(GetNcxPath());
    }
    for (Resource* resource : resources) {
        // OEBPS/toc.ncx on disk is the table of contents; the NCX's text in memory is not.
        if (resource->GetFilename() != "toc.ncx" && !resource->SaveToDisk(true)) {
            saved = false;
            if (unsaved != nullptr) {
                unsaved->Add(resource->GetFullPath());
            }
        }
    }
    return saved;
}

bool Book::HasFontsWithObfuscation() const
{
    for (FontResource* font : m_folderKeeper->ListFontResources(false)) {
        if (!font->GetObfuscationAlgorithm().empty()) {
            return true;
        }
    }
    return false;
}

std::map<wxString, wxArrayString> Book::GetIdsByHtmlFile() const
{
    std::map<wxString, wxArrayString> ids;
    // Every chapter gets an entry keyed by its file name, and the entry is empty when the chapter
    // has no root or does not parse.
    for (HTMLResource* chapter : m_folderKeeper->ListHtmlResources(false)) {
        wxArrayString chapterIds;
        try {
            DomDocumentPtr document = DomUtil::LoadTextIntoDocument(chapter->GetText());
            if (document && document->getDocumentElement() != nullptr) {
                chapterIds = DomUtil::GetSubtreeIds(*document->getDocumentElement());
            }
        } catch (const xercesc::SAXException&) {
            // A chapter that does not parse offers no targets; the others still do.
        } catch (const xercesc::XMLException&) {
        }
        ids[chapter->GetFilename()] = chapterIds;
    }
    return ids;
}

std::vector<MetadataEntry> Book::GetDublinCoreMetadata() const
{
    return GetOpfResource()->GetDCMetadata();
}

void Book::SetDublinCoreMetadata(const std::vector<MetadataEntry>& metadata)
{
    // Unlike the getter, a change made here marks the book modified.
    GetOpfResource()->SetDCMetadata(metadata);
    SetModified(true);
}
