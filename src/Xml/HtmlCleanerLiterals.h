#pragma once

#include <string>

// The HTML cleaner's steps that walk a chapter's UTF-8 text read names,
// blanks and case alike, and hand back the text itself when they changed
// nothing in it.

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

} // namespace Literals
} // namespace HtmlCleaner
