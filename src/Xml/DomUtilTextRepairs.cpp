// The text repairs that DomUtil applies to outside text before it is parsed.

#include "Xml/DomUtil.h"

#include <algorithm>
#include <wx/regex.h>
#include <wx/wxcrt.h>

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

// A blank as "[[:space:]]" reads it: the ASCII blanks only.
bool IsAsciiBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Found by scanning from each occurrence of "prefix:" rather than by a
// regular expression over the whole chapter, which cost more than the
// chapter's parse.
bool UsesPrefix(const wxString& text, const wxString& prefix)
{
    // An element name, or an attribute name followed by its "=".
    const wxString qualified = prefix + ":";
    const size_t length = text.length();
    for (size_t at = text.find(qualified, 1); at != wxString::npos; at = text.find(qualified, at + 1)) {
        size_t end = at + qualified.length();
        if (end >= length || !(IsAsciiLetter(text[end]) || text[end] == '_')) {
            continue;
        }
        const wxUniChar before = text[at - 1];
        if (before == '<') {
            return true;
        }
        if (!IsAsciiBlank(before)) {
            continue;
        }
        while (end < length && (IsAsciiLetter(text[end]) || (text[end] >= '0' && text[end] <= '9') ||
                                text[end] == '-' || text[end] == '.' || text[end] == '_')) {
            ++end;
        }
        while (end < length && IsAsciiBlank(text[end])) {
            ++end;
        }
        if (end < length && text[end] == '=') {
            return true;
        }
    }
    return false;
}

bool DeclaresPrefix(const wxString& text, const wxString& prefix)
{
    const wxString declaration = "xmlns:" + prefix;
    const size_t length = text.length();
    for (size_t at = text.find(declaration); at != wxString::npos; at = text.find(declaration, at + 1)) {
        size_t end = at + declaration.length();
        while (end < length && IsAsciiBlank(text[end])) {
            ++end;
        }
        if (end < length && text[end] == '=') {
            return true;
        }
    }
    return false;
}

// Where the root element's name ends in the text; wxString::npos when the
// text has no element. The prolog's comments, instructions and DOCTYPE
// (with its internal subset) are passed over.
size_t RootNameEnd(const wxString& text)
{
    size_t at = 0;
    while ((at = text.find('<', at)) != wxString::npos) {
        size_t next = wxString::npos;
        if (text.compare(at, 4, "<!--") == 0) {
            next = text.find("-->", at);
            next = next == wxString::npos ? next : next + 3;
        } else if (text.compare(at, 2, "<?") == 0) {
            next = text.find("?>", at);
            next = next == wxString::npos ? next : next + 2;
        } else if (text.compare(at, 2, "<!") == 0) {
            size_t close = text.find('>', at);
            const size_t subset = text.find('[', at);
            if (subset != wxString::npos && subset < close) {
                const size_t subsetEnd = text.find(']', subset);
                close = subsetEnd == wxString::npos ? subsetEnd : text.find('>', subsetEnd);
            }
            next = close == wxString::npos ? close : close + 1;
        } else {
            size_t end = at + 1;
            while (end < text.length() && !wxIsspace(text[end]) && text[end] != '>' && text[end] != '/') {
                ++end;
            }
            return end > at + 1 ? end : wxString::npos;
        }
        if (next == wxString::npos) {
            return wxString::npos;
        }
        at = next;
    }
    return wxString::npos;
}

} // namespace

wxString DeclareUndeclaredPrefix(const wxString& text, const wxString& prefix, const wxString& uri)
{
    if (!UsesPrefix(text, prefix) || DeclaresPrefix(text, prefix)) {
        return text;
    }
    const size_t nameEnd = RootNameEnd(text);
    if (nameEnd == wxString::npos) {
        return text;
    }
    wxString declared = text;
    declared.insert(nameEnd, " xmlns:" + prefix + "=\"" + uri + "\"");
    return declared;
}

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
