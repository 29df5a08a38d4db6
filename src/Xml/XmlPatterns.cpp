/*
 * Holds the shared regular-expression texts and the tag-name lists; each list is split once from a
 * colon-separated literal during static initialisation.
 */
#include "Xml/XmlPatterns.h"

#include <wx/tokenzr.h>

namespace {
wxArrayString SplitColonList(const wxString& list)
{
    // Colon separates names, and a colon preceded by a backslash stays inside its name, so
    // "img:image" yields "img" and "image".
    return wxSplit(list, ':', '\\');
}
} // namespace

const wxString HeadEndPattern = "</\\s*head\\s*>";
const wxString XmlEncodingDeclPattern = "encoding\\s*=\\s*(:?\"|')([^\"']+)(:?\"|')";
const wxString XmlStandaloneDeclPattern = "standalone\\s*=\\s*(:?\"|')([^\"']+)(:?\"|')";
const wxString XmlVersionDeclPattern = "version\\s*=\\s*(:?\"|')([^\"']+)(:?\"|')";
const wxString EntityDeclPattern = "<!ENTITY\\s+(\\w+)\\s+\"([^\"]+)\">";

const wxArrayString ImageTagNames = SplitColonList("img:image");
const wxArrayString VideoTagNames = SplitColonList("video");
const wxArrayString AudioTagNames = SplitColonList("audio");
const wxArrayString MediaSourceTagNames = SplitColonList("source:track");
