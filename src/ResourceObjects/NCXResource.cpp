#include "ResourceObjects/NCXResource.h"

#include "Util/XmlEscape.h"
#include "Util/common_tool_wx.h"

namespace {

const wxString IdPlaceholder = "ID_UNKNOWN";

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
    SetText(wxString::Format(DefaultTextTemplate, "Start", "Section0001.html"));
}

void NCXResource::SetMainID(const wxString& bookIdentifier)
{
    // The identifier lands inside an attribute value.
    wxString escaped = EscapeXmlAttribute(bookIdentifier);
    wxString text = GetText();
    text.Replace(IdPlaceholder, escaped);
    SetText(text);
    // The file on disk is the book's table of contents; only its placeholder
    // is replaced, so an NCX already rewritten elsewhere keeps its content.
    common_tool_wx().ReplaceInFile(GetFullPath(), IdPlaceholder, escaped);
}
