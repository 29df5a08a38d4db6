// The HTML cleaner's small text repairs, made with plain string work
// before or after Tidy runs. Those on RunTidy's way work on the UTF-8 bytes
// it hands Tidy; their patterns are ASCII, so a byte position found stands
// for the same character as in the text.

#include "Xml/HtmlCleaner.h"

#include <algorithm>

#include <wx/crt.h>

#include "Util/CharConversion.h"
#include "Xml/MarkupReader.h"

namespace HtmlCleaner {

namespace {

const char* const Xhtml11Doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";
const char* const Html5Doctype = "<!DOCTYPE html>";

/// A blank as "\s" and "[[:space:]]" of wxRegEx read it: the ASCII blanks
/// only, whatever the locale.
bool IsPatternBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The position after the blanks from `at` on ("\s*").
size_t SkipPatternBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && IsPatternBlank(text[at])) {
        ++at;
    }
    return at;
}

char AsciiLowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True when the lower-case ASCII word stands at `at`, compared without regard to case.
bool WordAtNoCase(const std::string& text, size_t at, const char* word)
{
    for (; *word != '\0'; ++word, ++at) {
        if (at >= text.size() || AsciiLowered(text[at]) != *word) {
            return false;
        }
    }
    return true;
}

/// The first position where the lower-case ASCII word stands, compared
/// without regard to case, wholly before `limit`; npos when none.
/// (Lower-casing the text first finds the same: no character beyond ASCII
/// lowers to one of these words' letters.)
size_t FindNoCase(const std::string& text, const char* word, size_t limit)
{
    // Each word starts with "<", which has no other case.
    const size_t length = std::char_traits<char>::length(word);
    for (size_t at = text.find(*word); at != std::string::npos && at + length <= limit; at = text.find(*word, at + 1)) {
        if (WordAtNoCase(text, at, word)) {
            return at;
        }
    }
    return std::string::npos;
}

/// Positions near the top of the text, where the declaration and DOCTYPE stand.
bool InDoctypeRange(size_t position)
{
    return position >= 1 && position <= 199;
}

/// Inserts the insertion at offset characters after the first occurrence of
/// the marker, when that occurrence is near the top; false when nothing was inserted.
bool InsertAfterMarker(wxString& text, const wxString& marker, size_t offset, const wxString& insertion)
{
    const size_t at = text.find(marker);
    if (at == wxString::npos || !InDoctypeRange(at)) {
        return false;
    }
    text.insert(at + offset, insertion);
    return true;
}

/// The position after the DOCTYPE declaration that starts at `start`; npos
/// when it does not end.
size_t DoctypeEnd(const wxString& text, size_t start)
{
    // Quoted identifiers and an internal subset may hold ">".
    wxUniChar quote = 0;
    int subset = 0;
    for (size_t at = start + 2; at < text.length(); ++at) {
        const wxUniChar c = text[at];
        if (quote != 0) {
            quote = c == quote ? wxUniChar(0) : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++subset;
        } else if (c == ']') {
            --subset;
        } else if (c == '>' && subset <= 0) {
            return at + 1;
        }
    }
    return wxString::npos;
}

/// The text with `edit` applied to each run outside its literals, the
/// literals kept as they are. The literals are comments, CDATA sections,
/// processing instructions and the DOCTYPE (one the text never ends runs
/// to its end): what they hold is no markup and no character data, so no
/// spelling inside them means what it would mean outside. The text is
/// Tidy's XHTML, so a script's text is markup too (its CDATA section a
/// literal).
template <typename Edit>
wxString EditOutsideLiterals(const wxString& text, Edit edit)
{
    const std::string utf8 = Utf8ForReading(text);
    MarkupReader::Options options;
    options.rawText = false;
    MarkupReader reader(utf8, options);
    MarkupReader::Token token;
    wxString edited;
    size_t copied = 0;
    bool literals = false;
    while (reader.Next(token)) {
        if (token.kind != MarkupReader::Kind::Comment && token.kind != MarkupReader::Kind::Cdata &&
            token.kind != MarkupReader::Kind::ProcessingInstruction && token.kind != MarkupReader::Kind::Doctype) {
            continue;
        }
        literals = true;
        edited += edit(wxString::FromUTF8(utf8.data() + copied, token.range.start - copied));
        edited += wxString::FromUTF8(utf8.data() + token.range.start, token.range.length);
        copied = token.range.End();
    }
    if (!literals) {
        return edit(text);
    }
    edited += edit(wxString::FromUTF8(utf8.data() + copied, utf8.size() - copied));
    return edited;
}

/// True when the prolog of the text declares the HTML5 DOCTYPE, which has
/// neither a public nor a system identifier: "<!DOCTYPE", blanks, "html",
/// maybe blanks and ">", regardless of case, within 64 characters.
bool HasHtml5Doctype(const std::string& text)
{
    // The DOCTYPE stands before the root element, within the first 2048
    // characters: at most four times as many bytes, and the first 2048
    // bytes are always among them.
    const auto inProlog = [&text](size_t at, size_t length) {
        if (at == std::string::npos || at + length <= 2048) {
            return at;
        }
        size_t characters = 0;
        for (size_t byte = 0; byte < at + length; ++byte) {
            characters += (static_cast<unsigned char>(text[byte]) & 0xC0) != 0x80 ? 1 : 0;
        }
        return characters <= 2048 ? at : std::string::npos;
    };
    const size_t searched = std::min(text.size(), size_t {4 * 2048});
    const size_t start = inProlog(FindNoCase(text, "<!doctype", searched), 9);
    const size_t root = inProlog(FindNoCase(text, "<html", searched), 5);
    if (start == std::string::npos || (root != std::string::npos && root < start)) {
        return false;
    }
    // Every character of a match is ASCII, so 64 characters are 64 bytes here.
    const std::string window = text.substr(start, 64);
    const size_t blanks = std::char_traits<char>::length("<!doctype");
    size_t at = SkipPatternBlanks(window, blanks);
    if (at == blanks || !WordAtNoCase(window, at, "html")) {
        return false;
    }
    at = SkipPatternBlanks(window, at + 4);
    return at < window.size() && window[at] == '>';
}

/// The tidied chapter written for the HTML5 DOCTYPE, which declares no named
/// entity beyond XML's own five: non-breaking spaces as "&#160;". Empty when
/// the chapter uses another named entity, which only an XHTML DOCTYPE declares.
wxString WrittenForHtml5(const wxString& tidied)
{
    // Only references in markup and character data count: a comment or a
    // CDATA section holds "&nbsp;" as six characters, and needs no DTD.
    bool onlyXmlEntities = true;
    const wxString written = EditOutsideLiterals(tidied, [&onlyXmlEntities](const wxString& run) {
        wxString replaced = run;
        replaced.Replace("&nbsp;", "&#160;");
        for (size_t amp = replaced.find('&'); amp != wxString::npos; amp = replaced.find('&', amp + 1)) {
            size_t end = amp + 1;
            while (end < replaced.length() && wxIsalnum(replaced[end])) {
                ++end;
            }
            if (end == amp + 1 || end >= replaced.length() || replaced[end] != ';' || !wxIsalpha(replaced[amp + 1])) {
                continue;
            }
            const wxString name = replaced.Mid(amp + 1, end - amp - 1);
            if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
                onlyXmlEntities = false;
            }
        }
        return replaced;
    });
    return onlyXmlEntities ? written : wxString();
}

/// The DOCTYPE declaration that Tidy wrote after the XML declaration
/// replaced by the given one; the text unchanged when Tidy wrote none.
std::string ReplaceTidyDoctype(const std::string& tidied, const char* doctype)
{
    const size_t start = tidied.find("<!DOCTYPE");
    const size_t root = tidied.find("<html");
    if (start == std::string::npos || (root != std::string::npos && root < start)) {
        return tidied;
    }
    // Tidy writes its DOCTYPE without an internal subset: the first ">" ends it.
    const size_t end = tidied.find('>', start);
    if (end == std::string::npos) {
        return tidied;
    }
    std::string replaced;
    replaced.reserve(tidied.size());
    replaced.append(tidied, 0, start).append(doctype).append(tidied, end + 1, std::string::npos);
    return replaced;
}

/// Where "</\s*head\s*>" first matches; npos when it does not.
size_t HeadEndTag(const std::string& text)
{
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
        size_t end = SkipPatternBlanks(text, at + 2);
        if (text.compare(end, 4, "head") != 0) {
            continue;
        }
        end = SkipPatternBlanks(text, end + 4);
        if (end < text.size() && text[end] == '>') {
            return at;
        }
    }
    return std::string::npos;
}

/// Where the DOCTYPE declaration stands before the root element: its start
/// and length; false when the text has none.
bool FindDoctype(const wxString& text, size_t& start, size_t& length)
{
    start = text.find("<!DOCTYPE");
    if (start == wxString::npos) {
        return false;
    }
    for (size_t tag = text.find('<'); tag != wxString::npos && tag < start; tag = text.find('<', tag + 1)) {
        if (tag + 1 < text.length() && wxIsalpha(text[tag + 1])) {
            return false; // an element comes first: the text is the DOCTYPE's only in a comment or content
        }
    }
    const size_t end = DoctypeEnd(text, start);
    if (end == wxString::npos) {
        return false;
    }
    length = end - start;
    return true;
}

} // namespace

wxString DoctypeOf(const wxString& text)
{
    size_t start = 0;
    size_t length = 0;
    return FindDoctype(text, start, length) ? text.Mid(start, length) : wxString();
}

wxString WithDoctype(const wxString& text, const wxString& doctype)
{
    size_t start = 0;
    size_t length = 0;
    if (FindDoctype(text, start, length)) {
        if (doctype.empty() && start + length < text.length() && text[start + length] == '\n') {
            ++length; // the line of its own that the declaration stood on goes with it
        }
        return text.Left(start) + doctype + text.Mid(start + length);
    }
    if (doctype.empty()) {
        return text;
    }
    const size_t declarationEnd = text.StartsWith("<?xml") ? text.find("?>") : wxString::npos;
    const size_t at = declarationEnd == wxString::npos ? 0 : declarationEnd + 2;
    return text.Left(at) + (at == 0 ? doctype + "\n" : "\n" + doctype) + text.Mid(at);
}

namespace {

/// NormalizeNbsp of a run of markup and character data.
wxString NormalizeNbspInRun(const wxString& text)
{
    // One pass finds what replacing each spelling in turn would: "&nbsp;"
    // holds no "#", so no replacement makes a spelling that was not there,
    // and no two spellings overlap.
    const wchar_t* const spellings[] = {L"&#160;", L"&#x00a0;", L"&#x00A0;"};
    const wchar_t* const characters = text.wc_str();
    const size_t length = text.length();
    // The next "&" and the next U+00A0, each found by a memory search.
    const auto next = [characters, length](size_t from, wchar_t wanted) {
        const wchar_t* found = std::char_traits<wchar_t>::find(characters + from, length - from, wanted);
        return found == nullptr ? length : static_cast<size_t>(found - characters);
    };
    size_t nextAmpersand = next(0, L'&');
    size_t nextNbsp = next(0, 0x00A0);
    wxString normalized;
    size_t copied = 0;
    for (size_t at = std::min(nextAmpersand, nextNbsp); at < length; at = std::min(nextAmpersand, nextNbsp)) {
        size_t found = 0;
        if (at == nextNbsp) {
            found = 1;
            nextNbsp = next(at + 1, 0x00A0);
        } else {
            nextAmpersand = next(at + 1, L'&');
            for (const wchar_t* spelling : spellings) {
                const size_t spellingLength = std::char_traits<wchar_t>::length(spelling);
                if (found == 0 && length - at >= spellingLength &&
                    std::char_traits<wchar_t>::compare(characters + at, spelling, spellingLength) == 0) {
                    found = spellingLength;
                }
            }
        }
        if (found == 0) {
            continue;
        }
        normalized.append(text, copied, at - copied);
        normalized += "&nbsp;";
        copied = at + found;
    }
    if (copied == 0) {
        return text;
    }
    normalized.append(text, copied, wxString::npos);
    return normalized;
}

} // namespace

wxString NormalizeNbsp(const wxString& text)
{
    // Most chapters hold none of the spellings: one look over the text
    // settles them, without splitting it around its literals.
    const wchar_t* const characters = text.wc_str();
    const size_t length = text.length();
    bool spelled = std::char_traits<wchar_t>::find(characters, length, 0x00A0) != nullptr;
    for (const wchar_t* amp = std::char_traits<wchar_t>::find(characters, length, L'&'); !spelled && amp != nullptr;
         amp = std::char_traits<wchar_t>::find(amp + 1, length - static_cast<size_t>(amp + 1 - characters), L'&')) {
        spelled = amp + 1 < characters + length && amp[1] == L'#';
    }
    if (!spelled) {
        return text;
    }
    // A script's string in a CDATA section, a comment or an instruction
    // means its characters as written: "&#160;" there is six characters.
    return EditOutsideLiterals(text, NormalizeNbspInRun);
}

wxString ReplaceOutsideLiterals(const wxString& text, const wxString& from, const wxString& to)
{
    return EditOutsideLiterals(text, [&from, &to](const wxString& run) {
        wxString replaced = run;
        replaced.Replace(from, to);
        return replaced;
    });
}

wxString FixDoctypeAndBreaks(const wxString& text)
{
    // 1. Only an XHTML DOCTYPE whose public identifier lacks its "-//" is touched.
    const wxString doctypeOpening = "<!DOCTYPE html PUBLIC \"";
    wxString repaired = text;
    const size_t doctypeAt = repaired.find(doctypeOpening + "W3C");
    if (doctypeAt == wxString::npos) {
        return text;
    }

    // 2. Directly after the opening quote of the public identifier.
    if (InDoctypeRange(doctypeAt)) {
        repaired.insert(doctypeAt + doctypeOpening.length(), "-//");
    }

    // 3. The declaration directly followed by the DOCTYPE, in the text as passed in.
    const size_t declarationEnd = text.find("?><!DOCTYPE");
    if (declarationEnd == wxString::npos || !InDoctypeRange(declarationEnd)) {
        return repaired;
    }

    // 4. Between "?>" and "<!DOCTYPE"; the DOCTYPE's repair lies further on,
    // so the position is still that of the text as passed in.
    repaired.insert(declarationEnd + 2, "\n");

    // 5. Between the DOCTYPE's ">" and "<html".
    InsertAfterMarker(repaired, "\"><html ", 2, "\n\n");

    // 6. Between the DOCTYPE's ">" and "<ncx".
    const bool isNcx = InsertAfterMarker(repaired, "\"><ncx ", 2, "\n");

    // 7. After the public identifier's closing quote.
    InsertAfterMarker(repaired, "//EN\" \"http://", 5, isNcx ? "\n" : "\n ");

    // 8.
    return repaired;
}

wxString FixSvgPrefixes(const wxString& text)
{
    // Both patterns spell "svg": most chapters hold none and stay as they are.
    if (!text.Contains("svg")) {
        return text;
    }
    return wxString::FromUTF8(Utf8::FixSvgPrefixes(std::string(text.utf8_str())));
}

wxString RemoveMetaCharset(const wxString& text)
{
    return wxString::FromUTF8(Utf8::RemoveMetaCharset(std::string(text.utf8_str())));
}

wxString WithChapterDoctype(const wxString& tidied, const wxString& source)
{
    return wxString::FromUTF8(
        Utf8::WithChapterDoctype(std::string(tidied.utf8_str()), std::string(source.utf8_str())));
}

namespace Utf8 {

std::string RemoveMetaCharset(const std::string& text)
{
    const size_t headEnd = HeadEndTag(text);
    if (headEnd == std::string::npos) {
        return text;
    }

    // Only the head's own meta elements go; one in the body was put there on
    // purpose. Each match of "<meta[^>]+charset[^>]+>" before the head's end
    // tag: a "<meta", and "charset" with at least one character on either
    // side before the first ">" after it.
    std::string head;
    size_t copied = 0;
    bool removed = false;
    size_t meta = text.find("<meta");
    while (meta != std::string::npos && meta + 5 <= headEnd) {
        const size_t close = text.find('>', meta + 5);
        if (close == std::string::npos || close >= headEnd) {
            break; // every later "<meta" meets the same ">"
        }
        const size_t charset = text.find("charset", meta + 6);
        if (charset == std::string::npos || charset + 7 >= close) {
            meta = text.find("<meta", meta + 1);
            continue;
        }
        head.append(text, copied, meta - copied);
        copied = close + 1;
        removed = true;
        meta = text.find("<meta", copied);
    }
    if (!removed) {
        return text;
    }
    head.append(text, copied, std::string::npos);
    return head;
}

std::string WithChapterDoctype(const std::string& tidied, const std::string& source)
{
    // Tidy's strict rules make the chapter valid XHTML 1.1 too, and EPUB 2
    // readers and validators expect that DOCTYPE; a chapter of an EPUB 3
    // book, written with the HTML5 DOCTYPE, must keep it to stay valid
    // there, unless it uses entities that only XHTML declares.
    if (HasHtml5Doctype(source)) {
        const wxString html5 = WrittenForHtml5(wxString::FromUTF8(tidied));
        if (!html5.empty()) {
            return ReplaceTidyDoctype(std::string(html5.utf8_str()), Html5Doctype);
        }
    }
    return ReplaceTidyDoctype(tidied, Xhtml11Doctype);
}

} // namespace Utf8

} // namespace HtmlCleaner
