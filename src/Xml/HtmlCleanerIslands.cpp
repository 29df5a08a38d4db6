// Markup that Tidy would drop or rewrite, set aside before Tidy reads the
// chapter and put back as it was written afterwards. Tidy knows HTML, SVG
// and MathML: an element of any other namespace (EPUB's epub:switch with its
// cases, a chemistry vocabulary) is unknown to it and dropped with its
// attributes, and a style element inside inline SVG is moved into the head
// with its CDATA section written twice, which no XML parser reads.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerKeptElements.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <set>
#include <string>
#include <vector>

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

bool IsNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
        c == '_' || c == '.' || u >= 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string Lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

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

/// The prefixes that the text binds to a namespace other than those the
/// cleaner knows, and to no known one. An unbound prefix (Word's "o:p") is
/// not among them: such an element is no XML, and Tidy's dropping it mends
/// the chapter.
std::set<std::string> ForeignPrefixes(const std::string& text)
{
    std::set<std::string> foreign;
    std::set<std::string> known;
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
        if (prefix.empty() || !ReadAssignedValue(text, p, uri)) {
            continue;
        }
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
/// (as written) whose start tag ends at `from`; elements of the same name
/// inside it nest. npos when it is never closed.
size_t ElementEnd(const std::string& text, const std::string& name, size_t from)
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

} // namespace

namespace Utf8 {

bool SetIslandsAside(const std::string& text, const std::string& marker, std::string& aside,
                     std::vector<std::string>& islands)
{
    aside.clear();
    islands.clear();
    const std::set<std::string> foreignPrefixes = ForeignPrefixes(text);
    // Without a foreign namespace, SVG or an element kept as written there is nothing to set aside.
    if (foreignPrefixes.empty() && !DeclaresUnknownDefaultNamespace(text) && !HoldsSvgStartTag(text) &&
        !KeptElements::AnyIn(text)) {
        return false;
    }
    std::string out;
    size_t copied = 0;
    size_t svgDepth = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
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
        if (tag.name.empty() || tag.end == std::string::npos) {
            ++at;
            continue;
        }
        const std::string local = LocalLowered(tag.name);
        const bool svgStyle = svgDepth > 0 && local == "style";
        size_t end = std::string::npos;
        if (svgStyle) {
            end = tag.selfClosing ? tag.end : RawTextEnd(text, "style", tag.end);
        } else if (IsForeign(tag, foreignPrefixes)) {
            end = tag.selfClosing ? tag.end : ElementEnd(text, tag.name, tag.end);
        } else if (KeptElements::IsKeptAsWritten(local)) {
            end = tag.selfClosing ? tag.end : ElementEnd(text, tag.name, tag.end);
            end = end != std::string::npos && KeptElements::WrittenAsXml(text, at, end) ? end : std::string::npos;
        }
        if (end != std::string::npos) {
            out.append(text, copied, at - copied);
            out += Placeholder(marker, islands.size());
            islands.push_back(text.substr(at, end - at));
            copied = end;
            at = end;
            continue;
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
    if (islands.empty()) {
        return false;
    }
    out.append(text, copied, std::string::npos);
    aside = std::move(out);
    return true;
}

bool RestoreIslands(std::string& tidied, const std::string& marker, const std::vector<std::string>& islands)
{
    std::string restored;
    restored.reserve(tidied.size());
    size_t copied = 0;
    std::vector<bool> seen(islands.size(), false);
    const std::string open = "<!--" + marker;
    for (size_t at = tidied.find(open); at != std::string::npos; at = tidied.find(open, copied)) {
        size_t digits = at + open.size();
        size_t number = 0;
        bool any = false;
        while (digits < tidied.size() && tidied[digits] >= '0' && tidied[digits] <= '9') {
            number = number * 10 + static_cast<size_t>(tidied[digits] - '0');
            ++digits;
            any = true;
        }
        if (!any || tidied.compare(digits, 3, "-->") != 0 || number >= islands.size() || seen[number]) {
            return false;
        }
        seen[number] = true;
        restored.append(tidied, copied, at - copied);
        restored += islands[number];
        copied = digits + 3;
    }
    for (const bool found : seen) {
        if (!found) {
            return false;
        }
    }
    restored.append(tidied, copied, std::string::npos);
    tidied = std::move(restored);
    return true;
}

} // namespace Utf8

} // namespace HtmlCleaner
