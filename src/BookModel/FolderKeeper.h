#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>
#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/thread.h>

#include "BookModel/TempFolder.h"

class FontResource;
class HTMLResource;
class NCXResource;
class OPFResource;
class Resource;

/// The unpacked book on disk: the working folder with its EPUB layout, the
/// container file, the package document and the NCX, and the registry of
/// every file of the book as a resource. Owns every resource it made.
class FolderKeeper : public wxObject
{
public:
    /// Creates a new working folder with container.xml, content.opf and toc.ncx.
    FolderKeeper();
    /// Removes every registered file from the working folder.
    ~FolderKeeper() override;
    FolderKeeper(const FolderKeeper&) = delete;
    FolderKeeper& operator=(const FolderKeeper&) = delete;

    /// How AddFile chooses the resource class of a file.
    enum class FileRole
    {
        ByExtension, ///< the classification table alone
        NotChapter   ///< as the table says, except that a text file that would be a chapter
                     ///< (e.g. a page map in .xml) becomes a MiscTextResource in Misc, kept as it is
    };

    /// Copies the file into its folder under a name unique in the book and
    /// registers it; with addToPackage it is entered in the package document,
    /// under the media type given or else the one of its extension.
    /// Never null; a source that cannot be copied still gives a resource,
    /// and `copied` (when given) tells whether the copy is whole.
    Resource* AddFile(const wxString& sourcePath, bool addToPackage, const wxString& mediaType = wxString(),
                      FileRole role = FileRole::ByExtension, bool* copied = nullptr);
    /// AddFile for many files, with one edit of the package document for all of them.
    std::vector<Resource*> AddFiles(const wxArrayString& sourcePaths, bool addToPackage);

    /// A file of a scratch folder for AddScratchFiles.
    struct ScratchFile
    {
        wxString path;
        FileRole role = FileRole::ByExtension;
    };
    /// AddFile without package entries for files the caller is done with
    /// (an unpacked book): each is moved into the book where the file
    /// system allows and copied where not, so its source may be gone
    /// afterwards. The book's folders are listed once for the whole batch,
    /// so nothing else may write into them meanwhile. One resource per
    /// file, in order; `whole[i]` tells whether file i arrived whole.
    std::vector<Resource*> AddScratchFiles(const std::vector<ScratchFile>& files, std::vector<bool>& whole);
    /// After a registered file was renamed on disk (its new name is the last
    /// part of `newNamePath`), updates its package-document entry in place.
    /// The renamed resource, or null when no registered file has the new name.
    Resource* RegisterRenamedFile(const wxString& newNamePath, const wxString& oldFilename, bool addToPackage,
                                  const wxString& mediaType = wxString());
    /// The wanted name when no registered resource and no file of the book
    /// has it, else the next free numbered name (Section0001 → Section0002).
    /// Names that differ only in case or Unicode form count as the same.
    wxString MakeUniqueFilename(const wxString& wantedName) const;

    /// The resource registered under the identifier, or null.
    Resource* FindResourceById(const wxString& identifier) const;
    /// The first resource (registry order) with exactly this file name, or null.
    Resource* FindResourceByFilename(const wxString& fileName) const;
    /// The file names of all resources, registry order.
    wxArrayString ListFilenames() const;
    /// All resources, registry order.
    std::vector<Resource*> ListResources() const;
    /// Every chapter; with spineOrder in reading order, chapters outside the spine last.
    std::vector<HTMLResource*> ListHtmlResources(bool spineOrder) const;
    /// Every font, registry order or sorted by file name.
    std::vector<FontResource*> ListFontResources(bool sorted) const;
    /// A copy of the list sorted by file name.
    static std::vector<Resource*> SortByFilename(const std::vector<Resource*>& resources);
    /// Removes the resource from the registry; the object stays valid until
    /// the registry goes, its file is left alone.
    void ForgetResource(Resource* resource);

    const wxString& GetMainFolderPath() const { return m_mainFolderPath; }
    const wxString& GetTextFolderPath() const { return m_textPath; }
    const wxString& GetOebpsFolderPath() const { return m_oebpsPath; }
    /// OEBPS + "/toc.ncx".
    wxString GetNcxPath() const;
    OPFResource* GetOpfResource() const { return m_opf; }
    NCXResource* GetNcxResource() const { return m_ncx; }

    /// The key by which file names of one book are told apart: the full
    /// Unicode case folding of the name in form C, the same under every
    /// locale. Two names with one key count as the same name wherever names
    /// are compared without regard to case.
    static wxString NameKey(const wxString& name);

    /// The text of META-INF/container.xml.
    static const wxString ContainerText;

private:
    struct Kind;
    const Kind& Classify(const wxString& fileName) const;
    Resource* Register(std::unique_ptr<Resource> resource);
    /// True when a registered resource has this file name, ignoring case and Unicode form.
    bool IsRegisteredName(const wxString& name) const;
    /// True when a file or folder of this name stands in one of the book's
    /// folders: in `onDisk` when given (a listing the caller keeps), else on disk.
    bool ExistsInBook(const wxString& fileName, const std::set<wxString>* onDisk = nullptr) const;
    wxString MakeUniqueFilename(const wxString& wantedName, const std::set<wxString>* onDisk) const;
    /// The names of every entry of the book's folders, as compared (NameKey).
    std::set<wxString> ListNamesOnDisk() const;
    void CreateInfrastructureFiles();
    /// Registers the file under a unique name; the caller puts its bytes there.
    Resource* RegisterUnder(const wxString& sourcePath, FileRole role, const std::set<wxString>* onDisk);
    Resource* CopyIn(const wxString& sourcePath, FileRole role, bool* copied = nullptr);
    /// The book's folders that hold its files, OEBPS first.
    std::vector<const wxString*> ContentFolders() const;

    OPFResource* m_opf = nullptr;
    NCXResource* m_ncx = nullptr;
    std::map<wxString, Resource*> m_resources;
    // The file names of the registry as compared, for IsRegisteredName.
    mutable std::multiset<wxString> m_names;
    mutable bool m_namesGathered = false;
    mutable unsigned long m_namesRenameCount = 0;
    // Every object ever made, registered or forgotten: callers may still hold
    // a pointer to a forgotten resource, so objects live as long as the registry.
    std::vector<std::unique_ptr<Resource>> m_owned;
    TempFolder m_tempFolder;
    wxMutex m_registryMutex;
    wxString m_mainFolderPath;
    wxString m_metaInfPath;
    wxString m_oebpsPath;
    wxString m_audioPath;
    wxString m_videoPath;
    wxString m_imagesPath;
    wxString m_fontsPath;
    wxString m_textPath;
    wxString m_stylesPath;
    wxString m_miscPath;
};

/// The sort predicate: the first resource's file name sorts before the second's.
bool ResourceFilenameLess(const Resource* first, const Resource* second);
