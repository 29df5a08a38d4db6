#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Regular-expression texts and tag-name lists shared by the XML helpers, the
// HTML cleaner and the importers. Built during static initialisation; no
// static initialiser reads them.

/// The end tag of the head element.
extern const wxString HeadEndPattern;
/// The encoding pseudo-attribute of an XML declaration; group 2 is the value.
extern const wxString XmlEncodingDeclPattern;
/// The standalone pseudo-attribute of an XML declaration; group 2 is the value.
extern const wxString XmlStandaloneDeclPattern;
/// The version pseudo-attribute of an XML declaration; group 2 is the value.
extern const wxString XmlVersionDeclPattern;
/// An internal general entity declaration with a double-quoted value.
extern const wxString EntityDeclPattern;

/// Element names that carry images: "img", "image".
extern const wxArrayString ImageTagNames;
/// Element names that carry video: "video".
extern const wxArrayString VideoTagNames;
/// Element names that carry audio: "audio".
extern const wxArrayString AudioTagNames;
/// Element names that carry the files of a picture, a video or a sound
/// inside it: "source", "track".
extern const wxArrayString MediaSourceTagNames;
