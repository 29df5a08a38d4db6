#pragma once

#include <wx/string.h>
#include <xercesc/dom/DOMDocument.hpp>

/// Makes the package element's unique-identifier name one of the book's
/// dc:identifier elements, so that the package document has its main
/// identifier and keeps its metadata, manifest and spine as they are.
class MainIdentifierRepair
{
public:
    /// When unique-identifier names no dc:identifier: points it at the one
    /// whose text is the NCX's dtb:uid, else at the first (giving it an id
    /// when it has none); a package without any dc:identifier gets a new UUID
    /// one. Nothing changes when the main identifier is there. True when the
    /// document changed.
    static bool Repair(xercesc::DOMDocument& document, const wxString& ncxUid);
    /// True when Repair would change the document: it has a package element
    /// and unique-identifier names no dc:identifier.
    static bool IsNeeded(const xercesc::DOMDocument& document);
};
