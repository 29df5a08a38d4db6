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

/// One reference inside a text file of a book to another file of it.
struct BookReference
{
    std::string referrer; ///< the entry that holds it
    wxString how;         ///< the attribute ("xlink:href"), or "url" or "@import" for CSS
    wxString written;     ///< the reference as written
    std::string target;   ///< the entry it names, fragment and query aside

    /// "OEBPS/Text/ch1.xhtml: src=../pics/pic.png"
    wxString Describe() const;
};

/// Every internal reference (neither a bare fragment nor one with a scheme)
/// of every text file of the book: the href, src, each URL of a srcset,
/// data, poster, longdesc, cite, altimg and textref (with any prefix, so
/// xlink:href too) of every element of chapters, SVG files, the NCX (its
/// head's links too), the package document and other XML files, with the CSS
/// of their style elements and style attributes; the url(...) and @import
/// references of style sheets. A file that does not parse as XML is read
/// for its attributes as text.
std::vector<BookReference> InternalReferences(const Entries& entries);

/// Every internal reference of the book that names no entry, and every image
/// map reference that names no map of its chapter; one line each,
/// "OEBPS/Text/ch1.xhtml: src=../pics/pic.png".
wxArrayString UnresolvedReferences(const Entries& entries);

/// The references of the saved book that name no entry of it while the
/// source's reference to that file resolved (or the source had none): a
/// broken reference of the saved book counts as kept only when the source
/// had a broken reference to a file of the same name. One line each, as
/// UnresolvedReferences gives them.
wxArrayString ReferencesBrokenBySave(const Entries& source, const Entries& saved);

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
