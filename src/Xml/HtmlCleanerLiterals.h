#pragma once

#include <string>

// The HTML cleaner's steps that walk a chapter's UTF-8 text before Tidy
// reads it step over the same literals: what a comment, a CDATA section, a
// processing instruction or a declaration holds is no start tag, whatever
// it spells. They read names, blanks and case alike, and hand back the text
// itself when they changed nothing in it.

namespace HtmlCleaner {
namespace Literals {

/// True for a character of a tag or attribute name as the cleaner's scans
/// read one: ASCII letters and digits, ":-_." and every byte beyond ASCII.
inline bool IsNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
        c == '_' || c == '.' || u >= 0x80;
}

/// True for the blanks that part a tag's name and attributes.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

/// The character with an ASCII capital made small; any other byte as it is.
inline char Lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with its ASCII capitals made small; bytes beyond ASCII stay.
inline std::string Lowered(std::string text)
{
    for (char& c : text) {
        c = Lowered(c);
    }
    return text;
}

/// What a scan that copied `text` into `edited` up to `copied` gives: the
/// text itself when nothing was copied (no edit was made), else `edited`
/// with the rest of the text after it.
inline std::string WithRest(const std::string& text, std::string edited, size_t copied)
{
    if (copied == 0) {
        return text;
    }
    edited.append(text, copied, std::string::npos);
    return edited;
}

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
