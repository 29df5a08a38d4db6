#pragma once

#include <cctype>
#include <string>

// HTML elements that the cleaner keeps as written, since Tidy 5.6
// rearranges what they hold: it closes a picture at the end tag of a
// source, before its img, and puts an object that stands in the body into
// a paragraph, with fallback content that no paragraph may hold.

namespace HtmlCleaner {
namespace KeptElements {

inline const char* const Names[] = {"picture", "object"};

/// True when the local name, lower-cased, is one of the elements kept as written.
inline bool IsKeptAsWritten(const std::string& localLowered)
{
    for (const char* kept : Names) {
        if (localLowered == kept) {
            return true;
        }
    }
    return false;
}

/// True when some start tag of the text opens an element kept as written,
/// whatever the case and prefix of its name.
inline bool AnyIn(const std::string& text)
{
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t local = at + 1;
        size_t end = local;
        for (; end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == ':' ||
                                     text[end] == '-' || text[end] == '_' || text[end] == '.');
             ++end) {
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
