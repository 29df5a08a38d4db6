#pragma once

#include <map>
#include <set>
#include <vector>
#include <wx/string.h>

#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "Importers/EncryptionList.h"
#include "Importers/Importer.h"
#include "Importers/PackagePruner.h"
#include "SourceUpdates/ReferenceUpdates.h"
#include "Xml/DomUtil.h"

/// Imports an EPUB 2 container: unpacks it into a scratch folder, refuses
/// books whose content is encrypted, finds and reads the package document,
/// restores obfuscated fonts, copies the manifest's files into the new book,
/// rewrites the references inside them and repairs the NCX entry and the
/// spine where needed. Nothing taken from the archive leads outside the
/// extraction folder.
class ImportEpub : public Importer
{
public:
    /// Media type required of the container's rootfile.
    static const wxString OpfMediaType;
    /// A manifest item whose href has this extension (lower-cased) is an NCX candidate.
    static const wxString NcxExtension;
    /// Text of a repaired container file; "%s" takes the package document's
    /// path relative to the extraction folder.
    static const wxString ContainerXmlFormat;

    /// An importer of the .epub at the path, with a new extraction folder.
    explicit ImportEpub(const wxString& sourcePath);

    /// The imported book, or null after a refusal, which the importer has
    /// reported through the ImportNotifier.
    BookPtr LoadBook() override;

    /// The folder the archive is unpacked into; it stays after the import.
    const wxString& GetExtractionFolder() const { return m_extractionFolder; }

protected:
    /// Writes the NCX's updated text over its file in the extraction folder,
    /// which the save copies into the book; false when it was not written whole.
    virtual bool WriteNcxFile(const wxString& text, const wxString& path);

private:
    BookPtr LoadBookSteps();
    // The steps of LoadBook, in their order.
    bool ExtractArchive();
    void ShowDrmMessage() const;
    void ShowUnreadableMessage(const wxString& reason) const;
    bool FindPackageDocument();
    bool RepairContainer(const wxString& containerPath) const;
    bool ReadPackageDocument();
    void ReadIdentifiers(const xercesc::DOMElement& metadata);
    void ReadManifest(const xercesc::DOMElement& manifest);
    void ReadMetadataLinks(const xercesc::DOMElement& metadata);
    /// Every id of the element and the elements inside it, into the ids of the package.
    void CollectPackageIds(const xercesc::DOMElement& element);
    /// A new id for a manifest item whose id an earlier item holds, unique
    /// in the package; the user is told.
    wxString NewItemId(const wxString& id, const wxString& href);
    /// Gives the NCX item at the manifest index a new id.
    void RenameNcxCandidate(size_t index);
    void MergeItemInto(size_t index, const wxString& keptId);
    void EnsureNcx(const wxString& toc);
    wxString FreeNcxPath() const;
    void DropUnchosenNcxCandidates();
    std::set<wxString> ManifestFontPaths() const;
    void RestoreObfuscatedFonts();
    void LeaveOutUnusableItems();
    /// The files of the container that the metadata links name and no item
    /// holds, into the files to copy.
    void KeepLinkedFiles();
    /// Points the item's href at the file found for it when the href as a
    /// path would not lead there.
    void NameFileAsStored(size_t index, const wxString& id, const wxString& href, const wxString& path);
    bool LoadPackageAndNcxText();
    DomDocumentPtr ParsePackageText(const wxString& text);
    /// The dtb:uid the NCX text names; empty when it names none or does not load.
    static wxString ReadNcxUid(const wxString& ncxText);
    /// Copies the manifest's files into the book; false, with the reason, when a copy failed.
    bool LoadManifestFiles(ReferenceUpdateMap& updates, OriginalPathMap& originalPaths);
    /// Moves the unpacked files into the book and enters each in the maps
    /// under its unpacked path; false, with the reason, when a copy failed.
    bool MoveIntoBook(const std::vector<FolderKeeper::ScratchFile>& files, ReferenceUpdateMap& updates,
                      OriginalPathMap& originalPaths);
    /// Map entries for the places that name a copied file other than its own
    /// path (`byId`: item id to the file's entry), for the package document,
    /// the NCX, and the form C of every key (AddFormCKeys).
    void AddReferenceAliases(ReferenceUpdateMap& updates, const std::map<wxString, wxString>& byId) const;
    /// The form C of every key of the map that is not in that form, as a key of the same value.
    static void AddFormCKeys(ReferenceUpdateMap& updates);
    void LoadChapterTexts(const OriginalPathMap& originalPaths);
    /// Copies into the book the files of the container that no item holds
    /// but that a chapter, style sheet or drawing names, or a page, sheet or
    /// drawing so kept, outside the manifest, with a warning each, and enters
    /// them in the map; a reference finds its file as the reference update
    /// will (as written, else in form C). False, with the reason, when a
    /// copy failed.
    bool KeepUnlistedFiles(ReferenceUpdateMap& updates, OriginalPathMap& originalPaths);
    wxString ReadBookText(const wxString& path, const wxString& sourcePath);
    void UpdateReferences(const ReferenceUpdateMap& updates, OriginalPathMap originalPaths);
    void KeepEpub3ChapterDoctypes(const OriginalPathMap& originalPaths);
    /// Writes the NCX's text where the save takes it from; false, with the reason, when it could not.
    bool WriteWorkingNcx();
    /// Writes every text the import changed to its file in the working folder;
    /// a file that cannot be written becomes a warning.
    void WriteUpdatedTexts();
    void RepairNcxEntry();
    /// False, with the reason, when the book has no chapter to fill its spine with.
    bool RepairSpine();
    /// False, with the reason, when the NCX it changed could not be written.
    bool PointNewNcxAtFirstChapter();

    /// The version pseudo-attribute of a leading XML declaration set to "1.0".
    static wxString NormalizeXmlVersion(const wxString& text);
    /// The file an href of the package document names: its decoded form, or
    /// the href as written when only that exists; empty when it leads outside.
    wxString ResolvePackageHref(const wxString& href) const;
    /// ResolvePackageHref in the package folder given (relative to the
    /// extraction folder); `exists` tells whether the file it returns is there.
    wxString ResolvePackageHref(const wxString& href, const wxString& packageFolder, bool* exists) const;
    /// The file of the extraction folder whose path, in Unicode form C, is
    /// that of `path` (a path inside the extraction folder); empty when none.
    wxString FindByNfc(const wxString& path) const;
    /// True for a package of EPUB 3 or later.
    bool IsEpub3() const;
    /// The package document's path inside the book.
    wxString PackageRelativePath() const;
    /// The path inside the book's archive of a file unpacked from it; the path itself for any other.
    wxString ExtractedName(const wxString& path) const;
    /// Why the package text does not parse: path, line, column and the parser's text.
    wxString DescribePackageFailure(const wxString& text) const;
    /// Why a book whose reading order names only files it lacks is refused.
    wxString NoChapterReason() const;
    /// The package document's folder (absolute).
    wxString PackageFolder() const;
    /// The package document's folder relative to the extraction folder; empty for the root.
    wxString PackageFolderRelative() const;

    TempFolder m_extractionScratch;
    DomDocumentPtr m_packageDocument; // the package as read, until its text is the book's
    wxString m_extractionFolder;
    wxString m_opfPath;
    wxString m_ncxPath;
    std::map<wxString, wxString> m_manifest;      // id to href, the items to copy
    std::map<wxString, wxString> m_mediaTypes;    // id to media type
    std::map<wxString, wxString> m_writtenIds;    // id in the maps to the id as written
    std::map<wxString, wxString> m_manifestPaths; // id to the file found for it
    std::map<wxString, wxString> m_referenceAliases; // a place an href names read as a path, to the item's id
    std::vector<wxString> m_linkedHrefs; // hrefs of the metadata's links, in document order
    std::vector<wxString> m_linkedFiles; // files those name that are no item's, to copy into the book
    std::map<wxString, wxString> m_linkedAliases; // a place a link's href names read as a path, to its file
    std::map<wxString, wxString> m_hrefsSeen;    // href taken into the maps to its id there
    std::vector<PackagePruner::ItemEdit> m_itemEdits; // one per element child of the manifest
    std::map<wxString, size_t> m_itemIndex;       // id in the maps to its manifest index
    std::vector<std::pair<wxString, size_t>> m_ncxCandidateItems; // id and manifest index
    std::set<wxString> m_packageIds; // every id of the package document, and those the import gave
    std::map<wxString, std::pair<size_t, bool>> m_itemIdHolders; // item id to the manifest index holding it, an NCX?
    wxString m_refusalReason; // why the book cannot be read, for the second line of the message
    wxString m_packageVersion;
    wxString m_uniqueIdentifierId;
    wxString m_uniqueIdentifierValue;
    wxString m_uuidValue;
    wxString m_firstUrnUuidValue;
    std::map<wxString, wxString> m_ncxCandidates; // id to href
    wxString m_missingStructure; // what the package lacks after the repairs; empty when it is whole
    bool m_spineHasItemref = false;
    std::set<wxString> m_spineIdrefs; // the idrefs of the spine as written
    bool m_ncxNeedsManifestItem = false;
    bool m_ncxRegenerated = false; // the book's NCX is the default one made by the import
    wxString m_ncxId;
    EncryptionList m_encryption;
    std::vector<PackagePruner::DroppedItem> m_droppedItems;
    mutable std::map<wxString, wxString> m_extractedByNfc; // NFC of a path inside the extraction folder to the file
    mutable bool m_extractedListed = false;
};
