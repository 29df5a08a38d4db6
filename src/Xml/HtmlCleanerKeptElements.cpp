#include "Xml/HtmlCleanerKeptElements.h"

#include <cctype>
#include <string>

namespace HtmlCleaner {
namespace KeptElements {

namespace {

const char* const Names[] = {"picture", "object"};

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.' ||
        static_cast<unsigned char>(c) >= 0x80;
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

} // namespace KeptElements
} // namespace HtmlCleaner
