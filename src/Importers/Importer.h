#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "BookModel/Book.h"
#include "Xml/WellFormedError.h"

/// Turns one file on disk into a Book. Made for one open operation (by the
/// ImporterFactory, which deletes it); the book it made lives on through its
/// shared pointer.
class Importer
{
public:
    /// An importer of the file at the path, with a new empty book.
    explicit Importer(const wxString& sourcePath);
    virtual ~Importer();
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    /// Whether the source can be read as XML; this version always answers
    /// "no error" (line -1).
    virtual WellFormedError CheckWellFormed();
    /// The loaded book, or null when the import was refused (the importer has
    /// told the user why). The book is marked modified exactly when warnings
    /// were collected.
    virtual BookPtr LoadBook() = 0;

    /// A copy of the warnings collected so far, in the order they arose.
    wxArrayString Warnings() const { return m_warnings; }
    /// Appends one warning.
    void AppendWarning(const wxString& text) { m_warnings.Add(text); }

protected:
    /// The file to import, as given to the constructor.
    const wxString& GetSourcePath() const { return m_sourcePath; }
    /// The book being built.
    const BookPtr& GetBook() const { return m_book; }
    /// Builds into the given book from now on instead of the importer's own.
    void SetBook(const BookPtr& book) { m_book = book; }
    /// Notes a file read with bytes that are not valid in its encoding, named
    /// as the user knows it; a file noted twice is named once.
    void NoteStrayBytes(const wxString& name);
    /// Tells the user, in one message, the files noted; nothing when none was.
    void TellStrayBytes();

private:
    wxString m_sourcePath;
    wxArrayString m_warnings;
    BookPtr m_book;
    wxArrayString m_filesWithStrayBytes;
};
