// SVG and MathML written with a prefix, as XML workflows write them
// ("<mml:math>" under xmlns:mml on the root). Tidy knows the two
// vocabularies by their plain names only: a prefixed MathML element is
// unknown to it and dropped with all its markup, and a prefixed end tag
// closes nothing, so a drawing whose start tags lost their prefix takes in
// whatever follows it. Unprefixed, with the outer element in its namespace,
// both come through Tidy as the unprefixed vocabularies do.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace HtmlCleaner {

namespace {

const char* const XhtmlNamespace = "http://www.w3.org/1999/xhtml";
const char* const SvgNamespace = "http://www.w3.org/2000/svg";
const char* const MathMlNamespace = "http://www.w3.org/1998/Math/MathML";

using Literals::IsBlank;
using Literals::IsNameChar;
using Literals::Lowered;

size_t NameEnd(const std::string& text, size_t at)
{
    while (at < text.size() && IsNameChar(text[at])) {
        ++at;
    }
    return at;
}

/// The prefixes to take off, each with the namespace of the vocabulary:
/// those the text binds to SVG or MathML, and "svg", whose start tags
/// FixSvgPrefixes unprefixes whatever binds it.
struct Prefixes
{
    std::set<std::string> svg{"svg"};
    std::set<std::string> math;

    /// The namespace of the prefix's vocabulary; null when it is not one to take off.
    const char* NamespaceOf(const std::string& prefix) const
    {
        return svg.count(prefix) != 0 ? SvgNamespace : math.count(prefix) != 0 ? MathMlNamespace : nullptr;
    }

    /// True when a tag of the text is named with one of the prefixes.
    bool AnyUsedIn(const std::string& text) const
    {
        for (const std::set<std::string>* names : {&svg, &math}) {
            for (const std::string& prefix : *names) {
                if (text.find("<" + prefix + ":") != std::string::npos ||
                    text.find("</" + prefix + ":") != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }
};

Prefixes BoundPrefixes(const std::string& text)
{
    Prefixes prefixes;
    const std::string declaration = "xmlns:";
    for (size_t at = text.find(declaration); at != std::string::npos; at = text.find(declaration, at + 1)) {
        if (at > 0 && IsNameChar(text[at - 1])) {
            continue;
        }
        const size_t prefixStart = at + declaration.size();
        size_t p = prefixStart;
        while (p < text.size() && IsNameChar(text[p]) && text[p] != ':') {
            ++p;
        }
        const std::string prefix = text.substr(prefixStart, p - prefixStart);
        while (p < text.size() && IsBlank(text[p])) {
            ++p;
        }
        if (prefix.empty() || p >= text.size() || text[p] != '=') {
            continue;
        }
        ++p;
        while (p < text.size() && IsBlank(text[p])) {
            ++p;
        }
        if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) {
            continue;
        }
        const size_t close = text.find(text[p], p + 1);
        if (close == std::string::npos) {
            continue;
        }
        const std::string uri = text.substr(p + 1, close - p - 1);
        if (uri == SvgNamespace) {
            prefixes.svg.insert(prefix);
        } else if (uri == MathMlNamespace) {
            prefixes.math.insert(prefix);
        }
    }
    return prefixes;
}

/// The position after the ">" that ends the tag whose name ends at `at`; a
/// ">" inside a quoted value does not end it. The end of the text when it never ends.
size_t TagEnd(const std::string& text, size_t at)
{
    while (at < text.size() && text[at] != '>') {
        if (text[at] == '"' || text[at] == '\'') {
            const size_t close = text.find(text[at], at + 1);
            if (close == std::string::npos) {
                return text.size();
            }
            at = close;
        }
        ++at;
    }
    return at < text.size() ? at + 1 : text.size();
}

/// The value of the tag's own xmlns attribute, between `from` and `to`;
/// false when it has none.
bool OwnDefaultNamespace(const std::string& text, size_t from, size_t to, std::string& uri)
{
    // Within the tag only: a search on through the text for every tag would
    // cost the square of a long chapter's length.
    for (size_t at = from; at + 5 <= to; ++at) {
        if (text[at] == '"' || text[at] == '\'') {
            const size_t close = text.find(text[at], at + 1);
            at = close == std::string::npos ? to : close;
            continue;
        }
        if (text.compare(at, 5, "xmlns") != 0) {
            continue;
        }
        size_t p = at + 5;
        while (p < to && IsBlank(text[p])) {
            ++p;
        }
        if (!IsBlank(text[at - 1]) || p >= to || text[p] != '=') {
            continue;
        }
        ++p;
        while (p < to && IsBlank(text[p])) {
            ++p;
        }
        if (p >= to || (text[p] != '"' && text[p] != '\'')) {
            return false;
        }
        const size_t close = text.find(text[p], p + 1);
        if (close == std::string::npos || close >= to) {
            return false;
        }
        uri = text.substr(p + 1, close - p - 1);
        return true;
    }
    return false;
}

/// HTML's elements without content, which HTML writes without an end tag.
bool IsVoidHtmlElement(const std::string& lowered)
{
    static const std::set<std::string> names = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                "input", "link", "meta", "param", "source", "track", "wbr"};
    return names.count(lowered) != 0;
}

/// The position after the end tag of the raw-text element (script, style)
/// whose local name is `loweredName`, from `from` on; the end of the text when there is none.
size_t RawTextEnd(const std::string& text, const std::string& loweredName, size_t from)
{
    for (size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
        const size_t end = NameEnd(text, at + 2);
        std::string name = Lowered(text.substr(at + 2, end - at - 2));
        const size_t colon = name.rfind(':');
        if ((colon == std::string::npos ? name : name.substr(colon + 1)) == loweredName) {
            return at;
        }
    }
    return text.size();
}

} // namespace

namespace Utf8 {

std::string FixForeignPrefixes(const std::string& text)
{
    // Most chapters hold no prefixed element of either vocabulary.
    if (text.find(':') == std::string::npos) {
        return text;
    }
    const Prefixes prefixes = BoundPrefixes(text);
    if (!prefixes.AnyUsedIn(text)) {
        return text;
    }
    // Each open element with the default namespace its children have in
    // the text as written and once the prefixes are off: an unprefixed
    // element inside an element that lost its prefix (the XHTML of a
    // foreignObject) keeps its namespace by an xmlns of its own.
    struct Open
    {
        std::string name; // as written
        bool unprefixed;
        std::string writtenDefault;
        std::string fixedDefault;
    };
    std::vector<Open> open;
    std::string fixed;
    size_t copied = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (const size_t literalEnd = Literals::LiteralEnd(text, at); literalEnd != std::string::npos) {
            at = literalEnd;
            continue;
        }
        const bool endTag = text.compare(at, 2, "</") == 0;
        const size_t nameStart = at + (endTag ? 2 : 1);
        const size_t nameEnd = NameEnd(text, nameStart);
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        if (name.empty()) {
            ++at;
            continue;
        }
        const size_t colon = name.find(':');
        const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
        if (endTag) {
            auto level = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return o.name == name; });
            if (level != open.rend()) {
                if (level->unprefixed) {
                    fixed.append(text, copied, nameStart - copied);
                    fixed += local;
                    copied = nameEnd;
                }
                open.erase(std::prev(level.base()), open.end());
            }
            at = nameEnd;
            continue;
        }
        const size_t tagEnd = TagEnd(text, nameEnd);
        const bool selfClosing = tagEnd >= 2 && text.compare(tagEnd - 2, 2, "/>") == 0;
        const std::string writtenParent = open.empty() ? XhtmlNamespace : open.back().writtenDefault;
        const std::string fixedParent = open.empty() ? XhtmlNamespace : open.back().fixedDefault;
        std::string own;
        const bool declares = OwnDefaultNamespace(text, nameEnd, tagEnd, own);
        const char* const vocabulary =
            colon == std::string::npos ? nullptr : prefixes.NamespaceOf(name.substr(0, colon));
        Open level {name, false, declares ? own : writtenParent, declares ? own : fixedParent};
        std::string added;
        if (vocabulary != nullptr && !local.empty() && (!declares || own == vocabulary)) {
            level.unprefixed = true;
            level.fixedDefault = vocabulary;
            if (!declares && fixedParent != vocabulary) {
                added = vocabulary;
            }
        } else if (colon == std::string::npos && !declares && fixedParent != writtenParent) {
            added = writtenParent;
            level.fixedDefault = writtenParent;
        }
        if (level.unprefixed || !added.empty()) {
            fixed.append(text, copied, nameStart - copied);
            fixed += local;
            if (!added.empty()) {
                fixed.append(" xmlns=\"").append(added).append("\"");
            }
            copied = nameEnd;
        }
        at = tagEnd;
        const std::string lowered = Lowered(local);
        if (selfClosing || (colon == std::string::npos && IsVoidHtmlElement(lowered))) {
            continue;
        }
        if (lowered == "script" || lowered == "style") {
            // Their text is no markup, whatever it spells; their end tag closes them.
            at = RawTextEnd(text, lowered, at);
        }
        open.push_back(std::move(level));
    }
    return Literals::WithRest(text, std::move(fixed), copied);
}

} // namespace Utf8

} // namespace HtmlCleaner
