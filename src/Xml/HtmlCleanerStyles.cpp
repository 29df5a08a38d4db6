// Finding style elements in chapter markup, which is whatever a browser
// engine or an author wrote and need not be well-formed XML: a tolerant
// scanner rather than a parser.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <algorithm>
#include <string>
#include <utility>

#include <wx/crt.h>

#include "Util/CharConversion.h"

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
    return Utf8::CollectCssStyleTexts(std::string(text.utf8_str()));
}

namespace {

/// The style elements of UTF-8 markup, read as GetStyleElements reads the
/// text: a blank is what wxIsspace takes for one, a character beyond ASCII
/// included; the names ignore case ("style" holds no letter that a
/// character beyond ASCII lowers to). Only what CollectCssStyleTexts needs
/// is kept: the first "type" attribute and the text.
class StyleScanner
{
public:
    explicit StyleScanner(const std::string& text) : m_text(text) {}

    wxArrayString CssTexts()
    {
        wxArrayString styleTexts;
        size_t at = FindNoCase("<style", 0);
        while (at != std::string::npos) {
            size_t cursor = at + 6;
            if (!IsTagNameEnd(cursor)) {
                at = FindNoCase("<style", at + 1);
                continue;
            }
            bool selfClosing = false;
            bool hasType = false;
            std::string type;
            if (!ReadAttributes(cursor, hasType, type, selfClosing)) {
                break;
            }
            size_t textStart = cursor;
            size_t textEnd = cursor;
            if (!selfClosing) {
                size_t endTagLength = 0;
                const size_t endTagAt = FindEndTag(cursor, endTagLength);
                if (endTagAt == std::string::npos) {
                    textEnd = m_text.size();
                    cursor = m_text.size();
                } else {
                    textEnd = endTagAt;
                    cursor = endTagAt + endTagLength;
                }
            }
            if (hasType && type == "text/css") {
                styleTexts.Add(wxString::FromUTF8(m_text.data() + textStart, textEnd - textStart));
            }
            at = FindNoCase("<style", cursor);
        }
        return styleTexts;
    }

private:
    /// The length of the blank at `at`; 0 when the character there is none.
    size_t BlankLength(size_t at) const
    {
        const unsigned char lead = static_cast<unsigned char>(m_text[at]);
        if (lead < 0x80) {
            return wxIsspace(static_cast<wxChar>(lead)) ? 1 : 0;
        }
        const size_t length = CharLength(at);
        unsigned long code = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
        for (size_t next = 1; next < length; ++next) {
            code = (code << 6) | (static_cast<unsigned char>(m_text[at + next]) & 0x3F);
        }
        return wxIsspace(static_cast<wxChar>(code)) ? length : 0;
    }

    /// The number of bytes of the character that starts at `at`.
    size_t CharLength(size_t at) const
    {
        const unsigned char lead = static_cast<unsigned char>(m_text[at]);
        const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return std::min(length, m_text.size() - at);
    }

    void SkipSpaces(size_t& at) const
    {
        for (size_t blank = 0; at < m_text.size() && (blank = BlankLength(at)) > 0;) {
            at += blank;
        }
    }

    bool IsTagNameEnd(size_t at) const
    {
        return at >= m_text.size() || BlankLength(at) > 0 || m_text[at] == '/' || m_text[at] == '>';
    }

    size_t FindNoCase(const char* word, size_t from) const
    {
        const size_t length = std::char_traits<char>::length(word);
        for (size_t at = m_text.find(word[0], from); at != std::string::npos; at = m_text.find(word[0], at + 1)) {
            size_t matched = 1;
            // wxTolower turns no character beyond ASCII into an ASCII letter.
            while (matched < length && at + matched < m_text.size() &&
                   Literals::Lowered(m_text[at + matched]) == word[matched]) {
                ++matched;
            }
            if (matched == length) {
                return at;
            }
        }
        return std::string::npos;
    }

    /// As ReadAttributes of GetStyleElements, keeping the first "type".
    bool ReadAttributes(size_t& at, bool& hasType, std::string& type, bool& selfClosing) const
    {
        const size_t length = m_text.size();
        selfClosing = false;
        while (true) {
            SkipSpaces(at);
            if (at >= length) {
                return false;
            }
            if (m_text[at] == '>') {
                ++at;
                return true;
            }
            if (m_text[at] == '/') {
                ++at;
                selfClosing = true;
                continue;
            }
            selfClosing = false;

            const size_t nameStart = at;
            while (at < length && BlankLength(at) == 0 && m_text[at] != '=' && m_text[at] != '>' && m_text[at] != '/') {
                at += CharLength(at);
            }
            const size_t nameEnd = at;

            size_t valueStart = at;
            size_t valueEnd = at;
            SkipSpaces(at);
            if (at < length && m_text[at] == '=') {
                ++at;
                SkipSpaces(at);
                if (at < length && (m_text[at] == '"' || m_text[at] == '\'')) {
                    const size_t closing = m_text.find(m_text[at], at + 1);
                    if (closing == std::string::npos) {
                        return false;
                    }
                    valueStart = at + 1;
                    valueEnd = closing;
                    at = closing + 1;
                } else {
                    valueStart = at;
                    while (at < length && BlankLength(at) == 0 && m_text[at] != '>') {
                        at += CharLength(at);
                    }
                    valueEnd = at;
                }
            }
            if (!hasType && m_text.compare(nameStart, nameEnd - nameStart, "type") == 0) {
                hasType = true;
                type.assign(m_text, valueStart, valueEnd - valueStart);
            }
        }
    }

    /// The position of "</style\s*>" from `from` on, and its length; npos when there is none.
    size_t FindEndTag(size_t from, size_t& tagLength) const
    {
        for (size_t at = FindNoCase("</style", from); at != std::string::npos; at = FindNoCase("</style", at + 1)) {
            size_t end = at + 7;
            SkipSpaces(end);
            if (end < m_text.size() && m_text[end] == '>') {
                tagLength = end + 1 - at;
                return at;
            }
        }
        return std::string::npos;
    }

    const std::string& m_text;
};

} // namespace

namespace {

struct NamedReference
{
    const char* name;
    char32_t character;
};

// XML's own, and the one an author types for a space in a font name.
const NamedReference RuleReferences[] = {
    {"quot", U'"'}, {"apos", U'\''}, {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"nbsp", U'\u00A0'},
};

bool IsXmlCharacter(unsigned long code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
        (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

/// The character that the reference "&...;" from `at` to `end` (its ";")
/// stands for; false when it is none the rule may hold.
bool ReferencedCharacter(const std::string& text, size_t at, size_t end, char32_t& character)
{
    const std::string name = text.substr(at + 1, end - at - 1);
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
            return false;
        }
        const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
        if (!IsXmlCharacter(code)) {
            return false;
        }
        character = static_cast<char32_t>(code);
        return true;
    }
    for (const NamedReference& reference : RuleReferences) {
        if (name == reference.name) {
            character = reference.character;
            return true;
        }
    }
    return false;
}

/// The declarations of one rule with their references decoded. "<" and ">"
/// are written as CSS escapes, which mean the same to a style sheet and
/// can neither end the CDATA section nor, for an HTML reader, the element.
std::string DecodedDeclarations(const std::string& declarations)
{
    std::string decoded;
    size_t copied = 0;
    for (size_t at = declarations.find('&'); at != std::string::npos; at = declarations.find('&', at + 1)) {
        const size_t end = declarations.find(';', at);
        char32_t character = 0;
        if (end == std::string::npos || end - at > 12 || !ReferencedCharacter(declarations, at, end, character)) {
            continue;
        }
        decoded.append(declarations, copied, at - copied);
        if (character == U'<') {
            decoded += "\\3c ";
        } else if (character == U'>') {
            decoded += "\\3e ";
        } else {
            char bytes[4];
            const char* const written = WriteUtf8(character, bytes);
            decoded.append(bytes, static_cast<size_t>(written - bytes));
        }
        copied = end + 1;
        at = end;
    }
    if (copied == 0) {
        return declarations;
    }
    decoded.append(declarations, copied, std::string::npos);
    return decoded;
}

/// Tells whether a place of the text stands inside a CDATA section, for
/// places asked in their order: each question scans on from the last, so a
/// style element of many thousand rules is read once, not once a rule.
class CdataSections
{
public:
    explicit CdataSections(const std::string& text)
        : m_text(text), m_nextOpened(text.find(Opening)), m_nextClosed(text.find(Closing))
    {
    }

    /// True when the last "<![CDATA[" before `at` is not closed by a "]]>"
    /// before `at`; `at` never less than at the question before.
    bool Holds(size_t at)
    {
        Advance(Opening, at, m_opened, m_nextOpened);
        Advance(Closing, at, m_closed, m_nextClosed);
        return m_opened != std::string::npos && (m_closed == std::string::npos || m_closed < m_opened);
    }

private:
    static constexpr const char* Opening = "<![CDATA[";
    static constexpr const char* Closing = "]]>";

    void Advance(const char* word, size_t at, size_t& last, size_t& next) const
    {
        while (next != std::string::npos && next <= at) {
            last = next;
            next = m_text.find(word, next + 1);
        }
    }

    const std::string& m_text;
    size_t m_opened = std::string::npos;
    size_t m_closed = std::string::npos;
    size_t m_nextOpened;
    size_t m_nextClosed;
};

/// The last "}" of the text from `from` to `to`, not `to` itself; npos when there is none.
size_t LastBraceBetween(const std::string& text, size_t from, size_t to)
{
    for (size_t at = to; at > from;) {
        if (text[--at] == '}') {
            return at;
        }
    }
    return std::string::npos;
}

} // namespace

namespace Utf8 {

wxArrayString CollectCssStyleTexts(const std::string& text)
{
    return StyleScanner(text).CssTexts();
}

std::string WithGeneratedRulesDecoded(const std::string& tidied, const std::string& classPrefix)
{
    if (classPrefix.empty()) {
        return tidied;
    }
    const std::string selector = "." + classPrefix;
    std::string result;
    size_t copied = 0;
    CdataSections cdata(tidied);
    for (size_t at = tidied.find(selector); at != std::string::npos; at = tidied.find(selector, at + 1)) {
        // Tidy writes each rule it makes on a line of its own: "p.prefix12 {...}".
        size_t open = at + selector.size();
        while (open < tidied.size() && tidied[open] >= '0' && tidied[open] <= '9') {
            ++open;
        }
        if (open == at + selector.size() || tidied.compare(open, 2, " {") != 0) {
            continue;
        }
        open += 2;
        const size_t lineEnd = std::min(tidied.find('\n', open), tidied.size());
        const size_t close = LastBraceBetween(tidied, open, lineEnd);
        if (close == std::string::npos || !cdata.Holds(at)) {
            continue;
        }
        const std::string declarations = tidied.substr(open, close - open);
        const std::string decoded = DecodedDeclarations(declarations);
        if (decoded != declarations) {
            result.append(tidied, copied, open - copied);
            result += decoded;
            copied = close;
        }
        at = close;
    }
    return Literals::WithRest(tidied, std::move(result), copied);
}

} // namespace Utf8

} // namespace HtmlCleaner
