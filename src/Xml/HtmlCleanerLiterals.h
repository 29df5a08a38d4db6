#pragma once

#include <string>

// The HTML cleaner's steps that walk a chapter's UTF-8 text before Tidy
// reads it step over the same literals: what a comment, a CDATA section, a
// processing instruction or a declaration holds is no start tag, whatever
// it spells.

namespace HtmlCleaner {
namespace Literals {

/// The position after `closing` from `from` on; the end of the text when it never comes.
inline size_t After(const std::string& text, size_t from, const char* closing)
{
    const size_t found = text.find(closing, from);
    return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(closing);
}

/// The position after the comment, CDATA section, processing instruction
/// or declaration whose "<" stands at `at` (the end of a text that never
/// closes it); npos when none opens there.
inline size_t LiteralEnd(const std::string& text, size_t at)
{
    if (text.compare(at, 4, "<!--") == 0) {
        return After(text, at + 4, "-->");
    }
    if (text.compare(at, 9, "<![CDATA[") == 0) {
        return After(text, at + 9, "]]>");
    }
    if (text.compare(at, 2, "<?") == 0) {
        return After(text, at + 2, "?>");
    }
    if (text.compare(at, 2, "<!") == 0) {
        return After(text, at + 2, ">");
    }
    return std::string::npos;
}

} // namespace Literals
} // namespace HtmlCleaner
