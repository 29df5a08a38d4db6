/*
 * Keeps the book's NCX table of contents. Constructing one fills the default template and writes
 * it, and later calls edit the text. SetMainID replaces the placeholder by plain text search.
 * SetUid and PointDefaultEntryAt parse the text into a DOM under the resource's mutex, edit it and
 * serialize it back, and change nothing when the text does not parse.
 */
#include "ResourceObjects/NCXResource.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Util/UriText.h"
#include "Util/Utf16.h"
#include "Util/XmlEscape.h"
#include "Util/common_tool_wx.h"
#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"

namespace {

// The content of the template's dtb:uid meta, which SetMainID searches for.
const wxString IdPlaceholder = "ID_UNKNOWN";
const wxString DefaultChapterName = "Section0001.html";
// The src of the template's only navPoint, which lets PointDefaultEntryAt recognize the default
// entry.
const wxString DefaultEntrySource = "Text/" + DefaultChapterName;
const wxString NcxNamespace = "http://www.daisy.org/z3986/2005/ncx/";

// The NCX text as a document; null when it does not parse, so that the
// caller changes nothing.
DomDocumentPtr ParsedOrNull(const wxString& text)
{
    try {
        return DomUtil::LoadTextIntoDocument(text);
    } catch (const xercesc::SAXException&) {
        return DomDocumentPtr();
    } catch (const xercesc::XMLException&) {
        return DomDocumentPtr();
    }
}

} // namespace

const wxString NCXResource::DefaultTextTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\"\n"
    "   \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
    "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
    "<head>\n"
    "   <meta name=\"dtb:uid\" content=\"ID_UNKNOWN\" />\n"
    "   <meta name=\"dtb:depth\" content=\"0\" />\n"
    "   <meta name=\"dtb:totalPageCount\" content=\"0\" />\n"
    "   <meta name=\"dtb:maxPageNumber\" content=\"0\" />\n"
    "</head>\n"
    "<docTitle>\n"
    "   <text>Unknown</text>\n"
    "</docTitle>\n"
    "<navMap>\n"
    "<navPoint id=\"navPoint-1\" playOrder=\"1\">\n"
    "  <navLabel>\n"
    "    <text>%s</text>\n"
    "  </navLabel>\n"
    "  <content src=\"Text/%s\" />\n"
    "</navPoint>\n"
    "</navMap>\n"
    "</ncx>";

NCXResource::NCXResource(const wxString& mainFolderPath, wxString fullFilePath)
    : XMLResource(mainFolderPath, std::move(fullFilePath))
{
    FillWithDefaultText();
    SaveToDisk(false);
}

bool NCXResource::Rename(const wxString&)
{
    return false;
}

Resource::ResourceType NCXResource::Type() const
{
    return NCXResourceType;
}

void NCXResource::FillWithDefaultText()
{
    // Fills the label with "Start" and the file with Section0001.html, so the src reads
    // Text/Section0001.html and matches DefaultEntrySource.
    SetText(wxString::Format(DefaultTextTemplate, "Start", DefaultChapterName));
}

void NCXResource::SetMainID(const wxString& bookIdentifier)
{
    // The identifier lands inside an attribute value.
    wxString escaped = EscapeXmlAttribute(bookIdentifier);
    wxString text = GetText();
    // Every occurrence is replaced; once it is gone, a later call finds no placeholder and leaves
    // the text as it is.
    text.Replace(IdPlaceholder, escaped);
    SetText(text);
    // The file on disk is the book's table of contents; only its placeholder
    // is replaced, so an NCX already rewritten elsewhere keeps its content.
    common_tool_wx().ReplaceInFile(GetFullPath(), IdPlaceholder, escaped);
}

bool NCXResource::SetUid(const wxString& bookIdentifier)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParsedOrNull(GetText());
    // A parse failure and a document without a root both end in false before anything is changed.
    xercesc::DOMElement* root = document == nullptr ? nullptr : document->getDocumentElement();
    if (root == nullptr) {
        return false;
    }
    // New elements take the root's namespace, which a sound NCX gives them.
    const wxString ns = FromUtf16(root->getNamespaceURI());
    xercesc::DOMElement* head = nullptr;
    for (xercesc::DOMElement* child : DomUtil::GetElementChildren(*root)) {
        if (DomUtil::GetNameWithoutPrefix(*child) == "head") {
            head = child;
            break;
        }
    }
    if (head == nullptr) {
        head = DomUtil::CreateElementWithAttributes("head", ns, *document, {});
        // Put first under the root, so the new head comes before docTitle and navMap.
        root->insertBefore(head, root->getFirstChild());
    }
    xercesc::DOMElement* uid = nullptr;
    for (xercesc::DOMElement* meta : DomUtil::GetElementChildren(*head)) {
        if (DomUtil::GetNameWithoutPrefix(*meta) == "meta" && FromUtf16(meta->getAttribute(u"name")) == "dtb:uid") {
            uid = meta;
            break;
        }
    }
    if (uid == nullptr) {
        uid = DomUtil::CreateElementWithAttributes("meta", ns, *document, {{"name", "dtb:uid"}});
        head->insertBefore(uid, head->getFirstChild());
    }
    // Set as a DOM value, so serialization escapes it; SetMainID must escape by hand because it
    // edits raw text.
    uid->setAttribute(u"content", ToUtf16(bookIdentifier).c_str());
    SetText(HtmlCleaner::FixDoctypeAndBreaks(DomUtil::GetDomAsString(*document)));
    return true;
}

bool NCXResource::PointDefaultEntryAt(const wxString& chapterPath)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParsedOrNull(GetText());
    if (!document) {
        return false;
    }
    // Only content elements in the NCX namespace count, so a file that uses another namespace has
    // no default entry to find.
    for (xercesc::DOMElement* content : DomUtil::GetElementsByLocalName(*document, "content", NcxNamespace)) {
        if (FromUtf16(content->getAttribute(u"src")) != DefaultEntrySource) {
            continue;
        }
        xercesc::DOMNode* navPoint = content->getParentNode();
        // An empty path removes the whole navPoint; e.g. PointDefaultEntryAt("") leaves the navMap
        // without the Section0001.html entry.
        if (chapterPath.empty() && navPoint != nullptr && navPoint->getParentNode() != nullptr) {
            // Not released here: the document frees it, and the list may still name elements inside it.
            navPoint->getParentNode()->removeChild(navPoint);
        } else if (!chapterPath.empty()) {
            // The chapter path is written percent-encoded, as a URI reference in an src attribute.
            content->setAttribute(u"src", ToUtf16(PercentEncodePath(chapterPath)).c_str());
        }
    }
    SetText(HtmlCleaner::FixDoctypeAndBreaks(DomUtil::GetDomAsString(*document)));
    // Unlike SetUid, this writes the file too, and the result is whether that save succeeded.
    return SaveToDisk(false);
}
