#include "BookModel/PackageDocumentCheck.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BookModel/Book.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/Utf16.h"

wxString FindPackageDocumentProblem(const Book& book)
{
    const OPFResource* opf = book.GetOpfResource();
    if (!opf) {
        return "the book has no package document";
    }
    try {
        opf->ParseDocument();
    } catch (const xercesc::SAXParseException& exception) {
        return wxString::Format("line %llu, column %llu: %s",
                                static_cast<unsigned long long>(exception.getLineNumber()),
                                static_cast<unsigned long long>(exception.getColumnNumber()),
                                FromUtf16(exception.getMessage()));
    } catch (const xercesc::XMLException& exception) {
        return FromUtf16(exception.getMessage());
    } catch (const xercesc::DOMException& exception) {
        return FromUtf16(exception.getMessage());
    }
    return wxString();
}
