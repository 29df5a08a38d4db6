#pragma once

#include <map>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/sharedptr.h>

#include "BookModel/MetadataEntry.h"
#include "BookModel/PvoSubject.h"

class FolderKeeper;
class HTMLResource;
class NCXResource;
class OPFResource;
class Resource;

/// The open book: owns its working folder and file registry, carries the
/// modified flag (observers hear every change of it), makes new chapters and
/// writes every resource back to disk before export. Shared through a
/// wxSharedPtr; the last holder's release removes the book's files.
class Book : public PvoSubject
{
public:
    /// A new empty book in a new working folder.
    Book();
    ~Book() override;
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    FolderKeeper& GetFolderKeeper() const { return *m_folderKeeper; }
    OPFResource* GetOpfResource() const;
    NCXResource* GetNcxResource() const;
    /// The book's own NCX file: OEBPS/toc.ncx.
    wxString GetNcxPath() const;
    /// The NCX extracted from the .epub the book was imported from; empty otherwise.
    void SetSourceNcxPath(const wxString& path) { m_sourceNcxPath = path; }
    const wxString& GetSourceNcxPath() const { return m_sourceNcxPath; }

    bool IsModified() const { return m_modified; }
    /// Sets the flag; observers are notified only when it changes.
    void SetModified(bool modified);
    void SetPendingRenameName(const wxString& name) { m_pendingRenameName = name; }
    const wxString& GetPendingRenameName() const { return m_pendingRenameName; }

    /// A new blank chapter at the end of the spine (its file holds a placeholder until saved).
    HTMLResource* AddNewBlankHtmlFile();
    /// A new chapter showing one image, e.g. the cover page.
    HTMLResource* AddImagePageFile(const wxString& imageReference, int width, int height,
                                   const wxString& fileName);
    /// The next free "Section0001" name, with the extension given or that of the first chapter.
    wxString GetNextSectionFileName(const wxString& extension) const;
    /// After a file was renamed on disk: updates its package-document entry in place.
    /// The renamed resource, or null when none has the new name.
    Resource* ReplaceRenamedFileInOpf(const wxString& newFileName, const wxString& oldFileName);
    /// Writes every resource but the NCX (its file is the table of contents) to
    /// the working folder. False when a file could not be written (the others
    /// still are); the full paths of those files go to `unsaved` when given.
    bool SaveAllResourcesToDisk(wxArrayString* unsaved = nullptr);
    /// True when a font is to be obfuscated; no font ever is.
    bool HasFontsWithObfuscation() const;
    /// Chapter file name to the element ids and anchor names in it; a chapter
    /// that does not parse gives an empty list.
    std::map<wxString, wxArrayString> GetIdsByHtmlFile() const;
    /// The package document's metadata as records.
    std::vector<MetadataEntry> GetDublinCoreMetadata() const;
    /// Writes the records into the package document and marks the book modified.
    void SetDublinCoreMetadata(const std::vector<MetadataEntry>& metadata);

    /// The blank page of a new chapter.
    static const wxString BlankPageTemplate;
    /// The image page; "%d", "%d", "%s" take width, height and the escaped reference.
    static const wxString ImagePageTemplate;

private:
    HTMLResource* AddPlaceholderChapter(const wxString& fileName);
    bool FixImportedNcx();

    wxString m_sourceNcxPath;
    std::unique_ptr<FolderKeeper> m_folderKeeper;
    bool m_modified = false;
    wxString m_pendingRenameName;
};

using BookPtr = wxSharedPtr<Book>;
