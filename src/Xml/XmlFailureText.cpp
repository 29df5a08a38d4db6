/*
 * Turns a captured exception into one wxString for a message. It rethrows the exception and
 * catches it by type. A parse error includes its line and column, other library and standard
 * exceptions give their own message, and anything else gives a fixed text.
 */
#include "Xml/XmlFailureText.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Util/Utf16.h"

wxString DescribeXmlFailure(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is the only way to learn the stored exception's type. The first matching
        // catch below decides the text.
        std::rethrow_exception(failure);
    } catch (const xercesc::SAXParseException& exception) {
        return wxString::Format("line %llu, column %llu: %s",
                                static_cast<unsigned long long>(exception.getLineNumber()),
                                static_cast<unsigned long long>(exception.getColumnNumber()),
                                FromUtf16(exception.getMessage()));
    } catch (const xercesc::XMLException& exception) {
        return FromUtf16(exception.getMessage());
    } catch (const xercesc::DOMException& exception) {
        return FromUtf16(exception.getMessage());
    } catch (const std::exception& exception) {
        return wxString::FromUTF8(exception.what());
    } catch (...) {
        return "an unexpected error";
    }
}
