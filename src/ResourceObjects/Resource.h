#pragma once

#include <memory>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/thread.h>

/// One file of the open book, identified for its whole life by a UUID.
/// Owned by the FolderKeeper; everyone else holds a plain pointer.
class Resource : public wxObject
{
public:
    /// The type codes every part of the program branches on.
    enum ResourceType
    {
        GenericResource = 1,
        TextResourceType = 2,
        XMLResourceType = 3,
        HTMLResourceType = 4,
        CSSResourceType = 5,
        ImageResourceType = 6,
        SVGResourceType = 7,
        FontResourceType = 8,
        OPFResourceType = 9,
        NCXResourceType = 10,
        MiscTextResourceType = 11,
        AudioResourceType = 12,
        VideoResourceType = 13
    };

    Resource(const wxString& mainFolderPath, wxString fullFilePath);
    ~Resource() override = default;

    /// True when this file's name sorts before the other's (case-sensitive, by character code).
    virtual bool IsLessThan(const Resource& other) const;
    /// Renames the file inside its folder. False, and nothing changed, when
    /// the name is empty or holds a "/", the name is taken, or the file
    /// system refuses.
    virtual bool Rename(const wxString& newFilename);
    /// How many renames have succeeded in this process so far.
    static unsigned long GetRenameCount();
    /// Removes the file from disk (the object stays); false when there was
    /// no file or it could not be removed.
    virtual bool Delete();
    /// The type code of the class.
    virtual ResourceType Type() const;
    /// Writes the in-memory content to the file; classes without text write
    /// nothing. False when the file could not be written.
    virtual bool SaveToDisk(bool bookWideSave = false);
    /// Reads the content from disk where the class keeps one; see each class.
    virtual bool LoadFromDisk();

    /// The UUID under which the registry knows this resource.
    const wxString& GetIdentifier() const { return m_identifier; }
    /// The file name with its extension.
    const wxString& GetFilename() const { return m_filename; }
    /// The containing folder's name, "/", and the file name: the manifest href.
    wxString GetBookRelativePath() const;
    /// The folder that holds the file, without a trailing "/".
    wxString GetFolderPath() const;
    /// The absolute path of the file.
    wxString GetFullPath() const;
    /// The book's working folder.
    const wxString& GetMainFolderPath() const { return *m_mainFolderPath; }
    /// The recursive mutex that serialises renames, deletions and document edits.
    wxMutex& GetMutex() const { return m_mutex; }

private:
    wxString m_identifier;
    std::shared_ptr<const wxString> m_mainFolderPath; // one copy for all the resources of a book
    wxString m_fullPath;
    wxString m_filename; // the last part of m_fullPath, kept for the registry's frequent look-ups
    mutable wxMutex m_mutex{wxMUTEX_RECURSIVE};
};

/// An XML name for a manifest item made from a file name: characters other
/// than ASCII letters, digits, "-", "." and "_" become "_", and a name that
/// would start with a digit, "-" or "." gets an "x" in front.
wxString MakeValidXmlId(const wxString& filename);
