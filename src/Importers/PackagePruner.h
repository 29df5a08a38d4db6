#pragma once

#include <vector>
#include <wx/string.h>

/// Takes manifest items that the import leaves out of the book out of the
/// package document's text, with the spine itemrefs and guide references
/// that name them, so that the book names no file it lacks.
class PackagePruner
{
public:
    /// A manifest item left out of the book.
    struct DroppedItem
    {
        wxString id;   ///< its id as written
        wxString href; ///< its href as written
        wxString path; ///< the file it names in the extraction folder; empty when it leads outside
    };

    /// A pruner for a package document in `packageFolder` (relative to the
    /// extraction folder, empty for its root).
    PackagePruner(const wxString& extractionFolder, const wxString& packageFolder);

    /// The text without the items, their itemrefs (unless another item keeps
    /// the id) and the guide references to their files. The text unchanged
    /// when nothing is dropped or it does not parse as XML.
    wxString Prune(const wxString& packageText, const std::vector<DroppedItem>& dropped) const;

private:
    bool NamesDroppedFile(const wxString& href, const DroppedItem& item) const;

    wxString m_extractionFolder;
    wxString m_packageFolder;
};
