// The text repairs that DomUtil applies to outside text before it is parsed.

#include "Xml/DomUtil.h"

#include <algorithm>
#include <wx/regex.h>

#include "Xml/XmlPatterns.h"

namespace DomUtil {

namespace {

const size_t StandaloneSearchLength = 150;
const size_t EntitySearchLength = 500;

// The expansion runs on text nobody has checked yet, so nested declarations
// could otherwise multiply it beyond any memory.
const size_t ExpansionGrowthFactor = 10;
const size_t ExpansionHardLimit = 16 * 1024 * 1024;

struct EntityDeclarations
{
    std::vector<wxString> declarations;   // each declaration's whole text, in order
    std::map<wxString, wxString> values;  // "&name;" to its value; a later declaration wins
};

EntityDeclarations FindEntityDeclarations(const wxString& text)
{
    EntityDeclarations found;
    wxRegEx declaration(EntityDeclPattern);
    if (!declaration.IsValid()) {
        return found;
    }
    wxString rest = text;
    while (declaration.Matches(rest)) {
        size_t start = 0;
        size_t length = 0;
        declaration.GetMatch(&start, &length, 0);
        found.declarations.push_back(rest.Mid(start, length));
        found.values["&" + declaration.GetMatch(rest, 1) + ";"] = declaration.GetMatch(rest, 2);
        rest = rest.Mid(start + length);
    }
    return found;
}

size_t CountOccurrences(const wxString& text, const wxString& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length())) {
        ++count;
    }
    return count;
}

// Values may refer to other declared entities, so the replacement is
// repeated until nothing changes; a cycle ends after one pass per entity
// and one more. False when the text would outgrow the limit.
bool ReplaceEntityReferences(wxString& text, const std::map<wxString, wxString>& values, size_t lengthLimit)
{
    for (size_t pass = 0; pass <= values.size(); ++pass) {
        bool changed = false;
        for (const auto& entity : values) {
            const size_t count = CountOccurrences(text, entity.first);
            if (count == 0) {
                continue;
            }
            const size_t newLength = text.length() - count * entity.first.length() + count * entity.second.length();
            if (newLength > lengthLimit) {
                return false;
            }
            // Plain replacement: a value's "&" is text, not a back-reference.
            text.Replace(entity.first, entity.second, true);
            changed = true;
        }
        if (!changed) {
            break;
        }
    }
    return true;
}

} // namespace

wxString RemoveStandaloneDecl(const wxString& text)
{
    const wxString head = text.Left(StandaloneSearchLength);
    wxRegEx standalone(XmlStandaloneDeclPattern);
    if (!standalone.IsValid() || !standalone.Matches(head)) {
        return text;
    }
    wxString shortenedHead = head;
    standalone.ReplaceAll(&shortenedHead, wxEmptyString);
    wxString result = text;
    result.Replace(head, shortenedHead, true);
    return result;
}

wxString ExpandDoctypeEntities(const wxString& text)
{
    if (!text.Left(EntitySearchLength).Contains("<!ENTITY")) {
        return text;
    }
    const EntityDeclarations entities = FindEntityDeclarations(text);
    if (entities.declarations.empty()) {
        return text;
    }

    wxString expanded = text;
    for (const wxString& declaration : entities.declarations) {
        expanded.Replace(declaration, wxEmptyString, true);
    }
    const size_t lengthLimit = std::min(ExpansionGrowthFactor * text.length(), ExpansionHardLimit);
    if (!ReplaceEntityReferences(expanded, entities.values, lengthLimit)) {
        // Left to the parser, which reports it within its own limits.
        return text;
    }

    // An internal subset that is now empty goes, and the DOCTYPE keeps its ">".
    wxRegEx emptySubset("\\[\\s*\\]>");
    if (emptySubset.IsValid()) {
        emptySubset.ReplaceAll(&expanded, ">");
    }
    return expanded;
}

} // namespace DomUtil
