#pragma once

#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "Importers/Importer.h"
#include "SourceUpdates/ReferenceUpdates.h"
#include "Util/TextDecoding.h"

class HTMLResource;

/// Makes one HTML page (.html, .htm, .xhtml) a chapter of a book, with the
/// images, video, audio and style sheets it references; its meta elements
/// become the new book's metadata.
class ImportHtml : public Importer
{
public:
    explicit ImportHtml(const wxString& sourcePath);

    /// Works on the given book from now on; with reuse, files whose names the
    /// book already has are referenced instead of being added again.
    void AttachBook(const BookPtr& book, bool reuseExistingFiles);
    /// The page's text, decoded by its byte-order mark, its XML declaration
    /// or its meta charset, with its non-breaking spaces normalised (read once).
    wxString ReadSource();
    /// Where the page is not well-formed; line -1 when it is.
    WellFormedError CheckWellFormed() override;
    /// The book with the page added as a chapter; call only after
    /// CheckWellFormed found no error. Null when the page cannot be parsed,
    /// or when a new book could not take a copy of every file (the user is
    /// told which); a book the page was added to is kept, and told so too.
    BookPtr LoadBook() override;
    /// The chapter the last LoadBook made (its name may differ from the
    /// page's when the book already had one); null before or when none was made.
    HTMLResource* GetChapter() const { return m_chapter; }

private:
    struct Added
    {
        ReferenceUpdateMap references;
        OriginalPathMap originalPaths;
        std::vector<Resource*> resources;
    };

    void AddReferencedFiles(const xercesc::DOMDocument& document, Added& added);
    void AddMediaFiles(const xercesc::DOMDocument& document, Added& added);
    void LoadStyleFiles(const xercesc::DOMDocument& document, Added& added);
    void AddReferencedFile(const wxString& reference, Added& added);
    void ImportMetaTags(const xercesc::DOMDocument& document);
    HTMLResource* AddSourceAsHtmlResource(const wxString& sourcePath);
    void UpdateReferences(HTMLResource* chapter, Added& added);
    /// Notes the page and the style sheets it brought that hold bytes not
    /// valid in their encoding.
    void NoteStrayBytesRead(const Added& added);
    /// True when the page's file is its text as UTF-8, says so, and has no byte-order mark.
    bool PageIsUtf8OnDisk() const;
    /// Writes the chapter's text over its copy of the page; a failed write
    /// is named with the files that could not be copied.
    void WritePageAsUtf8(HTMLResource* chapter);
    /// Says which files could not be copied into the book; false when some could not.
    bool ReportUncopiedFiles();

    bool m_reuseExistingFiles = false;
    bool m_ownBook = true;
    TextDecoding::DecodedText m_page; ///< the page as read, its declaration naming UTF-8, without a byte-order mark
    bool m_pageHasByteOrderMark = false; ///< the page's file opens with a UTF-8 byte-order mark
    wxString m_sourceText;
    HTMLResource* m_chapter = nullptr;
    wxArrayString m_uncopied; ///< the files a copy into the book's folder left missing or cut
};
