// Markup that Tidy would drop or rewrite, set aside before Tidy reads the
// chapter and put back as it was written afterwards. Tidy knows HTML, SVG
// and MathML: an element of any other namespace (EPUB's epub:switch with its
// cases, a chemistry vocabulary) is unknown to it and dropped with its
// attributes, and a style element inside inline SVG is moved into the head
// with its CDATA section written twice, which no XML parser reads. A foreign
// element whose own markup is no XML (HTML inside an epub:default written
// as HTML) is set aside by its tags alone, so that Tidy mends what it holds.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerKeptElements.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Xml/DomUtil.h"

namespace HtmlCleaner {

namespace {

const char* const KnownNamespaces[] = {
    "http://www.w3.org/1999/xhtml",
    "http://www.w3.org/2000/svg",
    "http://www.w3.org/1998/Math/MathML",
};

bool IsKnownNamespace(const std::string& uri)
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

std::string LocalLowered(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return Lowered(colon == std::string::npos ? name : name.substr(colon + 1));
}

/// One start tag: its name as written, its attributes and where it ends.
struct StartTag
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t end = std::string::npos; ///< after its ">"; npos when it never ends
    bool selfClosing = false;
};

/// Reads the start tag whose "<" stands at `lt`.
StartTag ReadStartTag(const std::string& text, size_t lt)
{
    StartTag tag;
    size_t at = lt + 1;
    while (at < text.size() && IsNameChar(text[at])) {
        tag.name += text[at++];
    }
    while (at < text.size()) {
        const char c = text[at];
        if (c == '>') {
            tag.end = at + 1;
            tag.selfClosing = text[at - 1] == '/';
            return tag;
        }
        if (c == '<') {
            return tag;
        }
        if (!IsNameChar(c)) {
            ++at;
            continue;
        }
        std::string attribute;
        while (at < text.size() && IsNameChar(text[at])) {
            attribute += text[at++];
        }
        size_t p = at;
        while (p < text.size() && IsBlank(text[p])) {
            ++p;
        }
        std::string value;
        if (p < text.size() && text[p] == '=') {
            ++p;
            while (p < text.size() && IsBlank(text[p])) {
                ++p;
            }
            if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
                const size_t close = text.find(text[p], p + 1);
                if (close == std::string::npos) {
                    return tag;
                }
                value = text.substr(p + 1, close - p - 1);
                p = close + 1;
            } else {
                while (p < text.size() && !IsBlank(text[p]) && text[p] != '>') {
                    value += text[p++];
                }
            }
            at = p;
        }
        tag.attributes.emplace_back(attribute, value);
    }
    return tag;
}

/// Reads the quoted value assigned from `from` on (blanks, "=", blanks, a
/// value in quotes) into `value`; false when no such value stands there.
bool ReadAssignedValue(const std::string& text, size_t from, std::string& value)
{
    size_t p = from;
    while (p < text.size() && IsBlank(text[p])) {
        ++p;
    }
    if (p >= text.size() || text[p] != '=') {
        return false;
    }
    ++p;
    while (p < text.size() && IsBlank(text[p])) {
        ++p;
    }
    if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) {
        return false;
    }
    const size_t close = text.find(text[p], p + 1);
    if (close == std::string::npos) {
        return false;
    }
    value = text.substr(p + 1, close - p - 1);
    return true;
}

/// Every binding "xmlns:prefix=..." of the text, prefix and namespace, in
/// the order they stand.
std::vector<std::pair<std::string, std::string>> PrefixBindings(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> bindings;
    const std::string declaration = "xmlns:";
    for (size_t at = text.find(declaration); at != std::string::npos; at = text.find(declaration, at + 1)) {
        if (at > 0 && IsNameChar(text[at - 1])) {
            continue;
        }
        size_t p = at + declaration.size();
        std::string prefix;
        while (p < text.size() && IsNameChar(text[p]) && text[p] != ':') {
            prefix += text[p++];
        }
        std::string uri;
        if (!prefix.empty() && ReadAssignedValue(text, p, uri)) {
            bindings.emplace_back(prefix, uri);
        }
    }
    return bindings;
}

/// The prefixes that the text binds to a namespace other than those the
/// cleaner knows, and to no known one. An unbound prefix (Word's "o:p") is
/// not among them: such an element is no XML, and Tidy's dropping it mends
/// the chapter.
std::set<std::string> ForeignPrefixes(const std::vector<std::pair<std::string, std::string>>& bindings)
{
    std::set<std::string> foreign;
    std::set<std::string> known;
    for (const auto& [prefix, uri] : bindings) {
        (IsKnownNamespace(uri) ? known : foreign).insert(prefix);
    }
    for (const std::string& prefix : known) {
        foreign.erase(prefix);
    }
    return foreign;
}

bool IsForeign(const StartTag& tag, const std::set<std::string>& foreignPrefixes)
{
    const size_t colon = tag.name.find(':');
    if (colon != std::string::npos) {
        return foreignPrefixes.count(tag.name.substr(0, colon)) != 0;
    }
    for (const auto& [name, value] : tag.attributes) {
        if (name == "xmlns") {
            return !value.empty() && !IsKnownNamespace(value);
        }
    }
    return false;
}

/// The position after the end tag that closes the element named `name`
/// (as written) whose start tag ends at `from`, and in `endTagStart` where
/// that end tag starts; elements of the same name inside it nest. npos when
/// it is never closed.
size_t ElementEnd(const std::string& text, const std::string& name, size_t from, size_t& endTagStart)
{
    size_t depth = 1;
    size_t at = from;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = Literals::After(text, at + 4, "-->");
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            at = Literals::After(text, at + 9, "]]>");
        } else if (text.compare(at, 2, "</") == 0) {
            const bool named = text.compare(at + 2, name.size(), name) == 0 &&
                (at + 2 + name.size() >= text.size() || !IsNameChar(text[at + 2 + name.size()]));
            const size_t close = text.find('>', at);
            if (close == std::string::npos) {
                return std::string::npos;
            }
            if (named && --depth == 0) {
                endTagStart = at;
                return close + 1;
            }
            at = close + 1;
        } else if (text.compare(at + 1, name.size(), name) == 0 &&
                   (at + 1 + name.size() >= text.size() || !IsNameChar(text[at + 1 + name.size()]))) {
            const StartTag inner = ReadStartTag(text, at);
            if (inner.end == std::string::npos) {
                return std::string::npos;
            }
            if (!inner.selfClosing) {
                ++depth;
            }
            at = inner.end;
        } else {
            ++at;
        }
    }
    return std::string::npos;
}

/// The position after the first end tag whose local name is `loweredName`
/// from `from` on, whatever its prefix; npos when there is none.
size_t RawTextEnd(const std::string& text, const std::string& loweredName, size_t from)
{
    for (size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() && IsNameChar(text[end])) {
            ++end;
        }
        if (LocalLowered(text.substr(at + 2, end - at - 2)) == loweredName) {
            const size_t close = text.find('>', end);
            return close == std::string::npos ? std::string::npos : close + 1;
        }
    }
    return std::string::npos;
}

/// True when some xmlns="..." in the text names a namespace the cleaner does not know.
bool DeclaresUnknownDefaultNamespace(const std::string& text)
{
    const std::string declaration = "xmlns";
    for (size_t at = text.find(declaration); at != std::string::npos; at = text.find(declaration, at + 1)) {
        std::string uri;
        if (!ReadAssignedValue(text, at + declaration.size(), uri)) {
            continue;
        }
        if (!uri.empty() && !IsKnownNamespace(uri)) {
            return true;
        }
    }
    return false;
}

/// True when "<svg" stands in the text in some case.
bool HoldsSvgStartTag(const std::string& text)
{
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (at + 3 < text.size() && (text[at + 1] | 0x20) == 's' && (text[at + 2] | 0x20) == 'v' &&
            (text[at + 3] | 0x20) == 'g') {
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
bool OpensReference(const std::string& text, size_t at)
{
    size_t p = at + 1;
    if (p < text.size() && text[p] == '#') {
        ++p;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        p += hex ? 1 : 0;
        const char* const digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
        const size_t end = text.find_first_not_of(digits, p);
        return end != std::string::npos && end > p && text[end] == ';';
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
std::string QuotedValue(const std::string& value)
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

/// The start tag written as XML: every value in double quotes and escaped,
/// an attribute written twice or under no XML name once or not at all.
std::string StartTagAsXml(const StartTag& tag, bool selfClosing)
{
    std::string written = "<" + tag.name;
    std::set<std::string> seen;
    for (const auto& [name, value] : tag.attributes) {
        if (!IsNameStart(name[0]) || !seen.insert(name).second) {
            continue;
        }
        written += " " + name + "=" + QuotedValue(value);
    }
    return written + (selfClosing ? "/>" : ">");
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
        : m_text(text), m_marker(marker), m_islands(islands), m_byTags(byTags)
    {
        const auto bindings = PrefixBindings(text);
        m_foreignPrefixes = ForeignPrefixes(bindings);
        std::set<std::string> declared;
        for (const auto& [prefix, uri] : bindings) {
            if (declared.insert(prefix).second && uri.find('"') == std::string::npos) {
                m_bindings += " xmlns:" + prefix + "=\"" + uri + "\"";
            }
        }
    }

    bool HasForeignPrefixes() const { return !m_foreignPrefixes.empty(); }

    /// Appends the text from `from` to `to` with its islands set aside.
    void SetAsideIn(size_t from, size_t to, size_t svgDepth, size_t apartDepth, std::string& out);

private:
    size_t Add(std::string piece)
    {
        m_islands.pieces.push_back(std::move(piece));
        m_islands.endTagOf.push_back(Utf8::Islands::None);
        return m_islands.pieces.size() - 1;
    }

    /// True when the markup from `from` to `to` is well-formed XML where it
    /// stands, with the prefixes the text binds bound.
    bool IsXmlOnItsOwn(size_t from, size_t to) const
    {
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD "
                               "XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"";
        document += KnownNamespaces[0];
        document += "\"" + m_bindings + "><body>";
        document.append(m_text, from, to - from);
        document += "</body></html>";
        return DomUtil::IsWellFormedUtf8(document);
    }

    const std::string& m_text;
    const std::string& m_marker;
    Utf8::Islands& m_islands;
    bool m_byTags; ///< a foreign element that is no XML is set aside by its tags, else left to Tidy whole
    std::set<std::string> m_foreignPrefixes;
    std::string m_bindings; ///< " xmlns:p=\"uri\"" for each prefix the text binds
};

void IslandScanner::SetAsideIn(size_t from, size_t to, size_t svgDepth, size_t apartDepth, std::string& out)
{
    const std::string& text = m_text;
    size_t copied = from;
    size_t at = from;
    while ((at = text.find('<', at)) != std::string::npos && at < to) {
        if (const size_t literalEnd = Literals::LiteralEnd(text, at); literalEnd != std::string::npos) {
            at = literalEnd;
            continue;
        }
        if (text.compare(at, 2, "</") == 0) {
            size_t end = at + 2;
            while (end < text.size() && IsNameChar(text[end])) {
                ++end;
            }
            if (svgDepth > 0 && LocalLowered(text.substr(at + 2, end - at - 2)) == "svg") {
                --svgDepth;
            }
            at = end;
            continue;
        }
        const StartTag tag = ReadStartTag(text, at);
        if (tag.name.empty() || tag.end == std::string::npos || tag.end > to) {
            ++at;
            continue;
        }
        const std::string local = LocalLowered(tag.name);
        const bool svgStyle = svgDepth > 0 && local == "style";
        const bool foreign = !svgStyle && apartDepth <= MaxApartDepth && IsForeign(tag, m_foreignPrefixes);
        size_t end = std::string::npos;
        size_t endTagStart = std::string::npos;
        if (svgStyle) {
            end = tag.selfClosing ? tag.end : RawTextEnd(text, "style", tag.end);
        } else if (foreign) {
            end = tag.selfClosing ? tag.end : ElementEnd(text, tag.name, tag.end, endTagStart);
        } else if (KeptElements::IsKeptAsWritten(local)) {
            // A picture or object is kept as written only when its markup is XML
            // as it stands (checked below); otherwise Tidy mends it with the rest.
            end = tag.selfClosing ? tag.end : ElementEnd(text, tag.name, tag.end, endTagStart);
        }
        if (end != std::string::npos && end <= to) {
            if (IsXmlOnItsOwn(at, end)) {
                out.append(text, copied, at - copied);
                out += Placeholder(m_marker, Add(text.substr(at, end - at)));
                copied = end;
                at = end;
                continue;
            }
            if (foreign && !m_byTags) {
                // Tidy cleans it with all it holds, as it does markup it knows no better.
                at = end;
                continue;
            }
            if (foreign) {
                // Its own tags, written as XML, stay; Tidy cleans what it holds.
                out.append(text, copied, at - copied);
                const size_t start = Add(StartTagAsXml(tag, tag.selfClosing));
                out += Placeholder(m_marker, start);
                if (!tag.selfClosing) {
                    SetAsideIn(tag.end, endTagStart, svgDepth, apartDepth + 1, out);
                    const size_t endTag = Add("</" + tag.name + ">");
                    m_islands.endTagOf[start] = endTag;
                    out += Placeholder(m_marker, endTag);
                }
                copied = end;
                at = end;
                continue;
            }
            // A style that is no XML as written is Tidy's to mend.
        }
        if ((local == "script" || local == "style") && !tag.selfClosing) {
            // Their text is no markup, whatever it spells.
            const size_t rawEnd = RawTextEnd(text, local, tag.end);
            at = rawEnd == std::string::npos ? text.size() : rawEnd;
            continue;
        }
        if (local == "svg" && !tag.selfClosing) {
            ++svgDepth;
        }
        at = tag.end;
    }
    if (copied < to) {
        out.append(text, copied, to - copied);
    }
}

/// Where one placeholder stands in Tidy's output, and inside which elements.
struct PlacedPiece
{
    size_t start = std::string::npos;
    size_t end = std::string::npos;
    std::vector<size_t> ancestors; ///< the open elements around it, outermost first
};

/// One element of Tidy's output: where it starts, where it ends, its name.
struct TidiedElement
{
    size_t start;
    size_t end;
    std::string localName;
};

/// Reads Tidy's output, which is well-formed but for the placeholders, and
/// notes for each placeholder the elements around it.
void PlacePieces(const std::string& tidied, const std::string& open, std::vector<PlacedPiece>& pieces,
                 std::vector<TidiedElement>& elements)
{
    std::vector<size_t> stack;
    size_t at = 0;
    while ((at = tidied.find('<', at)) != std::string::npos) {
        if (tidied.compare(at, open.size(), open) == 0) {
            size_t number = 0;
            size_t digits = at + open.size();
            while (digits < tidied.size() && tidied[digits] >= '0' && tidied[digits] <= '9') {
                number = number * 10 + static_cast<size_t>(tidied[digits++] - '0');
            }
            if (number < pieces.size()) {
                pieces[number].start = at;
                pieces[number].end = digits + 3;
                pieces[number].ancestors = stack;
            }
            at = digits + 3;
            continue;
        }
        if (const size_t literalEnd = Literals::LiteralEnd(tidied, at); literalEnd != std::string::npos) {
            at = literalEnd;
            continue;
        }
        if (tidied.compare(at, 2, "</") == 0) {
            size_t nameEnd = at + 2;
            while (nameEnd < tidied.size() && IsNameChar(tidied[nameEnd])) {
                ++nameEnd;
            }
            const std::string local = LocalLowered(tidied.substr(at + 2, nameEnd - at - 2));
            const size_t close = tidied.find('>', nameEnd);
            const size_t after = close == std::string::npos ? tidied.size() : close + 1;
            while (!stack.empty()) {
                TidiedElement& element = elements[stack.back()];
                stack.pop_back();
                element.end = after;
                if (element.localName == local) {
                    break;
                }
            }
            at = after;
            continue;
        }
        const StartTag tag = ReadStartTag(tidied, at);
        if (tag.name.empty() || tag.end == std::string::npos) {
            ++at;
            continue;
        }
        const std::string local = LocalLowered(tag.name);
        if (tag.selfClosing) {
            at = tag.end;
            continue;
        }
        if (local == "script" || local == "style") {
            const size_t rawEnd = RawTextEnd(tidied, local, tag.end);
            at = rawEnd == std::string::npos ? tidied.size() : rawEnd;
            elements.push_back(TidiedElement {tag.end, at, local});
            continue;
        }
        stack.push_back(elements.size());
        elements.push_back(TidiedElement {at, tidied.size(), local});
        at = tag.end;
    }
}

/// One change to Tidy's output: the text from `start` to `end` (none for
/// an insertion) replaced. At one place, insertions come before a
/// replacement, end tags before start tags, and each kind in its order.
struct Edit
{
    size_t start;
    size_t end;
    int kind; ///< 0 an end tag inserted, 1 a start tag inserted, 2 a placeholder replaced
    size_t number;
    const std::string* text;

    bool operator<(const Edit& other) const
    {
        if (start != other.start) {
            return start < other.start;
        }
        return kind != other.kind ? kind < other.kind : number < other.number;
    }
};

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
    IslandScanner scanner(text, marker, islands, byTags);
    // Without a foreign namespace and without SVG there is nothing to set aside.
    if (!scanner.HasForeignPrefixes() && !DeclaresUnknownDefaultNamespace(text) && !HoldsSvgStartTag(text) &&
        !KeptElements::AnyIn(text)) {
        return false;
    }
    std::string out;
    scanner.SetAsideIn(0, text.size(), 0, 0, out);
    if (islands.pieces.empty()) {
        return false;
    }
    aside = std::move(out);
    return true;
}

bool RestoreIslands(std::string& tidied, const std::string& marker, const Islands& islands)
{
    const size_t count = islands.pieces.size();
    const std::string open = "<!--" + marker;
    std::vector<PlacedPiece> placed(count);
    std::vector<TidiedElement> elements;
    std::vector<bool> seen(count, false);
    for (size_t at = tidied.find(open); at != std::string::npos; at = tidied.find(open, at + 1)) {
        size_t digits = at + open.size();
        size_t number = 0;
        bool any = false;
        while (digits < tidied.size() && tidied[digits] >= '0' && tidied[digits] <= '9') {
            number = number * 10 + static_cast<size_t>(tidied[digits] - '0');
            ++digits;
            any = true;
        }
        if (!any || tidied.compare(digits, 3, "-->") != 0 || number >= count || seen[number]) {
            return false;
        }
        seen[number] = true;
        placed[number].start = at;
        placed[number].end = digits + 3;
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end()) {
        return false;
    }
    if (islands.HasElementsApart()) {
        PlacePieces(tidied, open, placed, elements);
    }

    static const std::string nothing;
    std::vector<Edit> edits;
    edits.reserve(count + 2);
    std::vector<bool> handled(count, false);
    for (size_t number = 0; number < count; ++number) {
        const size_t endTag = islands.endTagOf[number];
        if (endTag == Islands::None) {
            if (!handled[number]) {
                edits.push_back(Edit {placed[number].start, placed[number].end, 2, number, &islands.pieces[number]});
            }
            continue;
        }
        // Tidy may have closed or opened an element between the tags of one
        // set apart (a paragraph it closed at a stray end tag): the tags then
        // go around the nearest elements that hold both, under the body.
        handled[endTag] = true;
        const PlacedPiece& first = placed[number];
        const PlacedPiece& last = placed[endTag];
        size_t common = 0;
        while (common < first.ancestors.size() && common < last.ancestors.size() &&
               first.ancestors[common] == last.ancestors[common]) {
            ++common;
        }
        bool inBody = false;
        for (size_t level = 0; level < common; ++level) {
            inBody = inBody || elements[first.ancestors[level]].localName == "body";
        }
        if (!inBody || first.start > last.start) {
            // No element of the body holds both: the element goes, what it
            // held stays, as Tidy cleaned it.
            edits.push_back(Edit {first.start, first.end, 2, number, &nothing});
            edits.push_back(Edit {last.start, last.end, 2, endTag, &nothing});
            continue;
        }
        if (common == first.ancestors.size()) {
            edits.push_back(Edit {first.start, first.end, 2, number, &islands.pieces[number]});
        } else {
            edits.push_back(Edit {first.start, first.end, 2, number, &nothing});
            const size_t before = elements[first.ancestors[common]].start;
            edits.push_back(Edit {before, before, 1, number, &islands.pieces[number]});
        }
        if (common == last.ancestors.size()) {
            edits.push_back(Edit {last.start, last.end, 2, endTag, &islands.pieces[endTag]});
        } else {
            edits.push_back(Edit {last.start, last.end, 2, endTag, &nothing});
            const size_t after = elements[last.ancestors[common]].end;
            edits.push_back(Edit {after, after, 0, endTag, &islands.pieces[endTag]});
        }
    }
    std::sort(edits.begin(), edits.end());

    std::string restored;
    restored.reserve(tidied.size());
    size_t copied = 0;
    for (const Edit& edit : edits) {
        restored.append(tidied, copied, edit.start - copied);
        restored += *edit.text;
        copied = edit.end;
    }
    restored.append(tidied, copied, std::string::npos);
    tidied = std::move(restored);
    return true;
}

} // namespace Utf8

} // namespace HtmlCleaner
