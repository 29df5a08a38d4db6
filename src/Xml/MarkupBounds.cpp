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

// Searches whose failure is remembered: a text that opens many constructs
// it never closes is scanned to its end once, not once for each of them.
// (The reader keeps its own for the markup it reads.)
enum Search
{
    CommentEnd,
    SectionEnd,
    AspEnd,
    JsteEnd,
    GreaterThan,
    DoubleQuote,
    SingleQuote,
    StyleEnd,
    AnyEndTag,
    SearchCount,
};

using Token = MarkupReader::Token;
using TokenKind = MarkupReader::Kind;

/// The bounds as a rule over MarkupReader's tokens. The reader reads the
/// markup; where Tidy or the parsers read some of it otherwise (an "<!" or
/// "<?" ended at its first ">", a style sheet ended by any end tag, a
/// DOCTYPE's internal subset, a server block), the rule takes the reading
/// that nests deeper: it counts the start tags of the stretch between the
/// two readings, then reads on after the later one.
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
        , m_noEndTagFrom(NameOrder<Char>{text, true})
    {
        m_absentFrom.fill(None);
        m_nearestBoundary.fill(None);
    }

    Breach Run()
    {
        // Markup that never ends is text, and the reading goes on after its
        // "<", as the parsers read on past it.
        MarkupReader reader(std::string_view(m_text, m_length), MarkupReader::Unterminated::IsText);
        Token token;
        while (reader.Next(token)) {
            if (const Breach breach = Read(reader, token)) {
                return breach;
            }
        }
        Breach none;
        none.deepest = m_deepest;
        return none;
    }

private:
    /// One token; a breach when it breaks a bound.
    Breach Read(MarkupReader& reader, const Token& token)
    {
        const size_t open = token.range.start;
        const size_t end = token.range.End();
        switch (token.kind) {
        case TokenKind::Text:
            return ReadText(reader, open, end);
        case TokenKind::RawText:
        case TokenKind::Comment:
            return Breach();
        case TokenKind::Cdata: {
            if (m_maxTextLength != 0 && Length(token.content.start, token.content.End()) > m_maxTextLength) {
                return BreachAt(Breach::Kind::TextTooLong, open);
            }
            // A CDATA section holds no references; its line breaks still cut it into pieces.
            Breach breach = CheckText(token.content.start, token.content.End(), false);
            if (breach) {
                breach.line = LineOf(open);
            }
            return breach;
        }
        case TokenKind::Doctype:
        case TokenKind::Declaration:
            return ReadDeclaration(reader, open, end);
        case TokenKind::ProcessingInstruction: {
            // HTML ends most instructions at the first ">", a PHP one at its "?>".
            const size_t first = m_html ? After(Find(GreaterThan, '>', open + 2), 1) : end;
            return Later(reader, first, end);
        }
        case TokenKind::EndTag:
            Close(token.name.start, token.name.length);
            return Breach();
        case TokenKind::StartTag:
        case TokenKind::EmptyElementTag:
            return ReadStartTag(reader, token);
        }
        return Breach();
    }

    /// When the parsers may end the markup later than the reader did, at
    /// `later`: the start tags between are counted, the end tags are not,
    /// and the reading goes on from there.
    Breach Later(MarkupReader& reader, size_t next, size_t later)
    {
        if (next == None || later == None || later <= next) {
            return Breach();
        }
        if (CountStartTags(next, later)) {
            return BreachAt(Breach::Kind::TooDeep, next);
        }
        if (later > reader.Position()) {
            reader.SkipTo(later);
        }
        return Breach();
    }

    Breach ReadStartTag(MarkupReader& reader, const Token& token)
    {
        const size_t open = token.range.start;
        const size_t end = token.range.End();
        const bool selfClosing = token.closed && end >= 2 && m_text[end - 2] == '/';
        if (!selfClosing && Open(token.name.start, token.name.length)) {
            return BreachAt(Breach::Kind::TooDeep, open);
        }
        const bool rawText = IsName(LocalStart(token), LocalLength(token), "script") ||
            IsName(LocalStart(token), LocalLength(token), "style");
        if (selfClosing || !rawText) {
            return Breach();
        }
        if (!m_html) {
            // In XML a script's or style sheet's text is markup like any other.
            reader.SkipTo(end);
            return Breach();
        }
        if (IsName(LocalStart(token), LocalLength(token), "style")) {
            // Tidy ends a style at the first end tag of any name in some
            // places and at its own in others.
            const size_t own = FindEndTag(StyleEnd, token.name.start, token.name.length, end);
            if (own != None) {
                return Later(reader, FindEndTag(AnyEndTag, 0, 0, end), own);
            }
        }
        return Breach();
    }

    size_t LocalStart(const Token& token) const
    {
        return token.name.start + token.name.length - LocalLength(token);
    }

    size_t LocalLength(const Token& token) const
    {
        size_t length = 0;
        while (length < token.name.length && m_text[token.name.start + token.name.length - 1 - length] != ':') {
            ++length;
        }
        return length;
    }

    /// A DOCTYPE (the first only; XML spells it in capitals) with the two
    /// readings of its internal subset, or any other "<!", which ends at
    /// its first ">" while a conditional section may run to its "]>".
    Breach ReadDeclaration(MarkupReader& reader, size_t open, size_t end)
    {
        size_t next = None;
        size_t later = None;
        if (!m_seenDoctype && IsDoctype(open + 2)) {
            m_seenDoctype = true;
            Declaration(open + 2, next, later);
        } else {
            next = After(Find(GreaterThan, '>', open + 2), 1);
            if (next != None && StartsWith(open, "<![")) {
                later = After(Find(SectionEnd, "]>", open + 3), 2);
            }
        }
        if (next == None) {
            next = end;
        }
        if (next != end && (later == None || later <= next)) {
            reader.SkipTo(next);
            return Breach();
        }
        return Later(reader, next, later);
    }

    /// A text, in which the reader saw no markup: the parsers may still
    /// read markup of their own there (a server block, an HTML instruction
    /// that ends at its first ">", a DOCTYPE the reader could not end), or
    /// markup that never ends which they count in ways of their own (a
    /// CDATA section's text).
    Breach ReadText(MarkupReader& reader, size_t from, size_t to)
    {
        size_t textStart = from;
        for (size_t at = Find('<', from); at != None && at < to; at = Find('<', at + 1)) {
            size_t next = None;
            size_t later = None;
            if (StartsWith(at, "<![CDATA[")) {
                // Never ended: the rest of the text may be read as its text.
                if (m_maxTextLength != 0 && Length(at + 9, m_length) > m_maxTextLength) {
                    return BreachAt(Breach::Kind::TextTooLong, at);
                }
                if (Breach breach = CheckText(at + 9, m_length, false)) {
                    breach.line = LineOf(at);
                    return breach;
                }
            } else if (StartsWith(at, "<!") && !StartsWith(at, "<!--") && !m_seenDoctype && IsDoctype(at + 2)) {
                m_seenDoctype = true;
                Declaration(at + 2, next, later);
            } else if (m_html && StartsWith(at, "<?")) {
                next = After(Find(GreaterThan, '>', at + 2), 1);
            } else if (StartsWith(at, "<%")) {
                next = After(Find(AspEnd, "%>", at + 2), 2);
            } else if (StartsWith(at, "<#")) {
                next = After(Find(JsteEnd, "#>", at + 2), 2);
            }
            if (next == None) {
                continue;
            }
            if (const Breach breach = CheckText(textStart, at, true)) {
                return breach;
            }
            if (later != None && later > next) {
                if (CountStartTags(next, later)) {
                    return BreachAt(Breach::Kind::TooDeep, next);
                }
                next = later;
            }
            if (next > to) {
                reader.SkipTo(next);
                return Breach();
            }
            textStart = next;
            at = next - 1;
        }
        return CheckText(textStart, to, true);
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

    /// Find, remembering where the search found nothing up to the end.
    template <typename What>
    size_t Find(Search search, What what, size_t from)
    {
        if (from >= m_absentFrom[search]) {
            return None;
        }
        const size_t found = Find(what, from);
        if (found == None) {
            m_absentFrom[search] = from;
        }
        return found;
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

    bool IsDoctype(size_t from) const
    {
        const char* const word = "doctype";
        for (size_t index = 0; word[index] != 0; ++index) {
            if (from + index >= m_length) {
                return false;
            }
            const uint32_t code = Code(m_text[from + index]);
            // XML spells it in capitals only; HTML in any case.
            if ((m_html ? AsciiLower(code) : code) != static_cast<unsigned char>(m_html ? word[index] : word[index] - 32)) {
                return false;
            }
        }
        return true;
    }

    /// The ends of the document type declaration whose keyword starts at
    /// `from`. An XML parser reads its internal subset with quoted texts and
    /// nested brackets; Tidy ends the subset at its first "]". The earlier
    /// end goes to `next`, the later to `later`.
    void Declaration(size_t from, size_t& next, size_t& later)
    {
        const size_t asXml = SkipDeclaration(from);
        const size_t asTidy = DeclarationEndAsTidy(from);
        next = std::min(asXml, asTidy);
        later = asXml == None || asTidy == None ? None : std::max(asXml, asTidy);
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
                const size_t end = c == '"' ? Find(DoubleQuote, c, at + 1) : Find(SingleQuote, c, at + 1);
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
                const size_t end = Find(CommentEnd, "-->", at + 4);
                if (end == None) {
                    return None;
                }
                at = end + 2;
            }
        }
        return None;
    }

    /// Past the declaration as Tidy reads it: quoted texts outside the
    /// internal subset, which runs to its first "]".
    size_t DeclarationEndAsTidy(size_t from)
    {
        for (size_t at = from; at < m_length; ++at) {
            const Char c = m_text[at];
            if (c == '"' || c == '\'') {
                at = c == '"' ? Find(DoubleQuote, c, at + 1) : Find(SingleQuote, c, at + 1);
            } else if (c == '[') {
                at = Find(']', at + 1);
            } else if (c == '>') {
                return at + 1;
            }
            if (at == None) {
                return None;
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
        // The next ">" of the stretch, found once for all the "<" before it.
        size_t greaterThan = from;
        for (size_t at = Find('<', from); at != None && at < to; at = Find('<', at + 1)) {
            if (at + 1 < to && m_text[at + 1] == '/') {
                depth -= depth > 0 ? 1 : 0;
            } else if (at + 1 < to && StartsName(m_text[at + 1])) {
                if (greaterThan <= at) {
                    greaterThan = std::min(Find('>', at + 1), to);
                }
                if (greaterThan >= to || m_text[greaterThan - 1] != '/') {
                    deepest = std::max(deepest, ++depth);
                }
            }
        }
        return deepest;
    }

    /// Counts every start tag of the stretch as opening an element, closing
    /// none: the parsers may read it as markup or as text. True when that
    /// takes the nesting past the bound.
    bool CountStartTags(size_t from, size_t to)
    {
        for (size_t at = Find('<', from); at != None && at + 1 < to; at = Find('<', at + 1)) {
            if (StartsName(m_text[at + 1])) {
                const size_t nameLength = std::min(NameLength(at + 1), to - (at + 1));
                NameInfo& info = Info(at + 1, nameLength);
                if (!info.isVoid && Push(info)) {
                    return true;
                }
            }
        }
        return false;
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

    /// Where the first end tag from `from` on starts: of the name when
    /// nameLength is not 0, of any name otherwise.
    size_t FindEndTag(Search search, size_t name, size_t nameLength, size_t from)
    {
        // Where none of the name lies after is remembered by the name: a text
        // of many style sheets never ended is searched to its end once a name.
        size_t* absentFrom = nullptr;
        if (nameLength != 0) {
            absentFrom = &m_noEndTagFrom.emplace(NameAt{name, nameLength}, None).first->second;
            if (from >= *absentFrom) {
                return None;
            }
        }
        for (size_t at = Find(search, "</", from); at != None; at = Find(search, "</", at + 2)) {
            if (nameLength == 0 ? at + 2 < m_length && StartsName(m_text[at + 2])
                                : SameName(at + 2, NameLength(at + 2), name, nameLength)) {
                return at;
            }
        }
        if (absentFrom != nullptr) {
            *absentFrom = std::min(*absentFrom, from);
        }
        return None;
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
    bool m_seenDoctype = false;
    std::vector<OpenElement> m_open;
    std::map<NameAt, NameInfo, NameOrder<Char>> m_names;
    std::map<NameAt, size_t, NameOrder<Char>> m_noEndTagFrom;
    std::array<NameInfo*, RecentNames> m_recent{};
    std::array<size_t, BoundaryCount> m_nearestBoundary{};
    std::array<size_t, SearchCount> m_absentFrom{};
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
