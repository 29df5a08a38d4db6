#pragma once

#include <map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "BookModel/Book.h"

class Resource;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

/// Lists every chapter of the book and every element identifier inside the
/// chapters as link targets, narrows the list by a filter, and hands back
/// the text of its "Target:" box, which the user may also type freely.
class SelectHyperlink : public wxDialog
{
public:
    /// One row of the list: what it shows, the link it stands for, and the
    /// text a pick of it puts into the target box.
    struct Target {
        wxString label;
        wxString link;
        wxString pick;
    };

    /// Builds the dialog at once; the caption is the opener's title.
    SelectHyperlink(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);
    ~SelectHyperlink() override;

    /// Creates the window and its controls; false, with no controls, when the
    /// toolkit refuses the window.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    /// Fills the list with the targets of `currentFile` (may be null) and of
    /// the chapters, proposes `defaultTarget` in the target box, selects the
    /// rows whose link it names and gives the target box the keyboard focus.
    /// The dialog shares the book until it goes.
    void SetTargets(const wxString& defaultTarget, Resource* currentFile, const std::vector<Resource*>& chapters,
                    const BookPtr& book);

    /// The target box's text, as the user may have edited it.
    wxString TargetText() const;

    /// The prefix of the identifiers that generated index marks carry; such
    /// identifiers are no link targets.
    static const wxString IndexMarkIdPrefix;

private:
    void CreateControls();
    void FillList();
    void AddTargetsOfFile(Resource* file);
    /// Shows the rows whose label holds the filter (all rows for an empty one).
    /// Answers how many rows are shown.
    long ShowMatchingRows(const wxString& filter);
    void SelectMatchingTarget(const wxString& target);
    const Target* TargetOfItem(long item) const;

    void OnItemSelected(wxListEvent& event);
    void OnFilterText(wxCommandEvent& event);

    Resource* m_currentFile = nullptr;
    wxString m_defaultTarget;
    std::map<wxString, wxArrayString> m_idCache;
    std::vector<Resource*> m_chapters;
    BookPtr m_book;
    wxListCtrl* m_list = nullptr;
    wxTextCtrl* m_targetBox = nullptr;
    // The list control shows a subset of these rows (the filter's matches);
    // each item's data is its row's index here.
    std::vector<Target> m_targets;

    wxDECLARE_CLASS(SelectHyperlink);
    wxDECLARE_EVENT_TABLE();
};
