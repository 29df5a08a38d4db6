#pragma once

#include <map>
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Exporters/EpubPackageView.h"
#include "Importers/EpubTestSupport.h"

// A small book opened through the import and saved through the export, as the
// File commands do, and what the tests of such round trips check of it.
namespace EpubTest {

/// The entries of an archive by name.
using Entries = std::map<std::string, std::string>;

/// Every entry of the archive; fails the test when it cannot be read.
Entries EntriesOf(const wxString& archive);

/// A book written, opened and saved.
struct RoundTrip
{
    Outcome outcome;
    wxArrayString told; ///< what the user was shown while it opened
    wxString sourcePath;
    wxString path; ///< the saved book
    bool exported = false;
    wxString failureReason; ///< why the save failed
    EpubPackageView::Package source;
    EpubPackageView::Package package;
    Entries sourceEntries;
    Entries entries;

    /// A saved entry's text; empty when there is no such entry.
    wxString Entry(const std::string& name) const;
};

/// Writes the files as `folder/name.epub`, opens the book and saves it as
/// `folder/name-saved.epub`; the packages and entries are read when it saved.
RoundTrip OpenAndSave(const BookFiles& files, const wxString& folder, const wxString& name);

/// What a reader sees of a chapter: the character data of the title and the
/// body outside scripts and style elements, every element a break, every run
/// of blanks one space.
wxString VisibleText(const std::string& xhtml);

/// Every reference of the book's XML files (href, src, data, poster and
/// textref, with or without a prefix) that names no entry, and every image
/// map reference that names no map of its chapter; one line each,
/// "OEBPS/Text/ch1.xhtml: src=../pics/pic.png".
wxArrayString UnresolvedReferences(const Entries& entries);

/// The text of the dc:identifier whose id the package text names as unique;
/// "<none>" when there is none.
wxString MainIdentifierOf(const wxString& opf);

/// The bytes decoded by the system's own converter (iconv), which the import
/// does not use for its texts; an empty text, and a failure of the test, when
/// it cannot read them all.
wxString DecodedByIconv(const char* encoding, const std::string& bytes);

/// The names as a list.
wxArrayString Names(std::initializer_list<const char*> names);

/// Source and saved books, checked by one epubcheck run.
class EpubcheckComparison
{
public:
    void Add(const wxString& source, const wxString& saved, const std::string& label = std::string());
    void Add(const RoundTrip& book, const std::string& label = std::string());
    /// Expects no saved book to have more errors than its source; the test
    /// is skipped when epubcheck cannot run.
    void ExpectNoMoreErrorsThanSources() const;

private:
    struct Pair
    {
        wxString source;
        wxString saved;
        std::string label;
    };
    std::vector<Pair> m_pairs;
};

} // namespace EpubTest
