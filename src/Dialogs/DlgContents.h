#pragma once

#include <vector>
#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "MainUI/TocEntry.h"

class wxButton;
class wxGrid;

/// Edits the book's table of contents as a grid of rows: level, title and
/// the chapter file linked to. The dialog writes nothing; its opener takes
/// the rows back after OK. OK refuses while two rows share a title; the
/// close box counts as OK without that check.
///
/// Each row keeps what it was read with (the entry's own src and the points
/// nested deeper than the grid shows), so an entry nobody re-linked goes back
/// exactly as it came. Links are shown decoded and handed back
/// percent-encoded.
class DlgContents : public wxDialog
{
public:
    /// Builds the dialog at once; the caption is always "Edit Table of Contents".
    DlgContents(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~DlgContents() override;

    /// Creates the window and its controls; false, with no controls, when
    /// the toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    /// Does nothing: the caption stays "Edit Table of Contents".
    void SetTitle(const wxString& title) override;

    /// The chapter file names offered for new rows and used by Default.
    void SetHtmlFiles(const wxArrayString& names) { m_htmlFiles = names; }
    wxArrayString GetHtmlFiles() const { return m_htmlFiles; }

    /// Fills the grid with the entries, one row each, and selects the last row.
    void SetEntries(const std::vector<TocEntry>& entries);
    /// Appends the rows as entries: link "Text/" and the encoded file name,
    /// and for rows that came from SetEntries their src and deeper points.
    void GetEntries(std::vector<TocEntry>& entries);
    /// True when the rows differ from the entries given: a row added,
    /// removed or moved, or a title or level changed.
    bool HasChanges();

    /// The row holding the second occurrence of the first title that
    /// repeats (letter case counts); -1 when all titles differ.
    int FindDuplicateTitle();
    /// True, after the duplicate message, when a row has the title or links
    /// to the file name (both compared as shown).
    bool IsDuplicateEntry(const wxString& title, const wxString& link);
    /// Shows "Please do not type the same title or the same linkto.".
    void ShowDuplicateMessage();

    /// The grid, for a reader of what it shows.
    wxGrid* GetGrid() const { return m_grid; }

    /// The name a link shows in the grid: decoded, without its "Text/" part.
    static wxString DisplayedLink(const wxString& link);
    /// The link handed back for a name the user picked or typed: "Text/" and
    /// the name percent-encoded (a fragment after "#" kept as one, unless
    /// the whole name is one of the chapter files).
    wxString LinkForName(const wxString& name) const;

private:
    /// What a grid row carries besides its cells.
    struct Row {
        wxString link;                 ///< handed back as the entry's link
        wxString src;                  ///< the src it was read with; empty for new rows
        std::vector<std::shared_ptr<const wxXmlNode>> deeperPoints;
        std::shared_ptr<const wxXmlNode> label; ///< the navLabel it was read with; null for new rows
        int origin = -1;               ///< its index among the given entries; -1 for new rows
    };

    void CreateControls();
    void InsertRow(int position, const wxString& level, const wxString& title, const wxString& shownLink,
                   Row row);
    void DeleteRow(int position);
    /// Commits a cell still being typed into, so that no handler reads or moves the grid under it.
    void CommitCellEdit();
    /// The first and last selected rows inside the grid; false when none is.
    bool SelectedRows(int& first, int& last) const;
    wxString Level(int row) const;
    void ShowRefusal(const wxString& message);
    void AddEntry(bool below);

    void OnAddAbove(wxCommandEvent& event);
    void OnAddBelow(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnDeleteAll(wxCommandEvent& event);
    void OnLevel1(wxCommandEvent& event);
    void OnLevel2(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnChapter(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxArrayString m_htmlFiles;
    std::vector<TocEntry> m_given;
    std::vector<Row> m_rows;
    wxGrid* m_grid = nullptr;
    wxButton* m_addAbove = nullptr;
    wxButton* m_addBelow = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_deleteAll = nullptr;
    wxButton* m_level1 = nullptr;
    wxButton* m_level2 = nullptr;
    wxButton* m_default = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_chapter = nullptr;

    wxDECLARE_CLASS(DlgContents);
    wxDECLARE_EVENT_TABLE();
};
