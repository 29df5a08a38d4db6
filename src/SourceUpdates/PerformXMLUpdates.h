#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>
#include <xercesc/dom/DOMElement.hpp>

#include "SourceUpdates/ReferenceUpdates.h"
#include "Xml/DomUtil.h"

/// Rewrites the href and src attributes (with any prefix, "xlink:href"
/// too), and any a subclass adds, of chosen elements of one XML document for
/// the files' new places.
/// Each reference is resolved against the folder the document had in the
/// source, looked up in the map and written as seen from the document's new
/// folder (ReferencePaths::UpdatedReference); a reference to a file the map
/// does not know keeps its text. Made on the stack for one file.
class PerformXMLUpdates
{
public:
    virtual ~PerformXMLUpdates() = default;
    PerformXMLUpdates(const PerformXMLUpdates&) = delete;
    PerformXMLUpdates& operator=(const PerformXMLUpdates&) = delete;

    /// Rewrites the document and hands it out; null when the text given to
    /// the constructor was not well-formed XML.
    virtual DomDocumentPtr Execute();
    /// True when Execute rewrote at least one attribute.
    bool Changed() const { return m_changed; }

protected:
    /// Parses the text (no document when it is malformed). The map must
    /// outlive the updater; `originalPath` is the document's old path, and
    /// when it is empty no reference is rewritten; `newFolder` is the folder
    /// it lies in now, relative to the book's top (ReferenceFolderOf).
    /// `elementNames` are the local names of the elements whose attributes
    /// are looked at, compared ignoring case; none stands for every element.
    PerformXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder, const wxArrayString& elementNames);
    /// The same for a document parsed already (null when it was malformed).
    PerformXMLUpdates(DomDocumentPtr document, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder, const wxArrayString& elementNames);

    /// Rewrites the attributes of every chosen element, in document order.
    void UpdateTargetElements();
    /// Rewrites every href or src attribute (or one added) of the element
    /// that names a file of the map, every such reference of a srcset list;
    /// the other attributes stay. True when one was rewritten.
    bool UpdateReferenceInNode(xercesc::DOMElement& element);
    /// Adds an attribute name (without prefix, compared ignoring case) to
    /// href and src; a name already there is not added twice. A "srcset" is
    /// read as a list of references (ReferencePaths::UpdatedAttributeValue).
    void AddAttributeName(const wxString& name);
    /// Rewrites the url(...) and @import references of every style element
    /// and every style attribute in the document, as a style sheet's.
    void UpdateStyleTexts();

    /// The parsed document; null when the text was malformed.
    const DomDocumentPtr& Document() const { return m_document; }
    /// The document's old path, against whose folder its references are resolved.
    const wxString& OriginalPath() const { return m_originalPath; }

private:
    void AddDefaultAttributeNames();
    wxString UpdatedCss(const wxString& css);

    wxArrayString m_elementNames;
    wxArrayString m_attributeNames;
    DomDocumentPtr m_document;
    const ReferenceUpdateMap* m_updates;
    wxString m_originalPath;
    wxString m_originalFolder;
    wxString m_newFolder;
    bool m_changed = false;
};
