/*
 * Builds, once, a map from XHTML entity names to their UTF-8 text. It scans the embedded entity
 * DTD for general entity declarations and takes each quoted value. Numeric references inside a
 * value are expanded repeatedly until none is left, and XML's "apos" is added last.
 */
#include "Xml/XhtmlEntities.h"

#include <cstdint>
#include <map>

#include "Util/CharConversion.h"
#include "Xml/EmbeddedGrammars.h"

namespace {

using EntityMap = std::map<std::string, std::string, std::less<>>;

/// The value's numeric references read. The declarations of "&" and "<"
/// escape their references once more ("&#38;#38;"), as a DTD must, so the
/// value is read until no reference is left in it.
std::string ReadValue(std::string value)
{
    // For example, "&#38;#38;" becomes "&#38;" on the first pass and "&" on the second. A third
    // pass finds no reference and ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        std::string read;
        for (size_t at = 0; at < value.size();) {
            const size_t semicolon = value.find(';', at);
            if (value.compare(at, 2, "&#") == 0 && semicolon != std::string::npos) {
                // An 'x' or 'X' after "&#" selects base 16. For example, "&#x41;" reads the digits
                // "41" in hex.
                const bool hex = at + 2 < value.size() && (value[at + 2] == 'x' || value[at + 2] == 'X');
                const std::string digits = value.substr(at + (hex ? 3 : 2), semicolon - at - (hex ? 3 : 2));
                AppendUtf8(read, static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
                at = semicolon + 1;
                changed = true;
            } else {
                read += value[at++];
            }
        }
        value = read;
    }
    return value;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

EntityMap ReadEmbeddedSet()
{
    EntityMap entities;
    const std::string_view dtd(EmbeddedGrammars::XhtmlEntitiesDtd, EmbeddedGrammars::XhtmlEntitiesDtdSize);
    const std::string_view keyword = "<!ENTITY";
    // Each search restarts one byte after the last match, so every "<!ENTITY" in the text is
    // visited.
    for (size_t at = dtd.find(keyword); at != std::string_view::npos; at = dtd.find(keyword, at + 1)) {
        size_t name = at + keyword.size();
        while (name < dtd.size() && IsBlank(dtd[name])) {
            ++name;
        }
        // Parameter entities ("<!ENTITY % HTMLlat1 ...") and the comment's
        // sample invocations name no character.
        if (name >= dtd.size() || dtd[name] == '%') {
            continue;
        }
        size_t nameEnd = name;
        while (nameEnd < dtd.size() && !IsBlank(dtd[nameEnd])) {
            ++nameEnd;
        }
        // The value is the text between the first two quotes after the name. The declaration is
        // skipped if either quote is missing or its '>' comes before the closing quote.
        const size_t open = dtd.find('"', nameEnd);
        const size_t close = open == std::string_view::npos ? open : dtd.find('"', open + 1);
        const size_t end = dtd.find('>', nameEnd);
        if (close == std::string_view::npos || end < close) {
            continue;
        }
        // emplace keeps the first declaration of a name, so later duplicates are ignored.
        entities.emplace(std::string(dtd.substr(name, nameEnd - name)),
                         ReadValue(std::string(dtd.substr(open + 1, close - open - 1))));
    }
    // Added last, and emplace leaves any "apos" read from the DTD in place.
    entities.emplace("apos", "'");
    return entities;
}

} // namespace

const std::string* XhtmlEntities::Find(std::string_view name)
{
    // A function-local static, so the DTD is scanned only on the first call.
    static const EntityMap entities = ReadEmbeddedSet();
    const auto found = entities.find(name);
    return found == entities.end() ? nullptr : &found->second;
}
