/*
 * Tells whether markup holds an element that the cleaner keeps as written. AnyIn walks
 * MarkupReader's tokens and matches each start or empty-element tag's local name through SameName.
 * IsKeptAsWritten compares an already lower-cased name byte for byte. Both read the one Names
 * list.
 */
#include "Xml/HtmlCleanerKeptElements.h"

#include <string_view>

#include "Xml/MarkupReader.h"

namespace HtmlCleaner {
namespace KeptElements {

namespace {

const char* const Names[] = {"picture", "object"};

bool IsKept(std::string_view localName)
{
    for (const char* kept : Names) {
        if (MarkupReader::SameName(localName, kept)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsKeptAsWritten(const std::string& localLowered)
{
    for (const char* kept : Names) {
        // The comparison is exact, so a name that was not lower-cased first, such as "Picture",
        // matches nothing.
        if (localLowered == kept) {
            return true;
        }
    }
    return false;
}

bool AnyIn(const std::string& text)
{
    MarkupReader reader(text);
    MarkupReader::Token token;
    while (reader.Next(token)) {
        // End tags are skipped, so a stray "</object>" on its own gives false.
        if ((token.kind == MarkupReader::Kind::StartTag || token.kind == MarkupReader::Kind::EmptyElementTag) &&
            IsKept(reader.LocalName(token))) {
            return true;
        }
    }
    return false;
}

} // namespace KeptElements
} // namespace HtmlCleaner
