// Finding style elements in chapter markup, which is whatever a browser
// engine or an author wrote and need not be well-formed XML: a rule over the
// markup reader's tokens rather than a parser.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "Util/CharConversion.h"
#include "Xml/MarkupReader.h"

namespace HtmlCleaner {

namespace {

/// Calls `visit(reader, startTag, text)` for each element of that name
/// (ASCII case ignored) in the text, in document order: a rule over the
/// markup reader's tokens. Its text runs from its start tag to the first end
/// tag of that name, or to the end of the text; an element inside another of
/// its name is part of that one's text. A start tag that never ends is none.
template <typename Visitor>
void ForEachElementNamed(std::string_view text, std::string_view name, Visitor&& visit)
{
    MarkupReader reader(text);
    MarkupReader::Token token;
    MarkupReader::Token start;
    while (reader.Next(token)) {
        const bool opens = token.kind == MarkupReader::Kind::StartTag ||
            token.kind == MarkupReader::Kind::EmptyElementTag;
        if (!opens || !token.closed || !MarkupReader::SameName(reader.Name(token), name)) {
            continue;
        }
        std::swap(start, token);
        MarkupReader::Range content{start.range.End(), 0};
        if (start.kind == MarkupReader::Kind::StartTag) {
            size_t end = text.size();
            while (reader.Next(token)) {
                if (token.kind == MarkupReader::Kind::EndTag && MarkupReader::SameName(reader.Name(token), name)) {
                    end = token.range.start;
                    break;
                }
            }
            content.length = end - content.start;
        }
        visit(static_cast<const MarkupReader&>(reader), static_cast<const MarkupReader::Token&>(start), content);
    }
}

} // namespace

std::vector<StyleElement> GetStyleElements(const wxString& text, const wxString& elementName)
{
    std::vector<StyleElement> elements;
    if (elementName.empty()) {
        return elements;
    }
    const std::string utf8 = text.utf8_string();
    const std::string name = elementName.utf8_string();
    ForEachElementNamed(utf8, name, [&](const MarkupReader& reader, const MarkupReader::Token& tag,
                                        MarkupReader::Range content) {
        StyleElement element;
        element.name = wxString::FromUTF8(std::string(reader.Name(tag)));
        element.text = wxString::FromUTF8(std::string(reader.Text(content)));
        for (const MarkupReader::Attribute& attribute : tag.attributes) {
            element.attributes.emplace(wxString::FromUTF8(std::string(reader.AttributeName(attribute))),
                                       wxString::FromUTF8(std::string(reader.WrittenValue(attribute))));
        }
        elements.push_back(std::move(element));
    });
    return elements;
}

wxArrayString CollectCssStyleTexts(const wxString& text)
{
    return Utf8::CollectCssStyleTexts(std::string(text.utf8_str()));
}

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
    // Most chapters hold no style element.
    wxArrayString styleTexts;
    if (text.find("<s") == std::string::npos && text.find("<S") == std::string::npos) {
        return styleTexts;
    }
    ForEachElementNamed(text, "style", [&](const MarkupReader& reader, const MarkupReader::Token& tag,
                                           MarkupReader::Range content) {
        for (const MarkupReader::Attribute& attribute : tag.attributes) {
            if (reader.AttributeName(attribute) == "type") {
                if (reader.WrittenValue(attribute) == "text/css") {
                    styleTexts.Add(wxString::FromUTF8(text.data() + content.start, content.length));
                }
                return;
            }
        }
    });
    return styleTexts;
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
