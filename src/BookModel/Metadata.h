#pragma once

#include <map>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>
#include <xercesc/dom/DOMElement.hpp>

#include "BookModel/MetadataEntry.h"

/// The process-wide vocabulary of book metadata: the basic kinds the metadata
/// editor can add, the MARC relator roles of creators and contributors, and
/// the labels of four Dublin Core elements. It also turns one XML element (a
/// Dublin Core element or a meta element) into one MetadataEntry.
/// Built once by Instance(); its tables never change afterwards and are read
/// without a lock.
class Metadata : public wxObject
{
public:
    /// A display name with its description.
    using NameAndDescription = std::pair<wxString, wxString>;
    /// Code to (display name, description), ordered by code.
    using CodeTable = std::map<wxString, NameAndDescription>;

    /// The one object, built on the first call; the pointer stays valid until the process ends.
    static Metadata* Instance();

    ~Metadata() override;
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    /// The basic kinds the editor can add as rows: code to (display name, description).
    const CodeTable& GetBasicMap() const;
    /// The relator roles: three-letter code to (display name, description).
    const CodeTable& GetRelatorMap() const;

    /// The display name of a basic code, else of a relator code; "" when neither knows it.
    wxString GetNameForCode(const wxString& code) const;
    /// The code of a basic display name, else of a relator display name; "" when neither knows it.
    wxString GetCodeForName(const wxString& name) const;
    /// The label of "creator", "contributor", "date" or "identifier"; any other name unchanged.
    wxString GetElementLabel(const wxString& elementName) const;
    /// True when the code is a relator code (exact case).
    bool IsRelatorCode(const wxString& code) const;

    /// The record for one Dublin Core or meta element. A record that the book
    /// cannot hold comes back with an empty name or an empty value; callers
    /// keep only records with both. Never throws for odd names or values.
    MetadataEntry MapElement(const xercesc::DOMElement* element) const;

private:
    Metadata();

    /// The record of a Dublin Core element (isDcElement) or a meta element whose name and value are set.
    MetadataEntry MapToBookEntry(const MetadataEntry& entry, bool isDcElement) const;
    /// A "dc." or "dcterms." meta name split into element, role, event and scheme.
    MetadataEntry MapDcMetaName(const MetadataEntry& entry) const;
    /// Any other meta name; an empty record when the name can become no element.
    MetadataEntry MapPlainMetaName(const MetadataEntry& entry) const;
    /// A creator or contributor; an empty name when its role is no relator code.
    MetadataEntry MapCreator(const MetadataEntry& entry) const;
    /// A date with its event as File As.
    MetadataEntry MapDate(const MetadataEntry& entry) const;
    /// An identifier with its scheme as File As; empty when it has an id, a uuid scheme or no scheme.
    MetadataEntry MapIdentifier(const MetadataEntry& entry) const;

    /// Fills the basic tables; does nothing when they are filled already.
    void LoadBasicMetadata();
    /// Fills the relator tables from the embedded list; does nothing when they are filled already.
    void LoadRelators();
    /// Sets the four element labels.
    void LoadElementLabels();

    /// The event ("modification", "creation", "publication") a word is a synonym of; "" for none.
    wxString DateEventForWord(const wxString& word) const;
    /// The identifier scheme a lower-case meta name stands for ("eisbn" gives "ISBN"); "" for none.
    wxString SchemeForMetaName(const wxString& lowerName) const;
    /// The scheme as the scheme list spells it when it is one of them ignoring case; else unchanged.
    wxString CanonicalScheme(const wxString& scheme) const;
    /// True when a lower-case meta name can stand as a record name (so as an element name).
    bool IsKeptMetaName(const wxString& lowerName) const;

    CodeTable m_basicMetadataMap;
    std::map<wxString, wxString> m_basicMetadataCodeLookup;   // display name to code
    CodeTable m_relatorMap;
    std::map<wxString, wxString> m_relatorCodeLookup;         // display name to code
    std::map<wxString, wxString> m_elementLabels;

    std::vector<std::pair<wxString, wxArrayString>> m_dateSynonyms;   // (event, its words), in test order
    wxArrayString m_identifierSchemes;
    wxArrayString m_dublinCoreElements;
};
