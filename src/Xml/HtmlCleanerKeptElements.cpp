#include "Xml/HtmlCleanerKeptElements.h"

#include <cctype>
#include <string>
#include <vector>

#include "Xml/HtmlCleanerLiterals.h"

namespace HtmlCleaner {
namespace KeptElements {

namespace {

const char* const Names[] = {"picture", "object"};

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.' ||
        static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlankCharacter(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool IsKeptAsWritten(const std::string& localLowered)
{
    for (const char* kept : Names) {
        if (localLowered == kept) {
            return true;
        }
    }
    return false;
}

bool AnyIn(const std::string& text)
{
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t local = at + 1;
        size_t end = local;
        for (; end < text.size() && IsNameCharacter(text[end]); ++end) {
            local = text[end] == ':' ? end + 1 : local;
        }
        for (const char* kept : Names) {
            const size_t length = std::char_traits<char>::length(kept);
            bool same = end - local == length;
            for (size_t i = 0; same && i < length; ++i) {
                same = (text[local + i] | 0x20) == kept[i];
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

bool WrittenAsXml(const std::string& text, size_t from, size_t to)
{
    std::vector<std::string> open;
    for (size_t at = text.find('<', from); at != std::string::npos && at < to; at = text.find('<', at)) {
        if (const size_t literalEnd = Literals::LiteralEnd(text, at); literalEnd != std::string::npos) {
            if (literalEnd > to) {
                return false;
            }
            at = literalEnd;
            continue;
        }
        const bool endTag = text.compare(at, 2, "</") == 0;
        size_t p = at + (endTag ? 2 : 1);
        const size_t nameStart = p;
        while (p < to && IsNameCharacter(text[p])) {
            ++p;
        }
        const std::string name = text.substr(nameStart, p - nameStart);
        if (name.empty()) {
            return false;
        }
        if (endTag) {
            while (p < to && IsBlankCharacter(text[p])) {
                ++p;
            }
            if (p >= to || text[p] != '>' || open.empty() || open.back() != name) {
                return false;
            }
            open.pop_back();
            at = p + 1;
            continue;
        }
        for (;;) {
            while (p < to && IsBlankCharacter(text[p])) {
                ++p;
            }
            if (p < to && text[p] == '>') {
                open.push_back(name);
                break;
            }
            if (p + 1 < to && text.compare(p, 2, "/>") == 0) {
                ++p;
                break;
            }
            const size_t attributeStart = p;
            while (p < to && IsNameCharacter(text[p])) {
                ++p;
            }
            while (p < to && IsBlankCharacter(text[p])) {
                ++p;
            }
            if (p == attributeStart || p >= to || text[p] != '=') {
                return false;
            }
            ++p;
            while (p < to && IsBlankCharacter(text[p])) {
                ++p;
            }
            if (p >= to || (text[p] != '"' && text[p] != '\'')) {
                return false;
            }
            const size_t close = text.find(text[p], p + 1);
            if (close == std::string::npos || close >= to) {
                return false;
            }
            p = close + 1;
        }
        at = p + 1;
    }
    return open.empty();
}

} // namespace KeptElements
} // namespace HtmlCleaner
