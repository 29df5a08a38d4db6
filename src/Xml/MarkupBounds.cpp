#include "Xml/MarkupBounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

using Dialect = MarkupBounds::Dialect;
using Breach = MarkupBounds::Breach;

const size_t None = static_cast<size_t>(-1);

// HTML elements that never hold anything: their start tags open nothing.
const char* const VoidElements[] = {"area",  "base",  "basefont", "bgsound", "br",     "col",    "command",
                                    "embed", "frame", "hr",       "image",   "img",    "input",  "isindex",
                                    "keygen", "link", "meta",     "param",   "source", "track",  "wbr"};

// HTML elements whose end tag may be left out: a start tag of the name
// closes the open one, unless one of the boundary elements stands between
// them (a list item inside a nested list stays open).
struct ImpliedEnd
{
    const char* name;
    std::vector<const char*> boundaries;
};

const ImpliedEnd ImpliedEnds[] = {
    {"p", {"div", "table", "td", "th", "caption", "li", "dd", "dt", "blockquote", "button", "object", "body"}},
    {"li", {"ul", "ol", "menu", "dir"}},
    {"dt", {"dl"}},
    {"dd", {"dl"}},
    {"option", {"select", "datalist", "optgroup"}},
    {"optgroup", {"select"}},
    {"tr", {"table"}},
    {"td", {"table", "tr"}},
    {"th", {"table", "tr"}},
    {"thead", {"table"}},
    {"tbody", {"table"}},
    {"tfoot", {"table"}},
    {"colgroup", {"table"}},
    {"rb", {"ruby"}},
    {"rt", {"ruby"}},
    {"rp", {"ruby"}},
};

// HTML elements whose content is text up to their end tag.
const char* const RawTextElements[] = {"script", "style"};

template <typename Char>
uint32_t Code(Char c)
{
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

template <typename Char>
bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <typename Char>
bool StartsName(Char c)
{
    const uint32_t code = Code(c);
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code == '_' || code == ':' ||
        code > 0x7F;
}

uint32_t AsciiLower(uint32_t code)
{
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

/// One open element: where its name stands in the text, and its hash.
struct OpenElement
{
    size_t start;
    size_t length;
    uint32_t hash;
};

// Open elements are counted by a few bits of their names' hash, so that an
// end tag of a name nothing open bears is passed over without a search.
const size_t HashBuckets = 1024;

template <typename Char>
class Scan
{
public:
    Scan(const Char* text, size_t length, Dialect dialect, size_t maxDepth, size_t maxTextLength, size_t maxTextCost)
        : m_text(text)
        , m_length(length)
        , m_html(dialect == Dialect::Html)
        , m_maxDepth(maxDepth)
        , m_maxTextLength(maxTextLength)
        , m_maxTextCost(maxTextCost)
    {
    }

    Breach Run()
    {
        size_t at = 0;
        size_t textStart = 0;
        for (;;) {
            const size_t open = Find('<', at);
            if (open != None && !StartsMarkup(open)) {
                // A "<" that starts no markup is text; the text is measured
                // once, where it ends.
                at = open + 1;
                continue;
            }
            if (const Breach breach = CheckText(textStart, open == None ? m_length : open, true)) {
                return breach;
            }
            if (open == None) {
                return Breach();
            }
            size_t next = open + 1;
            if (StartsWith(open, "<!--")) {
                next = After(Find("-->", open + 4), 3);
            } else if (StartsWith(open, "<![CDATA[")) {
                const size_t end = Find("]]>", open + 9);
                // A CDATA section holds no references; its line breaks still cut it into pieces.
                if (Breach breach = CheckText(open + 9, end == None ? m_length : end, false)) {
                    breach.line = LineOf(open);
                    return breach;
                }
                next = After(end, 3);
            } else if (StartsWith(open, "<!")) {
                next = SkipDeclaration(open + 2);
            } else if (StartsWith(open, "<?")) {
                next = After(Find("?>", open + 2), 2);
            } else if (StartsWith(open, "</")) {
                const size_t nameLength = NameLength(open + 2);
                Close(open + 2, nameLength);
                next = After(Find('>', open + 2 + nameLength), 1);
            } else {
                const size_t nameLength = NameLength(open + 1);
                const size_t end = TagEnd(open + 1 + nameLength);
                const bool selfClosing = end != None && end > open && m_text[end - 1] == '/';
                if (!selfClosing && Open(open + 1, nameLength)) {
                    return BreachAt(Breach::Kind::TooDeep, open);
                }
                next = After(end, 1);
                if (!selfClosing && next != None && m_html && IsOneOf(open + 1, nameLength, RawTextElements)) {
                    next = FindEndTagOf(open + 1, nameLength, next);
                }
            }
            if (next == None) {
                return Breach();
            }
            at = next;
            textStart = next;
        }
    }

private:
    bool StartsMarkup(size_t open) const
    {
        if (open + 1 >= m_length) {
            return false;
        }
        const Char c = m_text[open + 1];
        return c == '!' || c == '?' || c == '/' || StartsName(c);
    }

    /// The text from `from` to `to` against the length and cost bounds.
    Breach CheckText(size_t from, size_t to, bool references) const
    {
        const size_t length = to - from;
        if (m_maxTextLength != 0 && length > m_maxTextLength) {
            return BreachAt(Breach::Kind::TextTooLong, from);
        }
        // A text holds at most a break per character, so one shorter than
        // about the square root of the bound is passed without a count.
        if (m_maxTextCost == 0 || length == 0 || length + 1 <= m_maxTextCost / length) {
            return Breach();
        }
        const size_t breaks = Breaks(from, to, references);
        if (breaks < m_maxTextCost / length) {
            return Breach();
        }
        Breach breach = BreachAt(Breach::Kind::TextTooBroken, from);
        breach.length = length;
        breach.breaks = breaks;
        return breach;
    }

    /// The references and line breaks (a CR LF pair is one) of the stretch,
    /// each of which ends a piece of the text for the toolkit's reader.
    size_t Breaks(size_t from, size_t to, bool references) const
    {
        size_t breaks = 0;
        for (size_t at = from; at < to; ++at) {
            const Char c = m_text[at];
            if ((references && c == '&') || c == '\n' || (c == '\r' && (at + 1 == to || m_text[at + 1] != '\n'))) {
                ++breaks;
            }
        }
        return breaks;
    }

    size_t Find(Char c, size_t from) const
    {
        if (from >= m_length) {
            return None;
        }
        const Char* found = std::char_traits<Char>::find(m_text + from, m_length - from, c);
        return found == nullptr ? None : static_cast<size_t>(found - m_text);
    }

    size_t Find(const char* ascii, size_t from) const
    {
        const size_t length = std::char_traits<char>::length(ascii);
        for (size_t at = Find(static_cast<Char>(ascii[0]), from); at != None;
             at = Find(static_cast<Char>(ascii[0]), at + 1)) {
            if (StartsWith(at, ascii)) {
                return at;
            }
            if (at + length > m_length) {
                return None;
            }
        }
        return None;
    }

    static size_t After(size_t found, size_t length) { return found == None ? None : found + length; }

    bool StartsWith(size_t at, const char* ascii) const
    {
        for (size_t index = 0; ascii[index] != 0; ++index) {
            if (at + index >= m_length || Code(m_text[at + index]) != static_cast<unsigned char>(ascii[index])) {
                return false;
            }
        }
        return true;
    }

    size_t NameLength(size_t start) const
    {
        size_t end = start;
        while (end < m_length && !IsSpace(m_text[end]) && m_text[end] != '>' && m_text[end] != '/' &&
               m_text[end] != '<') {
            ++end;
        }
        return end - start;
    }

    /// The position of the ">" that ends a start tag whose attributes begin
    /// at `from`; quoted values may hold one.
    size_t TagEnd(size_t from) const
    {
        for (size_t at = from; at < m_length; ++at) {
            const Char c = m_text[at];
            if (c == '>') {
                return at;
            }
            if (c == '"' || c == '\'') {
                at = Find(c, at + 1);
                if (at == None) {
                    return None;
                }
            }
        }
        return None;
    }

    /// Past a declaration ("<!DOCTYPE ..."), whose internal subset may hold
    /// quoted texts and brackets. Each quoted text that holds elements (an
    /// entity's value) may add its depth wherever the entity is used, and
    /// entities may use each other: their depths together are allowed for.
    size_t SkipDeclaration(size_t from)
    {
        int brackets = 0;
        for (size_t at = from; at < m_length; ++at) {
            const Char c = m_text[at];
            if (c == '"' || c == '\'') {
                const size_t end = Find(c, at + 1);
                if (end == None) {
                    return None;
                }
                if (brackets > 0) {
                    m_allowance += DepthWithin(at + 1, end);
                }
                at = end;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return at + 1;
            } else if (brackets > 0 && StartsWith(at, "<!--")) {
                const size_t end = Find("-->", at + 4);
                if (end == None) {
                    return None;
                }
                at = end + 2;
            }
        }
        return None;
    }

    /// The deepest the elements of the stretch nest, counting start tags
    /// against end tags.
    size_t DepthWithin(size_t from, size_t to) const
    {
        size_t depth = 0;
        size_t deepest = 0;
        for (size_t at = Find('<', from); at != None && at < to; at = Find('<', at + 1)) {
            if (at + 1 < to && m_text[at + 1] == '/') {
                depth -= depth > 0 ? 1 : 0;
            } else if (at + 1 < to && StartsName(m_text[at + 1])) {
                const size_t end = Find('>', at + 1);
                if (end == None || end >= to || m_text[end - 1] != '/') {
                    deepest = std::max(deepest, ++depth);
                }
            }
        }
        return deepest;
    }

    bool SameName(size_t a, size_t aLength, size_t b, size_t bLength) const
    {
        if (aLength != bLength) {
            return false;
        }
        for (size_t index = 0; index < aLength; ++index) {
            uint32_t x = Code(m_text[a + index]);
            uint32_t y = Code(m_text[b + index]);
            if (m_html) {
                x = AsciiLower(x);
                y = AsciiLower(y);
            }
            if (x != y) {
                return false;
            }
        }
        return true;
    }

    uint32_t NameHash(size_t start, size_t length) const
    {
        uint32_t hash = 2166136261u;
        for (size_t index = 0; index < length; ++index) {
            const uint32_t code = Code(m_text[start + index]);
            hash = (hash ^ (m_html ? AsciiLower(code) : code)) * 16777619u;
        }
        return hash;
    }

    void Push(size_t name, size_t nameLength)
    {
        const uint32_t hash = NameHash(name, nameLength);
        m_open.push_back({name, nameLength, hash});
        ++m_bucketCounts[hash % HashBuckets];
    }

    /// Closes the open elements from the index on.
    void CloseFrom(size_t index)
    {
        for (size_t at = index; at < m_open.size(); ++at) {
            --m_bucketCounts[m_open[at].hash % HashBuckets];
        }
        m_open.resize(index);
    }

    bool IsName(size_t start, size_t length, const char* ascii) const
    {
        size_t index = 0;
        for (; index < length; ++index) {
            if (ascii[index] == 0 ||
                AsciiLower(Code(m_text[start + index])) != static_cast<unsigned char>(ascii[index])) {
                return false;
            }
        }
        return ascii[index] == 0;
    }

    template <typename Names>
    bool IsOneOf(size_t start, size_t length, const Names& names) const
    {
        return std::any_of(std::begin(names), std::end(names),
                           [&](const char* name) { return IsName(start, length, name); });
    }

    /// Where the end tag of the raw-text element named at `name` starts, from `from` on.
    size_t FindEndTagOf(size_t name, size_t nameLength, size_t from) const
    {
        for (size_t at = Find("</", from); at != None; at = Find("</", at + 2)) {
            if (SameName(at + 2, NameLength(at + 2), name, nameLength)) {
                return at;
            }
        }
        return None;
    }

    /// Opens the element; true when that takes the nesting past the bound.
    bool Open(size_t name, size_t nameLength)
    {
        if (m_html) {
            if (IsOneOf(name, nameLength, VoidElements)) {
                return false;
            }
            for (const ImpliedEnd& implied : ImpliedEnds) {
                if (IsName(name, nameLength, implied.name)) {
                    CloseImplied(name, nameLength, implied.boundaries);
                    break;
                }
            }
        }
        Push(name, nameLength);
        return m_open.size() + m_allowance > m_maxDepth;
    }

    void CloseImplied(size_t name, size_t nameLength, const std::vector<const char*>& boundaries)
    {
        for (size_t index = m_open.size(); index > 0; --index) {
            const OpenElement& element = m_open[index - 1];
            if (SameName(element.start, element.length, name, nameLength)) {
                CloseFrom(index - 1);
                return;
            }
            if (IsOneOf(element.start, element.length, boundaries)) {
                return;
            }
        }
    }

    /// Closes the open element of the name and those opened after it; an
    /// end tag that closes nothing open is passed over, as the parsers do.
    void Close(size_t name, size_t nameLength)
    {
        const uint32_t hash = NameHash(name, nameLength);
        if (m_bucketCounts[hash % HashBuckets] == 0) {
            return;
        }
        for (size_t index = m_open.size(); index > 0; --index) {
            const OpenElement& element = m_open[index - 1];
            if (element.hash == hash && SameName(element.start, element.length, name, nameLength)) {
                CloseFrom(index - 1);
                return;
            }
        }
    }

    Breach BreachAt(Breach::Kind kind, size_t at) const
    {
        Breach breach;
        breach.kind = kind;
        breach.limit = kind == Breach::Kind::TooDeep ? m_maxDepth
            : kind == Breach::Kind::TextTooLong      ? m_maxTextLength
                                                     : m_maxTextCost;
        breach.line = LineOf(at);
        return breach;
    }

    size_t LineOf(size_t at) const
    {
        return 1 + static_cast<size_t>(std::count(m_text, m_text + std::min(at, m_length), Char('\n')));
    }

    const Char* m_text;
    size_t m_length;
    bool m_html;
    size_t m_maxDepth;
    size_t m_maxTextLength;
    size_t m_maxTextCost;
    size_t m_allowance = 0;
    std::vector<OpenElement> m_open;
    std::array<size_t, HashBuckets> m_bucketCounts{};
};

} // namespace

wxString MarkupBounds::Breach::Describe() const
{
    switch (kind) {
    case Kind::TooDeep:
        return wxString::Format("line %zu: the elements are nested more than %zu levels deep", line, limit);
    case Kind::TextTooLong:
        return wxString::Format("line %zu: a text between two tags is longer than %zu characters", line, limit);
    case Kind::TextTooBroken:
        return wxString::Format("line %zu: a text between two tags of %zu characters holds %zu references and line "
                                "breaks, more than can be read in reasonable time",
                                line, length, breaks);
    case Kind::None:
        break;
    }
    return wxString();
}

MarkupBounds::Breach MarkupBounds::Check(const wxString& text, Dialect dialect, size_t maxDepth, size_t maxTextLength,
                                         size_t maxTextCost)
{
    const wchar_t* characters = text.wc_str();
    return Scan<wchar_t>(characters, text.length(), dialect, maxDepth, maxTextLength, maxTextCost).Run();
}

MarkupBounds::Breach MarkupBounds::CheckUtf8(const std::string& text, Dialect dialect, size_t maxDepth,
                                             size_t maxTextLength, size_t maxTextCost)
{
    return Scan<char>(text.data(), text.size(), dialect, maxDepth, maxTextLength, maxTextCost).Run();
}
