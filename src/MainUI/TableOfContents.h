#pragma once

#include <cstddef>
#include <vector>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "BookModel/Book.h"
#include "MainUI/NcxFileEdits.h"
#include "MainUI/TocEntry.h"

class wxXmlNode;

/// The "Table Of Contents" pane: the book's NCX navMap as a tree, every
/// nesting depth shown. Also the program's reader and writer of the navMap as
/// a flat list of TocEntry rows for the table-of-contents editor. The tree's
/// events carry the panel's own identifier and go to the parent; the panel
/// handles none itself. Every NCX operation is silent: a missing or broken
/// file shows no message.
class TableOfContents : public wxPanel
{
public:
    /// What a tree item remembers of its navPoint: the src as written in the NCX.
    class ItemData : public wxTreeItemData
    {
    public:
        explicit ItemData(const wxString& src) : m_src(src) {}
        /// The navPoint's src, fragment and folders included.
        const wxString& GetSrc() const { return m_src; }

    private:
        wxString m_src;
    };

    /// The panel with its tree; the tree gets the same identifier as the panel.
    TableOfContents(wxWindow* parent, wxWindowID id);

    /// Keeps the book (the one before is let go) and rebuilds the tree from its NCX resource text.
    void SetBook(const BookPtr& book);
    /// Rebuilds the tree from the current book's NCX resource text.
    void RefreshFromBook();
    /// Rebuilds the tree from an NCX file; a missing or broken file leaves the tree empty.
    void RefreshFromFile(const wxString& path);
    /// True while the tree is being refilled; selection events then come from the refill.
    bool IsRefreshing() const { return m_muted; }

    /// The selected item's title, or "" when nothing is selected or the tree
    /// cannot take the focus (its pane hidden).
    wxString GetSelectedText() const;
    /// The selected item's src as written in the NCX (fragment included), on
    /// the same terms as GetSelectedText.
    wxString GetSelectedSrc() const;
    /// The item's src as written in the NCX; "" for the root or an invalid item.
    wxString GetItemSrc(const wxTreeItemId& item) const;
    /// The tree control, e.g. to focus it or to read an event's item.
    wxTreeCtrl* GetTreeCtrl() const { return m_tree; }

    /// The file name a link points at, the key for looking the chapter up:
    /// the fragment cut, %XX escapes decoded, the part after the last "/".
    /// "text/ch001.xhtml#premier" gives "ch001.xhtml", "Text/Chapter%201.html"
    /// gives "Chapter 1.html".
    static wxString LinkFileName(const wxString& link);

    /// Appends the two-level rows of the NCX file's navMap, each with the src
    /// it was read with; points deeper than level 2 are kept inside their
    /// level-2 entry (a point without label or src gives no row). False, and the
    /// vector untouched, when the path is empty or the file is missing or broken.
    static bool ReadEntriesFromNcx(std::vector<TocEntry>& entries, const wxString& path);
    /// Replaces the navPoints of the file's navMap with the entries, their
    /// ids numbered 1, 2, 3 ... over every point written (kept deeper points
    /// included), and then gives every point and page or nav target of the
    /// file its play order in the book's reading order
    /// (NcxFileEdits::NumberPlayOrders); an entry's own src is written where
    /// it has one, else its link; the first entry is top-level whatever its
    /// level; an entry whose title is still the text of the label it was
    /// read with gets that label back as it was. False, and the file
    /// unchanged, when the path is empty or the file is missing, broken,
    /// holds no navMap (then `noNavMap` is set) or cannot be written.
    static bool WriteEntriesToNcx(const std::vector<TocEntry>& entries, const wxString& path,
                                  bool* noNavMap = nullptr, const NcxFileEdits::ReadingOrder& order = {});
    /// Removes every navPoint child of every navMap of the file, keeping the
    /// navMap's other children. False, and the file unchanged, when it cannot
    /// be loaded or written.
    static bool ClearNavMap(const wxString& path);

private:
    void ParseBookNcx();
    wxString GetBookNcxText() const;
    void ParseNcx(const wxString& text);
    void AddNavPointItems(const wxXmlNode* node, const wxTreeItemId& parent);
    /// Appends the level-2 points that follow entry `index`; `number` is the
    /// last number given, moved on for every point written.
    static std::size_t WriteChildNavPoints(wxXmlNode* parent, const std::vector<TocEntry>& entries,
                                           std::size_t index, std::size_t& number);

    BookPtr m_book;
    bool m_muted = false;
    wxTreeCtrl* m_tree;
    wxTreeItemId m_rootItem;
    wxTreeItemId m_lastItem;
};
