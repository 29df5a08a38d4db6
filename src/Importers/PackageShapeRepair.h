#pragma once

#include <wx/arrstr.h>
#include <xercesc/dom/DOMDocument.hpp>

/// Brings package documents into the shape the book's package document
/// needs when they hold all it needs in another shape: OPF elements written
/// without any namespace are moved into the OPF namespace, and the items of
/// a second (third...) manifest join the first, in their order. Whatever
/// else the document holds stays as it is.
class PackageShapeRepair
{
public:
    /// Repairs the document; one line per repair made, saying what it was
    /// (none when the document was in shape).
    static wxArrayString Repair(xercesc::DOMDocument& document);

private:
    static bool MoveIntoOpfNamespace(xercesc::DOMDocument& document);
    static size_t MergeManifests(xercesc::DOMDocument& document);
};
