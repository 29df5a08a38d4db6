// Finding style elements in chapter markup, which is whatever a browser
// engine or an author wrote and need not be well-formed XML: a tolerant
// scanner rather than a parser.

#include "Xml/HtmlCleaner.h"

#include <utility>

#include <wx/crt.h>

namespace HtmlCleaner {

namespace {

bool IsTagNameEnd(const wxString& text, size_t at)
{
    return at >= text.length() || wxIsspace(text[at]) || text[at] == '/' || text[at] == '>';
}

void SkipSpaces(const wxString& text, size_t& at)
{
    while (at < text.length() && wxIsspace(text[at])) {
        ++at;
    }
}

/// Reads the attributes of a start tag from `at` (just after the element
/// name) to its ">", which may not stand inside a quoted value. Leaves `at`
/// after the ">"; false when the tag never ends.
bool ReadAttributes(const wxString& text, size_t& at, std::map<wxString, wxString>& attributes,
                    bool& selfClosing)
{
    const size_t length = text.length();
    selfClosing = false;
    while (true) {
        SkipSpaces(text, at);
        if (at >= length) {
            return false;
        }
        if (text[at] == '>') {
            ++at;
            return true;
        }
        if (text[at] == '/') {
            ++at;
            selfClosing = true;
            continue;
        }
        selfClosing = false;

        const size_t nameStart = at;
        while (at < length && !wxIsspace(text[at]) && text[at] != '=' && text[at] != '>' && text[at] != '/') {
            ++at;
        }
        const wxString name = text.substr(nameStart, at - nameStart);

        wxString value;
        SkipSpaces(text, at);
        if (at < length && text[at] == '=') {
            ++at;
            SkipSpaces(text, at);
            if (at < length && (text[at] == '"' || text[at] == '\'')) {
                const wxUniChar quote = text[at];
                const size_t closing = text.find(quote, at + 1);
                if (closing == wxString::npos) {
                    return false;
                }
                value = text.substr(at + 1, closing - at - 1);
                at = closing + 1;
            } else {
                const size_t valueStart = at;
                while (at < length && !wxIsspace(text[at]) && text[at] != '>') {
                    ++at;
                }
                value = text.substr(valueStart, at - valueStart);
            }
        }
        attributes.emplace(name, value);
    }
}

/// The position of the end tag "</name\s*>" from `from` on in the lowered
/// text, and its length; npos when there is none.
size_t FindEndTag(const wxString& lowered, const wxString& loweredName, size_t from, size_t& tagLength)
{
    const wxString opening = "</" + loweredName;
    for (size_t at = lowered.find(opening, from); at != wxString::npos; at = lowered.find(opening, at + 1)) {
        size_t end = at + opening.length();
        SkipSpaces(lowered, end);
        if (end < lowered.length() && lowered[end] == '>') {
            tagLength = end + 1 - at;
            return at;
        }
    }
    return wxString::npos;
}

} // namespace

std::vector<StyleElement> GetStyleElements(const wxString& text, const wxString& elementName)
{
    std::vector<StyleElement> elements;
    if (elementName.empty()) {
        return elements;
    }
    // Lowering keeps every character in its place, so positions found in the
    // lowered copy hold in the text.
    const wxString lowered = text.Lower();
    const wxString loweredName = elementName.Lower();
    const wxString opening = "<" + loweredName;

    size_t at = lowered.find(opening);
    while (at != wxString::npos) {
        size_t cursor = at + opening.length();
        if (!IsTagNameEnd(lowered, cursor)) {
            at = lowered.find(opening, at + 1);
            continue;
        }
        StyleElement element;
        element.name = text.substr(at + 1, elementName.length());
        bool selfClosing = false;
        if (!ReadAttributes(text, cursor, element.attributes, selfClosing)) {
            break;
        }
        if (!selfClosing) {
            size_t endTagLength = 0;
            const size_t endTagAt = FindEndTag(lowered, loweredName, cursor, endTagLength);
            if (endTagAt == wxString::npos) {
                element.text = text.Mid(cursor);
                cursor = text.length();
            } else {
                element.text = text.substr(cursor, endTagAt - cursor);
                cursor = endTagAt + endTagLength;
            }
        }
        elements.push_back(std::move(element));
        at = lowered.find(opening, cursor);
    }
    return elements;
}

wxArrayString CollectCssStyleTexts(const wxString& text)
{
    wxArrayString styleTexts;
    for (const StyleElement& element : GetStyleElements(text, "style")) {
        const auto type = element.attributes.find("type");
        if (type != element.attributes.end() && type->second == "text/css") {
            styleTexts.Add(element.text);
        }
    }
    return styleTexts;
}

} // namespace HtmlCleaner
