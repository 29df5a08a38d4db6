#include "Xml/MarkupBounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

#include "Util/CharConversion.h"
#include "Xml/MarkupReader.h"

namespace {

using Dialect = MarkupBounds::Dialect;
using Breach = MarkupBounds::Breach;

const size_t None = static_cast<size_t>(-1);

// HTML elements that never hold anything: their start tags open nothing.
const char* const VoidElements[] = {"area",  "base",  "basefont", "bgsound", "br",     "col",    "command",
                                    "embed", "frame", "hr",       "image",   "img",    "input",  "isindex",
                                    "keygen", "link", "meta",     "param",   "source", "track",  "wbr"};

// HTML elements that stop an implied end tag from reaching past them.
enum Boundary : uint8_t
{
    Div,
    Table,
    Td,
    Th,
    Caption,
    Li,
    Dd,
    Dt,
    Blockquote,
    Button,
    Object,
    Body,
    Ul,
    Ol,
    Menu,
    Dir,
    Dl,
    Select,
    Datalist,
    Optgroup,
    Tr,
    Ruby,
    BoundaryCount,
};

const char* const BoundaryNames[BoundaryCount] = {
    "div", "table", "td",   "th",  "caption", "li", "dd",     "dt",       "blockquote", "button", "object",
    "body", "ul",   "ol",   "menu", "dir",    "dl", "select", "datalist", "optgroup",   "tr",     "ruby"};

// HTML elements whose end tag may be left out: a start tag of the name
// closes the open one, unless one of the boundary elements stands between
// them (a list item inside a nested list stays open).
struct ImpliedEnd
{
    const char* name;
    std::vector<Boundary> boundaries;
};

const ImpliedEnd ImpliedEnds[] = {
    {"p", {Div, Table, Td, Th, Caption, Li, Dd, Dt, Blockquote, Button, Object, Body}},
    {"li", {Ul, Ol, Menu, Dir}},
    {"dt", {Dl}},
    {"dd", {Dl}},
    {"option", {Select, Datalist, Optgroup}},
    {"optgroup", {Select}},
    {"tr", {Table}},
    {"td", {Table, Tr}},
    {"th", {Table, Tr}},
    {"thead", {Table}},
    {"tbody", {Table}},
    {"tfoot", {Table}},
    {"colgroup", {Table}},
    {"rb", {Ruby}},
    {"rt", {Ruby}},
    {"rp", {Ruby}},
};

template <typename Char>
uint32_t Code(Char c)
{
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

uint32_t AsciiLower(uint32_t code)
{
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

/// Where a name stands in the text.
struct NameAt
{
    size_t start;
    size_t length;
};

/// Orders names as the dialect compares them (HTML ignores ASCII case).
template <typename Char>
struct NameOrder
{
    const Char* text;
    bool html;

    bool operator()(const NameAt& a, const NameAt& b) const
    {
        const size_t common = std::min(a.length, b.length);
        for (size_t index = 0; index < common; ++index) {
            uint32_t x = Code(text[a.start + index]);
            uint32_t y = Code(text[b.start + index]);
            if (html) {
                x = AsciiLower(x);
                y = AsciiLower(y);
            }
            if (x != y) {
                return x < y;
            }
        }
        return a.length < b.length;
    }
};

/// What the scan knows of an element name, learnt at its first use.
struct NameInfo
{
    NameAt name;
    size_t nearest; ///< the index of the nearest open element of the name, or None
    int boundary;   ///< a Boundary, or -1
    int implied;    ///< an index into ImpliedEnds, or -1
    bool isVoid;
};

/// One open element. Each name (and each boundary) keeps the index of its
/// nearest open element; an element keeps the one it hid, restored when it
/// closes. So an end tag, or a start tag that ends an element, finds the
/// element it closes at once, however deep the stack is.
struct OpenElement
{
    NameInfo* info;
    size_t previousOfName;
    size_t previousOfBoundary;
};

// The names last met, by a few bits of their hash, in front of the ordered
// map of all names: a book uses a few dozen, met again and again.
const size_t RecentNames = 256;

using Token = MarkupReader::Token;
using TokenKind = MarkupReader::Kind;

/// How the bounds read markup: as the parsers and Tidy may. Markup that never
/// ends is text, and the reading goes on after its "<", as they read on past
/// it; where they read some markup in two ways (an "<!" or "<?" ended at its
/// first ">" or later, a DOCTYPE's internal subset, a style sheet ended by
/// any end tag), the reader gives both, and the bounds take the reading that
/// nests deeper.
MarkupReader::Options ReaderOptions(Dialect dialect)
{
    const bool html = dialect == Dialect::Html;
    MarkupReader::Options options;
    options.unterminated = MarkupReader::Unterminated::IsText;
    // In XML a script's or style sheet's text is markup like any other, and
    // the DOCTYPE is spelt in capitals.
    options.rawText = html;
    options.doctypeInAnyCase = html;
    options.instructionEitherWay = html;
    options.styleEitherWay = html;
    options.sectionEitherWay = true;
    options.doctypeEitherWay = true;
    options.serverBlocks = true;
    options.unendedOpenings = true;
    return options;
}

/// The bounds as a rule over MarkupReader's tokens.
template <typename Char>
class Scan
{
public:
    Scan(const Char* text, size_t length, Dialect dialect, size_t maxDepth, size_t maxTextLength, size_t maxTextCost,
         bool countCharacters)
        : m_text(text)
        , m_length(length)
        , m_html(dialect == Dialect::Html)
        , m_countCharacters(countCharacters)
        , m_maxDepth(maxDepth)
        , m_maxTextLength(maxTextLength)
        , m_maxTextCost(maxTextCost)
        , m_names(NameOrder<Char>{text, dialect == Dialect::Html})
    {
        m_nearestBoundary.fill(None);
    }

    Breach Run()
    {
        MarkupReader reader(std::string_view(m_text, m_length), ReaderOptions(m_html ? Dialect::Html : Dialect::Xml));
        Token token;
        // A text runs on over what the parsers may read as text too (the
        // opening of a CDATA section never ended).
        bool inText = false;
        size_t textStart = 0;
        size_t textEnd = 0;
        while (reader.Next(token)) {
            const bool unended = (token.kind == TokenKind::Cdata || token.kind == TokenKind::Doctype) && !token.closed;
            if (token.kind == TokenKind::Text || unended) {
                textStart = inText ? textStart : token.range.start;
                textEnd = token.range.End();
                inText = true;
                if (token.kind == TokenKind::Doctype) {
                    AllowForEntities(reader, token);
                } else if (unended) {
                    if (const Breach breach = ReadUnendedCdata(token)) {
                        return breach;
                    }
                }
                continue;
            }
            if (inText) {
                inText = false;
                if (const Breach breach = CheckText(textStart, textEnd, true)) {
                    return breach;
                }
            }
            if (const Breach breach = Read(reader, token)) {
                return breach;
            }
        }
        if (inText) {
            if (const Breach breach = CheckText(textStart, textEnd, true)) {
                return breach;
            }
        }
        Breach none;
        none.deepest = m_deepest;
        return none;
    }

private:
    /// One token of markup; a breach when it breaks a bound.
    Breach Read(const MarkupReader& reader, const Token& token)
    {
        const bool afterSelfClosing = m_afterSelfClosing;
        m_afterSelfClosing = false;
        const size_t open = token.range.start;
        switch (token.kind) {
        case TokenKind::Text:
        case TokenKind::Comment:
        case TokenKind::ServerBlock:
        case TokenKind::Declaration:
        case TokenKind::ProcessingInstruction:
            break;
        case TokenKind::RawText:
            if (afterSelfClosing) {
                // A start tag that looks self-closed opens nothing; its
                // text is not weighed either way.
                return Breach();
            }
            break;
        case TokenKind::Cdata:
            return CheckCdata(token);
        case TokenKind::Doctype:
            AllowForEntities(reader, token);
            break;
        case TokenKind::EndTag:
            Close(token.name.start, token.name.length);
            break;
        case TokenKind::StartTag:
        case TokenKind::EmptyElementTag: {
            const size_t end = token.range.End();
            const bool selfClosing = token.closed && end >= 2 && m_text[end - 2] == '/';
            m_afterSelfClosing = selfClosing;
            if (!selfClosing && Open(token.name.start, token.name.length)) {
                return BreachAt(Breach::Kind::TooDeep, open);
            }
            break;
        }
        }
        // Where the parsers may end the markup earlier, the start tags of
        // the stretch between the two ends are counted, the end tags not.
        if (token.otherwise.length != 0 && CountStartTags(reader, token.otherwise)) {
            return BreachAt(Breach::Kind::TooDeep, token.otherwise.start);
        }
        return Breach();
    }

    /// Each quoted text of the DOCTYPE's internal subset that holds
    /// elements (an entity's value) may add its depth wherever the entity is
    /// used, and entities may use each other: their depths together are
    /// allowed for, even where the DOCTYPE never ends.
    void AllowForEntities(const MarkupReader& reader, const Token& token)
    {
        for (const MarkupReader::Attribute& quoted : token.attributes) {
            m_allowance += DepthWithin(reader, quoted.value);
        }
    }

    /// A CDATA section never ended: the rest of the text may be read as its
    /// text. Only the first counts: the text after it holds every later one.
    Breach ReadUnendedCdata(const Token& token)
    {
        if (m_readUnendedCdata) {
            return Breach();
        }
        m_readUnendedCdata = true;
        return CheckCdata(token);
    }

    /// A CDATA section's text against the bounds, a breach placed at its
    /// opening. It holds no references; its line breaks still cut it into
    /// pieces.
    Breach CheckCdata(const Token& token) const
    {
        const size_t open = token.range.start;
        if (m_maxTextLength != 0 && Length(token.content.start, token.content.End()) > m_maxTextLength) {
            return BreachAt(Breach::Kind::TextTooLong, open);
        }
        Breach breach = CheckText(token.content.start, token.content.End(), false);
        if (breach) {
            breach.line = LineOf(open);
        }
        return breach;
    }

    /// The text from `from` to `to` against the length and cost bounds.
    Breach CheckText(size_t from, size_t to, bool references) const
    {
        const size_t length = Length(from, to);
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

    /// The length of the stretch: its bytes, or the characters they hold
    /// for a text given as characters.
    size_t Length(size_t from, size_t to) const
    {
        if (!m_countCharacters) {
            return to - from;
        }
        size_t characters = 0;
        for (size_t at = from; at < to; ++at) {
            characters += (Code(m_text[at]) & 0xC0) != 0x80 ? 1 : 0;
        }
        return characters;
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

    /// The deepest the elements of the stretch nest, counting start tags
    /// against end tags.
    static size_t DepthWithin(const MarkupReader& reader, MarkupReader::Range stretch)
    {
        size_t depth = 0;
        size_t deepest = 0;
        MarkupReader::ForEachLooseTag(reader.Text(), stretch, [&](const MarkupReader::LooseTag& tag) {
            if (tag.endTag) {
                depth -= depth > 0 ? 1 : 0;
            } else if (!tag.emptyElement) {
                deepest = std::max(deepest, ++depth);
            }
            return true;
        });
        return deepest;
    }

    /// Counts every start tag of the stretch as opening an element, closing
    /// none: the parsers may read it as markup or as text. True when that
    /// takes the nesting past the bound.
    bool CountStartTags(const MarkupReader& reader, MarkupReader::Range stretch)
    {
        bool past = false;
        MarkupReader::ForEachLooseTag(reader.Text(), stretch, [&](const MarkupReader::LooseTag& tag) {
            if (tag.endTag) {
                return true;
            }
            NameInfo& info = Info(tag.name.start, tag.name.length);
            past = !info.isVoid && Push(info);
            return !past;
        });
        return past;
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

    /// What is known of the name, learnt now if it is new.
    NameInfo& Info(size_t name, size_t nameLength)
    {
        NameInfo*& recent = m_recent[NameHash(name, nameLength) % RecentNames];
        if (recent != nullptr && SameName(recent->name.start, recent->name.length, name, nameLength)) {
            return *recent;
        }
        const auto entry = m_names.try_emplace(NameAt{name, nameLength});
        NameInfo& info = entry.first->second;
        if (entry.second) {
            info = NameInfo{NameAt{name, nameLength}, None, -1, -1, false};
            if (m_html) {
                info.isVoid = IsOneOf(name, nameLength, VoidElements);
                for (int boundary = 0; boundary < BoundaryCount && info.boundary < 0; ++boundary) {
                    info.boundary = IsName(name, nameLength, BoundaryNames[boundary]) ? boundary : -1;
                }
                for (size_t implied = 0; implied < std::size(ImpliedEnds) && info.implied < 0; ++implied) {
                    info.implied = IsName(name, nameLength, ImpliedEnds[implied].name) ? static_cast<int>(implied) : -1;
                }
            }
        }
        recent = &info;
        return info;
    }

    /// Opens an element, with no end tag implied; true when that takes the
    /// nesting past the bound.
    bool Push(NameInfo& info)
    {
        const size_t index = m_open.size();
        OpenElement element{&info, info.nearest, None};
        info.nearest = index;
        if (info.boundary >= 0) {
            element.previousOfBoundary = m_nearestBoundary[info.boundary];
            m_nearestBoundary[info.boundary] = index;
        }
        m_open.push_back(element);
        m_deepest = std::max(m_deepest, m_open.size() + m_allowance);
        return m_open.size() + m_allowance > m_maxDepth;
    }

    /// Closes the open elements from the index on.
    void CloseFrom(size_t index)
    {
        for (size_t at = m_open.size(); at > index; --at) {
            const OpenElement& element = m_open[at - 1];
            element.info->nearest = element.previousOfName;
            if (element.info->boundary >= 0) {
                m_nearestBoundary[element.info->boundary] = element.previousOfBoundary;
            }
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

    /// Opens the element; true when that takes the nesting past the bound.
    bool Open(size_t name, size_t nameLength)
    {
        NameInfo& info = Info(name, nameLength);
        if (info.isVoid) {
            return false;
        }
        if (info.implied >= 0) {
            CloseImplied(info.nearest, ImpliedEnds[info.implied].boundaries);
        }
        return Push(info);
    }

    /// Closes the nearest open element of a name (at `same`) unless a boundary is open nearer.
    void CloseImplied(size_t same, const std::vector<Boundary>& boundaries)
    {
        if (same == None) {
            return;
        }
        for (const Boundary boundary : boundaries) {
            const size_t nearest = m_nearestBoundary[boundary];
            if (nearest != None && nearest > same) {
                return;
            }
        }
        CloseFrom(same);
    }

    /// In HTML closes the open element of the name and those opened after
    /// it; in XML only the element last opened, when it bears the name, as
    /// Tidy passes over any other end tag (and a parser of XML refuses it).
    /// An end tag that closes nothing open is passed over.
    void Close(size_t name, size_t nameLength)
    {
        const size_t nearest = Info(name, nameLength).nearest;
        if (nearest != None && (m_html || nearest + 1 == m_open.size())) {
            CloseFrom(nearest);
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
        breach.deepest = m_deepest;
        return breach;
    }

    size_t LineOf(size_t at) const
    {
        return 1 + static_cast<size_t>(std::count(m_text, m_text + std::min(at, m_length), Char('\n')));
    }

    const Char* m_text;
    size_t m_length;
    bool m_html;
    bool m_countCharacters;
    size_t m_maxDepth;
    size_t m_maxTextLength;
    size_t m_maxTextCost;
    size_t m_allowance = 0;
    size_t m_deepest = 0;
    bool m_afterSelfClosing = false;
    bool m_readUnendedCdata = false;
    std::vector<OpenElement> m_open;
    std::map<NameAt, NameInfo, NameOrder<Char>> m_names;
    std::array<NameInfo*, RecentNames> m_recent{};
    std::array<size_t, BoundaryCount> m_nearestBoundary{};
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
    // Read as UTF-8 like every text the reader reads; lengths still count characters.
    const std::string utf8 = Utf8ForReading(text);
    return Scan<char>(utf8.data(), utf8.size(), dialect, maxDepth, maxTextLength, maxTextCost, true).Run();
}

MarkupBounds::Breach MarkupBounds::CheckUtf8(const std::string& text, Dialect dialect, size_t maxDepth,
                                             size_t maxTextLength, size_t maxTextCost)
{
    return Scan<char>(text.data(), text.size(), dialect, maxDepth, maxTextLength, maxTextCost, false).Run();
}
