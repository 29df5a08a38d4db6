#pragma once

#include <wx/arrstr.h>
#include <xercesc/dom/DOMDocument.hpp>

/// Brings package documents into the shape the book's package document
/// needs when they hold all it needs in another shape: OPF elements written
/// without any namespace, or in the Open eBook namespace of OEBPS 1.x, are
/// moved into the OPF namespace (an OEBPS package then loses its DOCTYPE and
/// its dc-metadata and x-metadata grouping), Dublin Core 1.0 elements become
/// the Dublin Core 1.1 elements of the same name, and the items of a second
/// (third...) manifest join the first, in their order. Whatever else the
/// document holds stays as it is.
class PackageShapeRepair
{
public:
    /// Namespace of the package elements of OEBPS 1.x, which OPF 2.0 succeeds.
    static const wxString OebPackageNamespace;
    /// Namespace of the Dublin Core 1.0 elements that OEBPS 1.x metadata holds.
    static const wxString DublinCore10Namespace;

    /// The Dublin Core 1.1 local name of a Dublin Core 1.0 element's local
    /// name ("Title" gives "title"); the name itself when it names none.
    static wxString DublinCore11Name(const wxString& localName);

    /// Repairs the document; one line per repair made, saying what it was
    /// (none when the document was in shape).
    static wxArrayString Repair(xercesc::DOMDocument& document);

private:
    static bool MoveIntoOpfNamespace(xercesc::DOMDocument& document);
    static bool MoveOutOfOebNamespace(xercesc::DOMDocument& document);
    static bool MoveIntoDublinCore11(xercesc::DOMDocument& document);
    static void UngroupMetadata(xercesc::DOMElement& metadata);
    static size_t MergeManifests(xercesc::DOMDocument& document);
};
