#pragma once

#include <map>
#include <wx/string.h>
#include <wx/variant.h>

/// One metadata record as the book model, the importers and the metadata
/// editor exchange it: a Dublin Core element, a creator or contributor with
/// its relator role, a date with its event or an identifier with its scheme.
struct MetadataEntry
{
    /// The code: a Dublin Core element name in lower case, a relator code
    /// for a creator or contributor, or a mapped meta name.
    wxString name;
    /// The value: text, or a wxDateTime for a date; null means "no value".
    wxVariant value;
    /// File-as name of a creator or contributor, event of a date, scheme of an identifier.
    wxString fileAs;
    /// "creator" or "contributor" for a role record, else empty.
    wxString elementKind;
    /// Further attributes, used only while an element is being mapped.
    std::map<wxString, wxString> attributes;
};
