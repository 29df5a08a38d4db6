// The HTML cleaner's keeping of map names. Tidy writes XHTML, where a map is
// named by its id, so it turns <map name="x"> into <map id="x">; HTML5 names
// a map by its name attribute, which the image's usemap points at and which
// must stay. For a chapter that stays HTML5, each map's name attribute is
// renamed to a marker that Tidy keeps as it is, and named back after the run.

#include "Xml/HtmlCleaner.h"
#include "Xml/HtmlCleanerLiterals.h"

#include <string>
#include <utility>

namespace HtmlCleaner {

namespace {

using Literals::IsBlank;
using Literals::Lowered;

bool IsTagNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
        c == '-' || c == '.';
}

/// The first "</name" (name in lower case, compared without regard to case) from `from` on; the end when none.
size_t EndTagOf(const std::string& text, size_t from, const std::string& name)
{
    for (size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
        size_t matched = 0;
        while (matched < name.size() && at + 2 + matched < text.size() &&
               Lowered(text[at + 2 + matched]) == name[matched]) {
            ++matched;
        }
        if (matched == name.size()) {
            return at;
        }
    }
    return text.size();
}

/// The position after the start tag whose name ends at `from`, when it
/// closes itself ("/>"); npos when it does not, or does not end before the
/// next "<" outside a quoted value.
size_t SelfClosedTagEnd(const std::string& text, size_t from)
{
    for (size_t p = from; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '"' || c == '\'') {
            p = text.find(c, p + 1);
            if (p == std::string::npos) {
                return std::string::npos;
            }
        } else if (c == '<') {
            return std::string::npos;
        } else if (c == '>') {
            return p > from && text[p - 1] == '/' ? p + 1 : std::string::npos;
        }
    }
    return std::string::npos;
}

} // namespace

namespace Utf8 {

bool SetMapNamesAside(const std::string& text, const std::string& marker, std::string& aside)
{
    aside.clear();
    size_t copied = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // Comments, CDATA sections, instructions and declarations hold no start tag.
        if (const size_t literalEnd = Literals::LiteralEnd(text, at); literalEnd != std::string::npos) {
            at = literalEnd;
            continue;
        }
        size_t nameEnd = at + 1;
        std::string name;
        while (nameEnd < text.size() && IsTagNameChar(text[nameEnd])) {
            name += Lowered(text[nameEnd++]);
        }
        if (name == "script" || name == "style") {
            // Their text is no markup, whatever it spells; one that closes
            // itself (a script loaded from a file) holds none.
            const size_t selfClosedEnd = SelfClosedTagEnd(text, nameEnd);
            at = selfClosedEnd != std::string::npos ? selfClosedEnd : EndTagOf(text, nameEnd, name);
            continue;
        }
        if (name != "map") {
            at = nameEnd;
            continue;
        }
        // The map's attributes up to the end of its start tag; the first
        // one named "name" in any case is renamed.
        size_t p = nameEnd;
        bool renamed = false;
        for (;;) {
            while (p < text.size() && IsBlank(text[p])) {
                ++p;
            }
            if (p >= text.size() || text[p] == '>' || text[p] == '<' || text.compare(p, 2, "/>") == 0) {
                break;
            }
            const size_t attributeStart = p;
            while (p < text.size() && !IsBlank(text[p]) && text[p] != '=' && text[p] != '>' && text[p] != '<' &&
                   text.compare(p, 2, "/>") != 0) {
                ++p;
            }
            if (p == attributeStart) {
                ++p; // a stray "/" or "="
                continue;
            }
            const size_t attributeEnd = p;
            while (p < text.size() && IsBlank(text[p])) {
                ++p;
            }
            if (p < text.size() && text[p] == '=') {
                ++p;
                while (p < text.size() && IsBlank(text[p])) {
                    ++p;
                }
                if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
                    const size_t close = text.find(text[p], p + 1);
                    p = close == std::string::npos ? text.size() : close + 1;
                } else {
                    while (p < text.size() && !IsBlank(text[p]) && text[p] != '>') {
                        ++p;
                    }
                }
            }
            std::string attribute;
            for (size_t c = attributeStart; c < attributeEnd; ++c) {
                attribute += Lowered(text[c]);
            }
            if (!renamed && attribute == "name") {
                aside.append(text, copied, attributeStart - copied);
                aside += marker;
                copied = attributeEnd;
                renamed = true;
            }
        }
        at = p;
    }
    if (copied == 0) {
        aside.clear();
        return false;
    }
    aside.append(text, copied, std::string::npos);
    return true;
}

std::string RestoreMapNames(const std::string& tidied, const std::string& marker)
{
    // The marker stands nowhere else: it holds a prefix the chapter lacks.
    const std::string renamed = marker + "=";
    std::string restored;
    size_t copied = 0;
    for (size_t at = tidied.find(renamed); at != std::string::npos; at = tidied.find(renamed, at + renamed.size())) {
        restored.append(tidied, copied, at - copied);
        restored += "name=";
        copied = at + renamed.size();
    }
    return Literals::WithRest(tidied, std::move(restored), copied);
}

} // namespace Utf8

} // namespace HtmlCleaner
