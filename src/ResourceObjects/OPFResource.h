#pragma once

#include <map>
#include <set>
#include <vector>
#include <wx/arrstr.h>
#include <xercesc/dom/DOM.hpp>

#include "BookModel/MetadataEntry.h"
#include "ResourceObjects/XMLResource.h"


/// Namespace of the OPF 2.0 package elements.
extern const wxString OpfNamespace;
/// Namespace of the Dublin Core elements.
extern const wxString DublinCoreNamespace;
/// Media type of the NCX.
extern const wxString NcxMediaType;

/// The book's package document. Its text is the source of truth: every
/// operation parses it, reads or edits the DOM, and an edit stores the
/// tidied document back as the text, all under the resource's mutex.
/// A text that does not parse raises the XML library's exception to the
/// caller and stays as it was. The last parse is kept for the next
/// operation as long as the text is the one it was made from.
class OPFResource : public XMLResource
{
public:
    using Element = xercesc::DOMElement;

    /// Writes the default package document (with a new book UUID) at once.
    OPFResource(const wxString& mainFolderPath, wxString fullFilePath);

    /// Refused: the package document keeps its name.
    bool Rename(const wxString& newFilename) override;
    ResourceType Type() const override;
    bool SaveToDisk(bool bookWideSave = false) override;

    /// The default package document with a new UUID as its identifier.
    static wxString GetDefaultText();

    // --- The cycle ------------------------------------------------------
    /// A new DOM of the current text, tidied; a text without the basic
    /// structure is replaced by a document rebuilt from the folder. The
    /// caller owns it and may edit it: nothing else holds it.
    DomDocumentPtr ParseDocument() const;
    /// True when the document has one package, metadata, manifest and spine and a main identifier.
    static bool HasBasicStructure(const xercesc::DOMDocument* document);
    /// What the document lacks of the basic structure, in words ("no spine
    /// element in the OPF namespace"); empty when it has it.
    static wxString MissingStructure(const xercesc::DOMDocument* document);
    /// A document listing every file of the package document's folder. The
    /// Dublin Core elements of `replaced`, when given, come along, and its
    /// main identifier stays the main identifier.
    DomDocumentPtr BuildDocumentFromFolder(const xercesc::DOMDocument* replaced = nullptr) const;
    /// Replaces the text by a document rebuilt from the folder, keeping the
    /// Dublin Core metadata and the main identifier of the text it replaces
    /// (none when that text does not parse).
    void RebuildFromFolder();

    // --- Element getters (the first of the name; an assertion when missing)
    static Element* GetPackageElement(const xercesc::DOMDocument* document);
    static Element* GetMetadataElement(const xercesc::DOMDocument* document);
    static Element* GetManifestElement(const xercesc::DOMDocument* document);
    static Element* GetSpineElement(const xercesc::DOMDocument* document);
    /// Where the Dublin Core elements stand: the metadata's dc-metadata child
    /// in a package that nests its metadata so, else the metadata element.
    static Element* GetDublinCoreParent(const xercesc::DOMDocument* document);
    /// Where the meta elements stand: in a package with dc-metadata, its
    /// x-metadata sibling (made after it when missing and `create` is set,
    /// else null), otherwise the metadata element.
    static Element* GetMetaParent(xercesc::DOMDocument* document, bool create = true);
    /// The guide; null (no assertion) when the document has none.
    static Element* GetGuideElement(const xercesc::DOMDocument* document);
    /// The guide, created after the spine when missing.
    static Element* GetOrCreateGuideElement(xercesc::DOMDocument* document);
    /// The dc:identifier whose id is the package's unique-identifier; null when none.
    static Element* FindMainIdentifier(const xercesc::DOMDocument* document);

    // --- Media types ----------------------------------------------------
    /// The media type for the path's extension; "text/plain" for unknown ones.
    wxString GetMimetypeForPath(const wxString& path) const;
    /// The media type for the resource's file name.
    wxString GetResourceMimetype(const Resource& resource) const;

    // --- Identifiers ----------------------------------------------------
    /// The preferred id when no element of the document uses it, else the
    /// preferred id + "_" + the lowest free counter.
    static wxString GetUniqueID(const wxString& preferred, const xercesc::DOMDocument* document);

    // --- Manifest -------------------------------------------------------
    /// Adds the resource's item, and for a chapter its itemref at the end of the
    /// spine; the media type is the extension's unless one is given.
    void AddResource(const Resource& resource, const wxString& mediaType = wxString());
    /// AddResource for many resources in one edit of the package document, in order.
    void AddResources(const std::vector<const Resource*>& resources);
    /// Removes the resource's first item, a cover meta pointing at it, and a chapter's itemref.
    void RemoveResource(const Resource& resource);
    /// For a file leaving the book: removes every item with this href (whatever
    /// the file's kind), the itemrefs and cover metas naming those items' ids
    /// and the guide references naming the file, fragment or not.
    void RemoveFileEntries(const wxString& bookRelativePath);
    /// Points the item of a file renamed in the same folder at its new name:
    /// href, id and media type change in place and every itemref, cover meta
    /// and guide reference follows. Adds an item when the old one is missing.
    void RenameResourceItem(const wxString& oldBookRelativePath, const Resource& renamed);
    /// Removes every item with this href.
    void RemoveManifestItemsByHref(const wxString& href);
    /// The id of the first item whose href is the resource's book-relative path; empty when none.
    wxString GetManifestIDForResource(const Resource& resource, const xercesc::DOMDocument* document) const;
    /// The id of the item whose href is "Images/" + the name; empty when none.
    wxString GetImageManifestID(const wxString& fileName) const;
    /// Adds an item for the NCX at the path and returns its id.
    wxString AddNCXItem(const wxString& ncxPath);
    /// Points the item the spine's toc names at the NCX file's name.
    void UpdateNCXHref(const Resource& ncx);

    // --- Spine ----------------------------------------------------------
    /// The idref of every child of the spine, in order.
    wxArrayString GetSpineIDRefs() const;
    /// Removes every child of the spine.
    void ClearSpine();
    /// Appends one itemref per id, in order.
    void AppendSpineItemrefs(const wxArrayString& idrefs);
    /// Removes every itemref with this idref.
    void RemoveSpineItemrefsByIDRef(const wxString& idref);
    /// The 0-based position of the resource's itemref among all itemrefs; -1 when none.
    int GetSpineIndex(const Resource& resource) const;
    /// GetSpineIndex of each resource, in order, from one reading of the package document.
    std::vector<int> GetSpineIndexes(const std::vector<const Resource*>& resources) const;
    /// The file names of the items the itemrefs name, in spine order.
    wxArrayString GetSpineOrderFilenames() const;
    /// Sets the spine's toc attribute (nothing is stored when it is unchanged).
    void SetSpineTocID(const wxString& id);
    /// Moves the cover page's itemref to the front, keeping every itemref's attributes.
    void MoveCoverPageToFront();
    /// Moves the itemrefs of the idref to the front, in their order, keeping their attributes.
    void MoveSpineItemrefsToFront(const wxString& idref);

    // --- Guide ----------------------------------------------------------
    /// Replaces the guide's cover references by one new reference to "Text/" + the file name.
    void AddGuideReference(const wxString& fileName, const wxString& title, const wxString& type);
    /// Removes every guide reference of the type "cover".
    void RemoveCoverGuideReferences();

    // --- Metadata -------------------------------------------------------
    /// The Dublin Core metadata as records.
    std::vector<MetadataEntry> GetDCMetadata() const;
    /// Replaces the Dublin Core elements the records stand for by the records;
    /// the main identifier and elements no record can stand for stay.
    void SetDCMetadata(const std::vector<MetadataEntry>& entries);
    /// True when the metadata holds a record of exactly this name.
    bool HasDCMetadata(const wxString& name) const;
    /// The text of the main identifier; empty when there is none.
    wxString GetMainIdentifierValue() const;
    /// The main identifier's scheme (opf:scheme or scheme); empty when there is none.
    wxString GetMainIdentifierScheme() const;
    /// Appends a new identifier with the scheme "UUID".
    void AddUUIDIdentifier();
    /// Adds a UUID identifier, then the first identifier's text without "urn:uuid:".
    wxString GetUUIDIdentifierValue();
    /// Makes the one cover meta point at the manifest id.
    void SetCoverMeta(const wxString& manifestId);
    /// Removes every cover meta.
    void RemoveCoverMetas();
    /// Sets the program-version meta.
    void WriteVersionMeta();
    /// Sets the modification date to today (an EPUB 3 package: its
    /// dcterms:modified meta to now, in UTC); adds a title (the fallback) and
    /// the language "en" only when the book has none.
    void UpdateModificationDate(const wxString& fallbackTitle);
    /// The package check: missing title or language and items whose media
    /// type does not fit their file, each "OEBPS/content.opf|" + message.
    wxArrayString CheckStructure() const;

private:
    using ReadOnlyDocument = std::shared_ptr<const xercesc::DOMDocument>;

    void FillMimetypeTable();
    /// The parse of the text (rebuilt from the folder when it lacks the
    /// basic structure); `fromText` tells which it is.
    DomDocumentPtr ParseText(const wxString& text, bool* fromText) const;
    /// The DOM of the current text for reading only: the kept parse when it
    /// was made from this very text, else a new one, kept for the next caller.
    ReadOnlyDocument ReadDocument() const;
    void Store(const DomDocumentPtr& document);
    wxArrayString GetFilesInFolder() const;
    /// Copies the Dublin Core elements of the replaced document into the
    /// rebuilt one's metadata; its main identifier takes the new one's place.
    static void KeepMetadataOf(const xercesc::DOMDocument& replaced, xercesc::DOMDocument* rebuilt);
    /// The main identifier of a document whose package element may lack the OPF namespace; null when none.
    static const Element* MainIdentifierOfAnyShape(const xercesc::DOMDocument& document);
    static Element* FindCoverMeta(const xercesc::DOMDocument* document);
    static void AppendSpineItemref(xercesc::DOMDocument* document, const wxString& idref);
    /// The itemrefs of the idref, in order, when the first itemref is not one of them; else none.
    static std::vector<Element*> ItemrefsToMoveToFront(const xercesc::DOMDocument* document, const wxString& idref);
    void AppendItem(xercesc::DOMDocument* document, const Resource& resource, std::set<wxString>& ids,
                    const wxString& mediaType = wxString()) const;
    static wxString UniqueIdAmong(const wxString& preferred, const std::set<wxString>& ids);
    static std::set<wxString> CollectIds(const xercesc::DOMDocument* document);

    // Metadata helpers working on a given document.
    static Element* GetMainIdentifier(const xercesc::DOMDocument* document);
    static void StripDublinCoreElements(xercesc::DOMDocument* document, const std::vector<MetadataEntry>& entries,
                                        std::vector<bool>& kept);
    static void WriteMetaElement(xercesc::DOMDocument* document, const MetadataEntry& entry);
    static void WriteCreatorOrContributor(xercesc::DOMDocument* document, const MetadataEntry& entry);
    static void WriteSimpleMetadata(xercesc::DOMDocument* document, const wxString& elementName,
                                    const wxString& text);
    static void WriteDate(xercesc::DOMDocument* document, const wxString& event, const wxVariant& value);
    static void WriteIdentifier(xercesc::DOMDocument* document, const wxString& scheme, const wxString& value);
    static void MoveMetaElementsToEnd(xercesc::DOMDocument* document);

    std::map<wxString, wxString> m_mimetypes;
    // The last text this class stored: already Tidy's output, so parsing it
    // again needs no second tidying.
    wxString m_storedText;
    // The last parse of the text and the version of the text it was made
    // from. A parse depends only on the text (and on m_storedText, whose
    // change drops it), so it stands for any later parse while the text has
    // not been set again; a document rebuilt from the folder is never kept.
    // Readers share it; ParseDocument hands it over to its caller, who may
    // edit it, and keeps nothing. The version is compared rather than a copy
    // of the text: a large package's text need not be held twice.
    mutable std::uint64_t m_parsedVersion = 0;
    mutable DomDocumentPtr m_parsedDocument;
};
