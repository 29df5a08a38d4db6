#pragma once

#include <map>
#include <vector>
#include <wx/string.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

/// Brings the package document's text in line with what the import takes
/// into the book: manifest items it leaves out go, with the spine itemrefs
/// and guide references that name them; items it merges with an earlier one
/// go, their itemrefs naming the earlier item; ids and hrefs the import
/// changed are written, in the itemrefs and in the items' fallback and
/// media-overlay attributes too (which go when they name an item left out);
/// no itemref is left to repeat an earlier one. So the saved book names no
/// file it lacks and lists each chapter once.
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

    /// What becomes of one element child of the manifest.
    struct ItemEdit
    {
        enum class Action
        {
            Keep,  ///< stays, with `id` and `href` written
            Drop,  ///< leaves the package with the itemrefs that name it
            Merge, ///< leaves the package; its itemrefs name the item `id`
        };
        Action action = Action::Keep;
        wxString id;
        wxString href;
    };

    /// A pruner for a package document in `packageFolder` (relative to the
    /// extraction folder, empty for its root).
    PackagePruner(const wxString& extractionFolder, const wxString& packageFolder);

    /// Applies the edits, one per element child of the manifest in document
    /// order (children beyond the list are kept as they are), and takes out
    /// the guide references to the dropped files.
    void Apply(xercesc::DOMDocument& document, const std::vector<ItemEdit>& items,
               const std::vector<DroppedItem>& dropped) const;

private:
    /// Where a reference to an item id as written leads once the edits are made.
    class IdFollower
    {
    public:
        IdFollower(const std::vector<wxString>& writtenIds, const std::vector<ItemEdit>& items);
        /// Gives `id` the id its item has now; false when the item leaves the
        /// package. An id naming no item is left as it is.
        bool Follow(wxString& id) const;

    private:
        const std::vector<ItemEdit>& m_items;
        std::map<wxString, size_t> m_firstWithId;
    };

    bool NamesDroppedFile(const wxString& href, const DroppedItem& item) const;
    void EditItemReferences(const std::vector<xercesc::DOMElement*>& manifestItems, const std::vector<ItemEdit>& items,
                            const IdFollower& follow) const;
    void EditSpine(xercesc::DOMDocument& document, const IdFollower& follow) const;
    void PruneGuide(xercesc::DOMDocument& document, const std::vector<DroppedItem>& dropped) const;

    wxString m_extractionFolder;
    wxString m_packageFolder;
};
