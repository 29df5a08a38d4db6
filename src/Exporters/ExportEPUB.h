#pragma once

#include <set>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "BookModel/Book.h"
#include "Exporters/Exporter.h"

struct ZipHandle;
class HeldLog;

/// The package document's file name.
extern const wxString OpfFileName;
/// The NCX's file name.
extern const wxString NcxFileName;

/// Saves a book as an EPUB 2 container: brings the package document up to
/// date, writes every resource and packs the book's files from the working
/// folder, with a progress line in the day's log before and after each step.
/// The files the container alone gets ("mimetype", a package document
/// without an empty guide) are written into a new scratch folder, the
/// publication folder, and packed from there: every other file is read
/// where it stands, none written twice.
class ExportEPUB : public Exporter
{
public:
    /// Keeps the target path and a share of the book.
    ExportEPUB(const wxString& fullFilePath, const BookPtr& book);

    /// Writes the container into a temporary file beside the target and moves
    /// it over the target once it is complete. False when a step failed: the
    /// target is then untouched and the temporary file gone. A package
    /// document that does not parse raises the XML library's exception, the
    /// target again untouched.
    bool ExportBook() override;

    /// Writes into the existing publication folder the package document
    /// without its guide when that guide has no reference. False when the
    /// folder is missing or the file could not be written.
    virtual bool CreatePublication(const wxString& folderPath);

    /// Writes the 20-byte "mimetype" file into the folder; false when it could not be written.
    bool WriteMimetypeFile(const wxString& folderPath);

    /// The container's entries after "mimetype": META-INF/container.xml and
    /// the file of every registered resource (no stray files of the working
    /// folder), as paths relative to the book's folder, sorted ignoring case
    /// with ties in code-point order. False when a resource lies outside the book's folder.
    bool ListEntryNames(wxArrayString& entryNames) const;

    /// Adds the files under the entry names, in order, logging each: from
    /// the publication folder those written there, else from the working
    /// folder. False at the first that cannot be added.
    bool ZipFilesToEpub(const wxString& publicationFolder, const wxArrayString& entryNames, ZipHandle* handle);

    /// The step that stopped the last export; empty after a good one.
    wxString GetFailureReason() const override { return m_failedStep; }

private:
    bool WriteBook();
    bool DropEmptyGuide(const wxString& publicationFolder);
    /// Where the entry's bytes are read from.
    wxString EntrySourcePath(const wxString& publicationFolder, const wxString& entryName) const;
    bool WriteContainer(const wxString& publicationFolder, const wxString& archivePath);
    bool RelativeToBookFolder(const wxString& fullPath, wxString& relative) const;
    /// One line of the day's log, through the log held for the save when there is one.
    void Log(const wxString& message);

    wxString m_fullFilePath;
    BookPtr m_book;
    wxString m_failedStep;
    HeldLog* m_log = nullptr; // while ExportBook runs
    // The entries CreatePublication wrote into the publication folder.
    std::set<wxString> m_publicationEntries;
};
