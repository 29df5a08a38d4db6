/*
 * Lists the lower-case extensions that sort book files by kind, and extracts a file name's
 * extension to match against them.
 */
#include "BookModel/FileKinds.h"

#include <wx/tokenzr.h>

const wxArrayString ImageExtensionList = wxSplit("jpg:jpeg:png:gif:tif:tiff:bm:bmp", ':', '\0');
const wxArrayString SvgExtensionList = wxSplit("svg", ':', '\0');
const wxArrayString MiscTextExtensionList = wxSplit("txt:js:xpgt", ':', '\0');
const wxArrayString FontExtensionList = wxSplit("ttf:ttc:otf", ':', '\0');
const wxArrayString TextExtensionList = wxSplit("xhtml:html:htm:xml", ':', '\0');
const wxArrayString StyleExtensionList = wxSplit("css", ':', '\0');
const wxArrayString AudioExtensionList = wxSplit("aac:m4a:mp3:mpeg:mpg", ':', '\0');
const wxArrayString VideoExtensionList = wxSplit("m4v:mp4:mov:ogg:webm", ':', '\0');

wxString LowerCaseExtension(const wxString& fileName)
{
    // Only the last path part is searched, so a dotted folder never counts: "a.b/c" gives empty,
    // "x.tar.GZ" gives "gz".
    wxString name = fileName.AfterLast('/');
    return name.Contains(".") ? name.AfterLast('.').Lower() : wxString();
}
