/*
 * Parses the book's package document and turns any exception the parse throws into a message; an
 * empty result means it parsed.
 */
#include "BookModel/PackageDocumentCheck.h"

#include "BookModel/Book.h"
#include "ResourceObjects/OPFResource.h"
#include "Xml/XmlFailureText.h"

wxString FindPackageDocumentProblem(const Book& book)
{
    const OPFResource* opf = book.GetOpfResource();
    if (!opf) {
        return "the book has no package document";
    }
    try {
        opf->ParseDocument();
    } catch (...) {
        return DescribeXmlFailure(std::current_exception());
    }
    return wxString();
}
