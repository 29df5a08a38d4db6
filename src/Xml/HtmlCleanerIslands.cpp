// Markup that Tidy would drop or rewrite, set aside before Tidy reads the
// chapter and put back as it was written afterwards. Tidy knows HTML, SVG
// and MathML: an element of any other namespace (EPUB's epub:switch with its
// cases, a chemistry vocabulary) is unknown to it and dropped with its
// attributes, and a style element inside inline SVG is moved into the head
// with its CDATA section written twice, which no XML parser reads. A foreign
// element whose own markup is no XML (HTML inside an epub:default written
// as HTML) is set aside by its tags alone, so that Tidy mends what it holds.
//
// Both directions are rules over MarkupReader's tokens: the chapter is read
// once, each start tag paired with its end tag on the way, so that text with
// any number of tags left open is read in time linear in its length. A
// prefix means what the nearest declaration around its tag binds it to
// (NamespaceScopes, as the prefix fix before Tidy reads it): one prefix may
// name MathML on the root and a vocabulary of its own on one element inside.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerKeptElements.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Xml/DomUtil.h"
#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"
#include "Xml/NamespaceScopes.h"

namespace HtmlCleaner {

namespace {

using Kind = MarkupReader::Kind;
using Token = MarkupReader::Token;

const size_t None = static_cast<size_t>(-1);

const char* const KnownNamespaces[] = {
    "http://www.w3.org/1999/xhtml",
    "http://www.w3.org/2000/svg",
    "http://www.w3.org/1998/Math/MathML",
};

bool IsKnownNamespace(std::string_view uri)
{
    for (const char* known : KnownNamespaces) {
        if (uri == known) {
            return true;
        }
    }
    return false;
}

using Literals::IsBlank;
using Literals::IsNameChar;
using Literals::Lowered;

std::string LocalLowered(std::string_view name)
{
    return Lowered(std::string(MarkupReader::LocalNameOf(name)));
}

bool IsStartTag(const Token& token)
{
    return token.kind == Kind::StartTag || token.kind == Kind::EmptyElementTag;
}

bool IsBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

/// A text read into its tokens, each start tag with the end tag that closes
/// it: the first end tag of the same name, as written, that no start tag of
/// that name between them takes first.
class ReadText
{
public:
    explicit ReadText(std::string_view text) : m_reader(text)
    {
        std::unordered_map<std::string_view, std::vector<size_t>> open;
        Token token;
        while (m_reader.Next(token)) {
            const size_t index = m_tokens.size();
            m_endTagOf.push_back(None);
            if (token.kind == Kind::StartTag) {
                open[m_reader.Name(token)].push_back(index);
            } else if (token.kind == Kind::EndTag) {
                const auto found = open.find(m_reader.Name(token));
                if (found != open.end() && !found->second.empty()) {
                    m_endTagOf[found->second.back()] = index;
                    found->second.pop_back();
                }
            }
            m_tokens.push_back(token);
        }
    }

    const MarkupReader& Reader() const { return m_reader; }
    const std::vector<Token>& Tokens() const { return m_tokens; }
    /// The index of the end tag that closes the start tag at `index`; None when none does.
    size_t EndTagOf(size_t index) const { return m_endTagOf[index]; }

    /// The index of the end tag after the raw text of the script or style
    /// whose start tag is at `index`; None when its text never ends.
    size_t RawTextEnd(size_t index) const
    {
        size_t next = index + 1;
        if (next < m_tokens.size() && m_tokens[next].kind == Kind::RawText) {
            if (!m_tokens[next].closed) {
                return None;
            }
            ++next;
        }
        return next < m_tokens.size() && m_tokens[next].kind == Kind::EndTag ? next : None;
    }

private:
    MarkupReader m_reader;
    std::vector<Token> m_tokens;
    std::vector<size_t> m_endTagOf;
};

/// What the text says of namespaces, read from its start tags, enough to
/// tell that it holds nothing to set aside: whether some prefix is bound,
/// somewhere, to a namespace the cleaner does not know, and whether some
/// xmlns names one. Which element such a binding reaches is the scanner's
/// to tell, by scope.
struct Namespaces
{
    bool foreignBinding = false;
    bool unknownDefault = false;
    bool svg = false; ///< some start tag opens an svg element, in any case and with any prefix

    explicit Namespaces(std::string_view text)
    {
        MarkupReader reader(text);
        Token token;
        while (reader.Next(token)) {
            if (!IsStartTag(token)) {
                continue;
            }
            svg = svg || MarkupReader::SameName(reader.LocalName(token), "svg");
            for (const MarkupReader::Attribute& attribute : token.attributes) {
                if (reader.AttributeName(attribute) == "xmlns") {
                    if (attribute.quote != 0) {
                        const std::string value = reader.Value(attribute);
                        unknownDefault = unknownDefault || (!value.empty() && !IsKnownNamespace(value));
                    }
                } else if (!NamespaceScopes::DeclaredPrefix(reader, attribute).empty()) {
                    const std::string value = reader.Value(attribute);
                    foreignBinding = foreignBinding || (!value.empty() && !IsKnownNamespace(value));
                }
            }
        }
    }
};

/// True when "svg" stands in the text in some case.
bool SpellsSvg(const std::string& text)
{
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        if ((text[at] | 0x20) == 's' && (text[at + 1] | 0x20) == 'v' && (text[at + 2] | 0x20) == 'g') {
            return true;
        }
    }
    return false;
}

std::string Placeholder(const std::string& marker, size_t number)
{
    return "<!--" + marker + std::to_string(number) + "-->";
}

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

/// True when the text from `at` on opens a character or entity reference:
/// "&#" digits ";", "&#x" hex digits ";" or "&" a name ";".
bool OpensReference(std::string_view text, size_t at)
{
    size_t p = at + 1;
    if (p < text.size() && text[p] == '#') {
        ++p;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        p += hex ? 1 : 0;
        const char* const digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
        const size_t end = text.find_first_not_of(digits, p);
        return end != std::string_view::npos && end > p && text[end] == ';';
    }
    if (p >= text.size() || !IsNameStart(text[p])) {
        return false;
    }
    while (p < text.size() && IsNameChar(text[p]) && text[p] != ':') {
        ++p;
    }
    return p < text.size() && text[p] == ';';
}

/// An attribute value as XML writes it between double quotes.
std::string QuotedValue(std::string_view value)
{
    std::string quoted = "\"";
    for (size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '"') {
            quoted += "&quot;";
        } else if (c == '<') {
            quoted += "&lt;";
        } else if (c == '&' && !OpensReference(value, at)) {
            quoted += "&amp;";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

/// True when the attribute's name is an XML name as the cleaner reads one.
bool IsXmlAttributeName(std::string_view name)
{
    return !name.empty() && IsNameStart(name[0]) && std::all_of(name.begin(), name.end(), IsNameChar);
}

/// The start tag written as XML: every value in double quotes and escaped,
/// an attribute written twice or under no XML name once or not at all.
std::string StartTagAsXml(const MarkupReader& reader, const Token& tag)
{
    std::string written = "<" + std::string(reader.Name(tag));
    std::set<std::string_view> seen;
    for (const MarkupReader::Attribute& attribute : tag.attributes) {
        const std::string_view name = reader.AttributeName(attribute);
        if (!IsXmlAttributeName(name) || !seen.insert(name).second) {
            continue;
        }
        written += " ";
        written += name;
        written += "=" + QuotedValue(reader.WrittenValue(attribute));
    }
    return written + (tag.kind == Kind::EmptyElementTag ? "/>" : ">");
}

// Inside elements whose own markup is no XML, elements nest this deep at
// most before they are left to Tidy: each level is tested on its own.
const size_t MaxApartDepth = 16;

/// Sets aside the islands of a text: an element whose markup is XML on its
/// own as it was written, any other by its tags, scanning what it holds.
class IslandScanner
{
public:
    IslandScanner(const std::string& text, const std::string& marker, Utf8::Islands& islands, bool byTags)
        : m_text(text)
        , m_read(text)
        , m_marker(marker)
        , m_islands(islands)
        , m_byTags(byTags)
    {
    }

    /// The text with its islands set aside.
    std::string SetAside()
    {
        SetAsideIn(0, m_read.Tokens().size(), 0, 0);
        return m_edits.Apply(m_text);
    }

private:
    size_t Add(std::string piece)
    {
        m_islands.pieces.push_back(std::move(piece));
        m_islands.endTagOf.push_back(Utf8::Islands::None);
        return m_islands.pieces.size() - 1;
    }

    /// " xmlns:p=\"uri\"" for each prefix that the tags from `first` to
    /// `last` use, bound as it is at the first of them.
    std::string BindingsUsed(size_t first, size_t last) const
    {
        const MarkupReader& reader = m_read.Reader();
        std::set<std::string_view> prefixes;
        for (size_t index = first; index <= last; ++index) {
            const Token& token = m_read.Tokens()[index];
            if (!token.IsTag()) {
                continue;
            }
            prefixes.insert(reader.Prefix(token));
            for (const MarkupReader::Attribute& attribute : token.attributes) {
                prefixes.insert(MarkupReader::PrefixOf(reader.AttributeName(attribute)));
            }
        }
        std::string written;
        for (const std::string_view prefix : prefixes) {
            if (prefix.empty() || prefix == "xml" || prefix == "xmlns") {
                continue;
            }
            const std::string_view uri = m_scopes.UriOf(prefix);
            if (!uri.empty() && uri.find_first_of("\"<&") == std::string_view::npos) {
                written.append(" xmlns:").append(prefix).append("=\"").append(uri).append("\"");
            }
        }
        return written;
    }

    /// True when the markup of the tokens from `first` to `last` is
    /// well-formed XML where it stands, with the prefixes it uses bound as
    /// they are around it.
    bool IsXmlOnItsOwn(size_t first, size_t last) const
    {
        const std::vector<Token>& tokens = m_read.Tokens();
        const size_t from = tokens[first].range.start;
        const size_t to = tokens[last].range.End();
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD "
                               "XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"";
        document += KnownNamespaces[0];
        document += "\"" + BindingsUsed(first, last) + "><body>";
        document.append(m_text, from, to - from);
        document += "</body></html>";
        return DomUtil::IsWellFormedUtf8(document);
    }

    /// True when the element is of a namespace the cleaner does not know:
    /// its prefix bound to one where it stands, or its own xmlns naming one.
    /// A prefix bound nowhere around it (Word's "o:p") makes no such element:
    /// it is no XML, and Tidy's dropping it mends the chapter.
    bool IsForeign(const Token& tag) const
    {
        const MarkupReader& reader = m_read.Reader();
        const std::string_view prefix = reader.Prefix(tag);
        if (!prefix.empty()) {
            const std::string_view uri = m_scopes.UriOf(prefix);
            return !uri.empty() && !IsKnownNamespace(uri);
        }
        for (const MarkupReader::Attribute& attribute : tag.attributes) {
            if (reader.AttributeName(attribute) == "xmlns") {
                const std::string uri = reader.Value(attribute);
                return !uri.empty() && !IsKnownNamespace(uri);
            }
        }
        return false;
    }

    /// Sets aside the islands among the tokens from `from` up to `to`.
    void SetAsideIn(size_t from, size_t to, size_t svgDepth, size_t apartDepth);
    /// Reads the scopes of the tokens from `first` to `last` that are not scanned.
    void ReadThrough(size_t first, size_t last)
    {
        for (size_t index = first; index <= last; ++index) {
            m_scopes.Read(m_read.Reader(), m_read.Tokens()[index]);
        }
    }

    const std::string& m_text;
    const ReadText m_read;
    const std::string& m_marker;
    Utf8::Islands& m_islands;
    bool m_byTags; ///< a foreign element that is no XML is set aside by its tags, else left to Tidy whole
    /// The prefixes bound at the token read last: every token is read once, in order.
    NamespaceScopes m_scopes;
    MarkupEdits m_edits;
};

void IslandScanner::SetAsideIn(size_t from, size_t to, size_t svgDepth, size_t apartDepth)
{
    const MarkupReader& reader = m_read.Reader();
    const std::vector<Token>& tokens = m_read.Tokens();
    for (size_t index = from; index < to; ++index) {
        const Token& tag = tokens[index];
        m_scopes.Read(reader, tag);
        if (tag.kind == Kind::EndTag) {
            if (svgDepth > 0 && LocalLowered(reader.Name(tag)) == "svg") {
                --svgDepth;
            }
            continue;
        }
        // A tag that the text or a "<" cuts short is no element that could stand as written.
        if (!IsStartTag(tag) || !tag.closed) {
            continue;
        }
        const bool selfClosing = tag.kind == Kind::EmptyElementTag;
        const std::string local = LocalLowered(reader.Name(tag));
        const bool svgStyle = svgDepth > 0 && local == "style";
        const bool foreign = !svgStyle && apartDepth <= MaxApartDepth && IsForeign(tag);
        size_t end = None;
        if (svgStyle) {
            end = selfClosing ? index : m_read.RawTextEnd(index);
        } else if (foreign || KeptElements::IsKeptAsWritten(local)) {
            // A picture or object is kept as written only when its markup is XML
            // as it stands (checked below); otherwise Tidy mends it with the rest.
            end = selfClosing ? index : m_read.EndTagOf(index);
        }
        if (end != None && end < to) {
            const MarkupReader::Range whole{tag.range.start, tokens[end].range.End() - tag.range.start};
            if (IsXmlOnItsOwn(index, end)) {
                m_edits.Replace(whole, Placeholder(m_marker, Add(std::string(reader.Text(whole)))));
                ReadThrough(index + 1, end);
                index = end;
                continue;
            }
            if (foreign && !m_byTags) {
                // Tidy cleans it with all it holds, as it does markup it knows no better.
                ReadThrough(index + 1, end);
                index = end;
                continue;
            }
            if (foreign) {
                // Its own tags, written as XML, stay; Tidy cleans what it holds.
                const size_t start = Add(StartTagAsXml(reader, tag));
                m_edits.Replace(tag.range, Placeholder(m_marker, start));
                if (!selfClosing) {
                    SetAsideIn(index + 1, end, svgDepth, apartDepth + 1);
                    m_scopes.Read(reader, tokens[end]);
                    const size_t endTag = Add("</" + std::string(reader.Name(tag)) + ">");
                    m_islands.endTagOf[start] = endTag;
                    m_edits.Replace(tokens[end].range, Placeholder(m_marker, endTag));
                }
                index = end;
                continue;
            }
            // A style that is no XML as written is Tidy's to mend.
        }
        if (local == "svg" && !selfClosing) {
            ++svgDepth;
        }
    }
}

/// Puts the islands back into Tidy's output. A piece set aside whole goes
/// where its placeholder stands. The two tags of an element set aside by its
/// tags go around what they held: where Tidy closed an element between them
/// (a paragraph it ended at a stray end tag, or before a div it may not
/// hold), that element is ended before the start tag and opened again
/// inside, as HTML parsers split a misnested element, and one it opened
/// between them is ended before the end tag and opened again after it. An
/// element opened again only when something of it follows, and without its
/// id, which names the first part alone.
class IslandRestorer
{
public:
    IslandRestorer(const std::string& tidied, const std::string& marker, const Utf8::Islands& islands)
        : m_tidied(tidied), m_marker(marker), m_islands(islands), m_read(tidied)
    {
    }

    /// False unless each placeholder stands in the text once, as a comment of its own.
    bool Place();
    /// Tidy's output with every piece put back.
    std::string Restored();
    /// Tidy's output with each piece where its placeholder stands.
    std::string InPlace() const;
    /// True when Restored split an element of Tidy's around a pair of tags.
    bool Split() const { return m_split; }

private:
    enum class Role
    {
        Whole,    ///< a piece set aside whole, or a tag put back where it stands
        Start,    ///< the start tag of an element set aside by its tags
        End,      ///< its end tag
        Dropped,  ///< a tag of an element that no element of the body holds: what it held stays
    };

    struct Open
    {
        bool island = false;
        size_t element = None; ///< the start tag's token, for an element of Tidy's
        size_t startAt = 0;    ///< where its start tag begins in the output
        size_t startEnd = 0;   ///< and where it ends
        bool holdsSomething = false;
        bool isCopy = false;
    };

    struct Reopen
    {
        size_t element;
        bool asWritten; ///< its start tag was taken back: it is written with its id
    };

    /// The number of the placeholder that the comment is; None when it is none.
    size_t NumberOf(const Token& token) const;
    /// Reads Tidy's tree: where each element ends and where each piece stands.
    bool ReadTree();
    /// Whether each pair of tags can go around what it held.
    void SortRoles();

    void Write(const Token& token) { m_out.append(m_tidied, token.range.start, token.range.length); }
    void MarkHolding()
    {
        if (!m_open.empty()) {
            m_open.back().holdsSomething = true;
        }
    }
    /// Opens the elements waiting to be opened again, before something they hold.
    void OpenWaiting();
    /// Ends the element on top of the stack, to be opened again when more of it follows.
    void EndForNow(std::vector<Reopen>& ended);
    void WaitFor(std::vector<Reopen>& ended)
    {
        std::reverse(ended.begin(), ended.end());
        m_waiting.insert(m_waiting.begin(), ended.begin(), ended.end());
    }
    bool HasId(const Token& tag) const
    {
        return std::any_of(tag.attributes.begin(), tag.attributes.end(), [&](const MarkupReader::Attribute& a) {
            return MarkupReader::SameName(MarkupReader::LocalNameOf(m_read.Reader().AttributeName(a)), "id");
        });
    }
    std::string CopyOfStartTag(const Token& tag) const;

    const std::string& m_tidied;
    const std::string& m_marker;
    const Utf8::Islands& m_islands;
    const ReadText m_read;

    std::vector<size_t> m_placeAt;     ///< by number: the token of its placeholder
    std::vector<size_t> m_numberAt;    ///< by token: the number of the placeholder there, or None
    std::vector<bool> m_inBody;        ///< by number
    std::vector<size_t> m_startTagOf;  ///< by number of an end tag piece: its start tag's number
    std::vector<Role> m_roles;         ///< by number
    std::vector<size_t> m_elementEnd;  ///< by token of a start tag: the token of its end tag
    std::vector<size_t> m_closes;      ///< by token of an end tag: the start tag it ends
    bool m_split = false;

    std::string m_out;
    std::vector<Open> m_open;
    std::vector<Reopen> m_waiting;
};

size_t IslandRestorer::NumberOf(const Token& token) const
{
    if (token.kind != Kind::Comment || !token.closed) {
        return None;
    }
    const std::string_view content = m_read.Reader().Text(token.content);
    if (content.size() <= m_marker.size() || content.compare(0, m_marker.size(), m_marker) != 0) {
        return None;
    }
    size_t number = 0;
    for (size_t at = m_marker.size(); at < content.size(); ++at) {
        if (content[at] < '0' || content[at] > '9' || number > m_islands.pieces.size()) {
            return None;
        }
        number = number * 10 + static_cast<size_t>(content[at] - '0');
    }
    return number;
}

bool IslandRestorer::Place()
{
    const size_t count = m_islands.pieces.size();
    const std::vector<Token>& tokens = m_read.Tokens();
    m_placeAt.assign(count, None);
    m_numberAt.assign(tokens.size(), None);
    size_t placed = 0;
    for (size_t index = 0; index < tokens.size(); ++index) {
        const size_t number = NumberOf(tokens[index]);
        if (number == None) {
            continue;
        }
        if (number >= count || m_placeAt[number] != None) {
            return false;
        }
        m_placeAt[number] = index;
        m_numberAt[index] = number;
        ++placed;
    }
    if (placed != count) {
        return false;
    }
    // A placeholder that Tidy copied into a value or a script is no comment:
    // the piece would stand there twice.
    const std::string open = "<!--" + m_marker;
    size_t written = 0;
    for (size_t at = m_tidied.find(open); at != std::string::npos; at = m_tidied.find(open, at + 1)) {
        ++written;
    }
    return written == count;
}

bool IslandRestorer::ReadTree()
{
    const MarkupReader& reader = m_read.Reader();
    const std::vector<Token>& tokens = m_read.Tokens();
    m_elementEnd.assign(tokens.size(), None);
    m_closes.assign(tokens.size(), None);
    m_inBody.assign(m_islands.pieces.size(), false);
    std::vector<size_t> stack;
    size_t bodies = 0;
    for (size_t index = 0; index < tokens.size(); ++index) {
        const Token& token = tokens[index];
        if (m_numberAt[index] != None) {
            m_inBody[m_numberAt[index]] = bodies > 0;
            continue;
        }
        if (token.IsTag() && !token.closed) {
            return false;
        }
        if (token.kind == Kind::StartTag) {
            stack.push_back(index);
            bodies += MarkupReader::SameName(reader.LocalName(token), "body") ? 1 : 0;
        } else if (token.kind == Kind::EndTag) {
            if (stack.empty() || !MarkupReader::SameName(reader.Name(tokens[stack.back()]), reader.Name(token))) {
                return false;
            }
            m_elementEnd[stack.back()] = index;
            m_closes[index] = stack.back();
            bodies -= MarkupReader::SameName(reader.LocalName(token), "body") ? 1 : 0;
            stack.pop_back();
        }
    }
    return stack.empty();
}

void IslandRestorer::SortRoles()
{
    const size_t count = m_islands.pieces.size();
    m_roles.assign(count, Role::Whole);
    m_startTagOf.assign(count, None);
    for (size_t number = 0; number < count; ++number) {
        const size_t endTag = m_islands.endTagOf[number];
        if (endTag == Utf8::Islands::None) {
            continue;
        }
        m_startTagOf[endTag] = number;
        const bool held = m_inBody[number] && m_inBody[endTag] && m_placeAt[number] < m_placeAt[endTag];
        m_roles[number] = held ? Role::Start : Role::Dropped;
        m_roles[endTag] = held ? Role::End : Role::Dropped;
    }
    // The pairs must nest as they did in the chapter; one that Tidy's moves
    // made cross another goes, what it held kept.
    std::vector<size_t> starts;
    for (size_t index = 0; index < m_numberAt.size(); ++index) {
        const size_t number = m_numberAt[index];
        if (number == None) {
            continue;
        }
        if (m_roles[number] == Role::Start) {
            starts.push_back(number);
        } else if (m_roles[number] == Role::End) {
            const size_t start = m_startTagOf[number];
            while (!starts.empty() && starts.back() != start) {
                m_roles[starts.back()] = Role::Dropped;
                m_roles[m_islands.endTagOf[starts.back()]] = Role::Dropped;
                starts.pop_back();
            }
            if (!starts.empty()) {
                starts.pop_back();
            }
        }
    }
}

std::string IslandRestorer::InPlace() const
{
    MarkupEdits edits;
    for (size_t number = 0; number < m_islands.pieces.size(); ++number) {
        edits.Replace(m_read.Tokens()[m_placeAt[number]].range, m_islands.pieces[number]);
    }
    return edits.Apply(m_tidied);
}

std::string IslandRestorer::CopyOfStartTag(const Token& tag) const
{
    const MarkupReader& reader = m_read.Reader();
    std::string copy = "<" + std::string(reader.Name(tag));
    for (const MarkupReader::Attribute& attribute : tag.attributes) {
        const std::string_view name = reader.AttributeName(attribute);
        if (MarkupReader::SameName(MarkupReader::LocalNameOf(name), "id")) {
            continue;
        }
        copy += " ";
        copy += name;
        if (attribute.hasValue) {
            const char quote = attribute.quote == 0 ? '"' : attribute.quote;
            copy += "=";
            copy += quote;
            copy += reader.WrittenValue(attribute);
            copy += quote;
        }
    }
    return copy + ">";
}

void IslandRestorer::OpenWaiting()
{
    for (const Reopen& reopen : m_waiting) {
        const Token& tag = m_read.Tokens()[reopen.element];
        MarkHolding();
        Open open;
        open.element = reopen.element;
        open.startAt = m_out.size();
        if (reopen.asWritten) {
            Write(tag);
        } else {
            m_out += CopyOfStartTag(tag);
            open.isCopy = true;
        }
        open.startEnd = m_out.size();
        m_open.push_back(open);
    }
    m_waiting.clear();
}

void IslandRestorer::EndForNow(std::vector<Reopen>& ended)
{
    const Open open = m_open.back();
    m_open.pop_back();
    m_split = true;
    const Token& tag = m_read.Tokens()[open.element];
    if (!open.holdsSomething && (open.isCopy || !HasId(tag))) {
        // Nothing of it stands here yet: its start tag moves to where its content is.
        m_out.erase(open.startAt, open.startEnd - open.startAt);
        ended.push_back(Reopen{open.element, !open.isCopy});
        return;
    }
    m_out += "</" + std::string(m_read.Reader().Name(tag)) + ">";
    ended.push_back(Reopen{open.element, false});
}

std::string IslandRestorer::Restored()
{
    if (!ReadTree()) {
        // Not one tree: the pieces go where they stand, and the caller tells
        // whether that reads.
        return InPlace();
    }
    SortRoles();
    const std::vector<Token>& tokens = m_read.Tokens();
    m_out.reserve(m_tidied.size() + m_tidied.size() / 8);
    for (size_t index = 0; index < tokens.size(); ++index) {
        const Token& token = tokens[index];
        const size_t number = m_numberAt[index];
        if (number != None) {
            const std::string& piece = m_islands.pieces[number];
            switch (m_roles[number]) {
            case Role::Dropped:
                break;
            case Role::Whole:
                MarkHolding();
                m_out += piece;
                break;
            case Role::Start: {
                // The elements around it that end before its end tag are split here.
                const size_t endAt = m_placeAt[m_islands.endTagOf[number]];
                std::vector<Reopen> ended;
                while (!m_open.empty() && !m_open.back().island && m_elementEnd[m_open.back().element] < endAt) {
                    EndForNow(ended);
                }
                WaitFor(ended);
                MarkHolding();
                Open island;
                island.island = true;
                island.startAt = m_out.size();
                m_out += piece;
                island.startEnd = m_out.size();
                m_open.push_back(island);
                break;
            }
            case Role::End: {
                // The elements opened inside it end here, and go on after it.
                std::vector<Reopen> ended;
                while (!m_open.empty() && !m_open.back().island) {
                    EndForNow(ended);
                }
                WaitFor(ended);
                if (!m_open.empty()) {
                    m_open.pop_back();
                }
                m_out += piece;
                MarkHolding();
                break;
            }
            }
            continue;
        }
        switch (token.kind) {
        case Kind::StartTag: {
            OpenWaiting();
            MarkHolding();
            Open open;
            open.element = index;
            open.startAt = m_out.size();
            Write(token);
            open.startEnd = m_out.size();
            m_open.push_back(open);
            break;
        }
        case Kind::EndTag: {
            const size_t element = m_closes[index];
            if (!m_open.empty() && !m_open.back().island && m_open.back().element == element) {
                Write(token);
                m_open.pop_back();
                break;
            }
            const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                              [&](const Reopen& reopen) { return reopen.element == element; });
            if (waiting == m_waiting.end()) {
                return InPlace();
            }
            // Nothing more of it followed the split.
            m_waiting.erase(waiting, m_waiting.end());
            break;
        }
        case Kind::Text:
            if (!IsBlankText(m_read.Reader().Text(token.range))) {
                OpenWaiting();
                MarkHolding();
            }
            Write(token);
            break;
        case Kind::EmptyElementTag:
        case Kind::Cdata:
        case Kind::RawText:
            OpenWaiting();
            MarkHolding();
            Write(token);
            break;
        default:
            Write(token);
            break;
        }
    }
    return std::move(m_out);
}

} // namespace

namespace Utf8 {

bool Islands::HasElementsApart() const
{
    return std::any_of(endTagOf.begin(), endTagOf.end(), [](size_t endTag) { return endTag != None; });
}

bool SetIslandsAside(const std::string& text, const std::string& marker, std::string& aside, Islands& islands,
                     bool byTags)
{
    aside.clear();
    islands = Islands();
    // Without a namespace declared, an svg element or a kept element there is nothing to set aside.
    if (text.find("xmlns") == std::string::npos && !SpellsSvg(text) && !KeptElements::AnyIn(text)) {
        return false;
    }
    const Namespaces namespaces(text);
    if (!namespaces.foreignBinding && !namespaces.unknownDefault && !namespaces.svg && !KeptElements::AnyIn(text)) {
        return false;
    }
    IslandScanner scanner(text, marker, islands, byTags);
    std::string out = scanner.SetAside();
    if (islands.pieces.empty()) {
        return false;
    }
    aside = std::move(out);
    return true;
}

bool RestoreIslands(std::string& tidied, const std::string& marker, const Islands& islands, bool* split)
{
    IslandRestorer restorer(tidied, marker, islands);
    if (!restorer.Place()) {
        return false;
    }
    if (!islands.HasElementsApart()) {
        tidied = restorer.InPlace();
        return true;
    }
    tidied = restorer.Restored();
    if (split != nullptr) {
        *split = restorer.Split();
    }
    return true;
}

} // namespace Utf8

} // namespace HtmlCleaner
