#pragma once

#include <wx/arrstr.h>

// The extensions (lower case) by which files of the book are sorted into
// folders and resource classes. Built during static initialisation; no
// static initialiser reads them.
extern const wxArrayString ImageExtensionList;
extern const wxArrayString SvgExtensionList;
extern const wxArrayString MiscTextExtensionList;
extern const wxArrayString FontExtensionList;
extern const wxArrayString TextExtensionList;
extern const wxArrayString StyleExtensionList;
extern const wxArrayString AudioExtensionList;
extern const wxArrayString VideoExtensionList;

/// The lower-cased text after the file name's last "."; empty when it has none.
wxString LowerCaseExtension(const wxString& fileName);
