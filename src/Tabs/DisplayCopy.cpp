#include "Tabs/DisplayCopy.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include "Util/SessionToken.h"
#include "Xml/DomUtil.h"

namespace DisplayCopy {

namespace {

const XMLCh* const XhtmlNamespace = u"http://www.w3.org/1999/xhtml";

// The marks the copy adds. Each is a plain insertion made only of letters,
// digits, "-", "/", ":", "=" and blanks, so the engine writes it back as it
// stood wherever it ended up (a tag, an attribute value, a comment, text),
// and storing can take it out again without reading the markup. Each holds
// the run's own random word: storing takes out only the marks this run
// made, never a look-alike that came in with pasted markup or that the user
// typed as text.
struct Marks
{
    // A script gets a type no engine executes; the XHTML copy needs its value quoted.
    std::wstring inertTypeQuoted;
    // Unquoted in HTML, where a quote would end a value the mark falls into;
    // the blank after it keeps a following "/" out of the value.
    std::wstring inertTypeBare;
    // Put before a handler's name ("onload") and a script's own "type".
    std::wstring keptNamePrefix;
    // Put before "javascript:" inside an attribute value: the URL's scheme becomes one no engine runs.
    std::wstring inertSchemePrefix;
    // Put before the target of a style-sheet instruction that names a transform:
    // the engine would replace the chapter by the transform's output, scripts and all.
    std::wstring inertInstructionPrefix;
};

const Marks& TheMarks()
{
    static const Marks marks = [] {
        const std::wstring token = SessionToken().ToStdWstring();
        Marks m;
        m.inertTypeQuoted = L" type=\"text/x-quillery-" + token + L"-inert\"";
        m.inertTypeBare = L" type=text/x-quillery-" + token + L"-inert ";
        m.keptNamePrefix = L"data-quillery-" + token + L"-";
        m.inertSchemePrefix = L"x-quillery-" + token + L"-inert:";
        m.inertInstructionPrefix = L"x-quillery-" + token + L"-inert-";
        return m;
    }();
    return marks;
}

const std::vector<std::wstring> VoidElements = {L"area", L"base", L"br", L"col", L"embed", L"hr", L"img",
                                                L"input", L"link", L"meta", L"param", L"source", L"track", L"wbr"};

// Elements whose content the HTML parser reads as text up to their end tag.
const std::vector<std::wstring> RawTextElements = {L"script", L"style", L"textarea", L"title", L"xmp",
                                                   L"iframe", L"noembed", L"noframes", L"noscript", L"plaintext"};

bool IsOneOf(const std::wstring& lowerName, const std::vector<std::wstring>& names)
{
    return std::find(names.begin(), names.end(), lowerName) != names.end();
}

// Markup names and schemes are compared in ASCII case only.
wchar_t LowerChar(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) {
        c = LowerChar(c);
    }
    return text;
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The HTML parser's blanks (a carriage return reaches it as a line feed).
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
}

bool StartsWithAt(const std::wstring& text, size_t at, const std::wstring& what, bool ignoreCase)
{
    if (at + what.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i < what.size(); ++i) {
        const wchar_t a = ignoreCase ? LowerChar(text[at + i]) : text[at + i];
        const wchar_t b = ignoreCase ? LowerChar(what[i]) : what[i];
        if (a != b) {
            return false;
        }
    }
    return true;
}

struct Attribute
{
    size_t nameStart = 0;
    size_t nameEnd = 0;
    bool hasValue = false;
    size_t valueStart = 0; // the value's characters, without its quotes
    size_t valueEnd = 0;
};

struct StartTag
{
    size_t nameStart = 0;
    size_t nameEnd = 0;
    std::vector<Attribute> attributes;
    size_t end = 0;          // just after the closing ">"
    size_t slash = 0;        // where the closing "/>" begins, when self-closed
    bool selfClosed = false;
};

// Where reads of the text's start tags ran out of text. Reading is the same
// from any given place between attributes whatever came before it, so a read
// that comes to a place an unclosed read passed runs out of text as well: a
// text of many tags that never close is read once, not once per tag.
class UnclosedReads
{
public:
    explicit UnclosedReads(const std::wstring& text)
        : m_passed(text.size() + 1, false), m_lastDouble(text.rfind(L'"')), m_lastSingle(text.rfind(L'\''))
    {
    }

    bool Passed(size_t at) const { return m_passed[at]; }
    // No quote of its kind closes the one at `at`.
    bool LastQuote(size_t at, wchar_t quote) const { return at == (quote == L'"' ? m_lastDouble : m_lastSingle); }
    void Remember(const std::vector<size_t>& places)
    {
        for (size_t at : places) {
            m_passed[at] = true;
        }
    }

private:
    std::vector<bool> m_passed;
    size_t m_lastDouble;
    size_t m_lastSingle;
};

// Reads the start tag whose "<" stands at `at` the way the HTML parser does:
// names end at a blank, "/" or ">" (so "<img/src=x/onerror=y>" has two
// attributes), quoted values run to their own quote whatever they hold, an
// unquoted value runs to a blank or ">", a stray "/" separates attributes.
// A well-formed XML tag reads the same way. False when the text ends inside
// the tag, which the parser then drops.
bool ReadStartTag(const std::wstring& text, size_t at, StartTag& tag, UnclosedReads* unclosed = nullptr)
{
    std::vector<size_t> places;
    const auto runsOut = [&] {
        if (unclosed) {
            unclosed->Remember(places);
        }
        return false;
    };
    const size_t size = text.size();
    size_t i = at + 1;
    tag = StartTag();
    tag.nameStart = i;
    while (i < size && !IsBlank(text[i]) && text[i] != L'/' && text[i] != L'>') {
        ++i;
    }
    tag.nameEnd = i;
    for (;;) {
        while (i < size && (IsBlank(text[i]) || text[i] == L'/')) {
            if (text[i] == L'/' && i + 1 < size && text[i + 1] == L'>') {
                tag.selfClosed = true;
                tag.slash = i;
                tag.end = i + 2;
                return true;
            }
            ++i;
        }
        if (unclosed) {
            if (unclosed->Passed(i)) {
                return runsOut();
            }
            places.push_back(i);
        }
        if (i >= size) {
            return runsOut();
        }
        if (text[i] == L'>') {
            tag.end = i + 1;
            return true;
        }
        Attribute attribute;
        attribute.nameStart = i;
        ++i; // a first "=" belongs to the name
        while (i < size && !IsBlank(text[i]) && text[i] != L'/' && text[i] != L'>' && text[i] != L'=') {
            ++i;
        }
        attribute.nameEnd = i;
        while (i < size && IsBlank(text[i])) {
            ++i;
        }
        if (i < size && text[i] == L'=') {
            ++i;
            while (i < size && IsBlank(text[i])) {
                ++i;
            }
            if (i >= size) {
                return runsOut();
            }
            if (text[i] == L'"' || text[i] == L'\'') {
                const size_t close =
                    unclosed && unclosed->LastQuote(i, text[i]) ? std::wstring::npos : text.find(text[i], i + 1);
                if (close == std::wstring::npos) {
                    return runsOut();
                }
                attribute.hasValue = true;
                attribute.valueStart = i + 1;
                attribute.valueEnd = close;
                i = close + 1;
            } else if (text[i] != L'>') {
                attribute.hasValue = true;
                attribute.valueStart = i;
                while (i < size && !IsBlank(text[i]) && text[i] != L'>') {
                    ++i;
                }
                attribute.valueEnd = i;
            }
        }
        tag.attributes.push_back(attribute);
    }
}

std::wstring TagName(const std::wstring& text, const StartTag& tag)
{
    return text.substr(tag.nameStart, tag.nameEnd - tag.nameStart);
}

// The name without its namespace prefix, in lower case: "svg:script" is a script.
std::wstring LocalName(const std::wstring& name)
{
    const size_t colon = name.rfind(L':');
    return Lower(colon == std::wstring::npos ? name : name.substr(colon + 1));
}

// One character of an attribute value as the engine reads it, and where its
// text begins in the markup.
struct ValueChar
{
    wchar_t c;
    size_t from;
};

// The value with its character references read (numeric ones, and the named
// ones that spell a scheme's separator or the blanks a URL drops) and without
// tabs and line breaks, which URLs ignore wherever they stand.
std::vector<ValueChar> UrlCharacters(const std::wstring& text, size_t start, size_t end)
{
    static const std::pair<const wchar_t*, wchar_t> Named[] = {
        {L"&colon;", L':'}, {L"&Tab;", L'\t'}, {L"&NewLine;", L'\n'}};
    std::vector<ValueChar> chars;
    size_t i = start;
    while (i < end) {
        const size_t from = i;
        wchar_t c = text[i];
        if (c == L'&' && i + 1 < end && text[i + 1] == L'#') {
            size_t j = i + 2;
            const bool hex = j < end && (text[j] == L'x' || text[j] == L'X');
            if (hex) {
                ++j;
            }
            unsigned long code = 0;
            const size_t digits = j;
            while (j < end && (hex ? std::iswxdigit(text[j]) : std::iswdigit(text[j]))) {
                const wchar_t d = LowerChar(text[j]);
                const unsigned long value = d >= L'a' ? d - L'a' + 10 : d - L'0';
                if (code < 0x110000) {
                    code = code * (hex ? 16 : 10) + value;
                }
                ++j;
            }
            if (j > digits) {
                if (j < end && text[j] == L';') {
                    ++j;
                }
                c = code < 0x110000 ? static_cast<wchar_t>(code) : L'\xFFFD';
                i = j;
            } else {
                ++i;
            }
        } else {
            bool named = false;
            for (const auto& entry : Named) {
                const std::wstring reference(entry.first);
                if (c == L'&' && i + reference.size() <= end && StartsWithAt(text, i, reference, false)) {
                    c = entry.second;
                    i += reference.size();
                    named = true;
                    break;
                }
            }
            if (!named) {
                ++i;
            }
        }
        if (c != L'\t' && c != L'\n' && c != L'\r') {
            chars.push_back({c, from});
        }
    }
    return chars;
}

using Insertions = std::map<size_t, std::wstring>;

// Marks every "javascript:" in the value, however its letters are written,
// so that no attribute (an href, an xlink:href, an animation's target value)
// hands the engine a script URL.
void MarkScriptUrls(const std::wstring& text, const Attribute& attribute, Insertions& insertions)
{
    static const std::wstring Scheme = L"javascript:";
    const std::vector<ValueChar> chars = UrlCharacters(text, attribute.valueStart, attribute.valueEnd);
    for (size_t i = 0; i + Scheme.size() <= chars.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < Scheme.size() && match; ++k) {
            match = LowerChar(chars[i + k].c) == Scheme[k];
        }
        if (match) {
            insertions.emplace(chars[i].from, TheMarks().inertSchemePrefix);
        }
    }
}

void NeutraliseTag(const std::wstring& text, const StartTag& tag, bool asXhtml, Insertions& insertions)
{
    const bool isScript = LocalName(TagName(text, tag)) == L"script";
    if (isScript) {
        insertions.emplace(tag.nameEnd, asXhtml ? TheMarks().inertTypeQuoted : TheMarks().inertTypeBare);
    }
    for (const Attribute& attribute : tag.attributes) {
        const std::wstring name = Lower(text.substr(attribute.nameStart, attribute.nameEnd - attribute.nameStart));
        // Handlers have no namespace prefix; in HTML any letter case names one.
        // A frame's "srcdoc" is a whole page of the same origin, scripts live.
        if (name.compare(0, 2, L"on") == 0 || name == L"srcdoc" || (isScript && name == L"type")) {
            insertions.emplace(attribute.nameStart, TheMarks().keptNamePrefix);
        }
        if (attribute.hasValue) {
            MarkScriptUrls(text, attribute, insertions);
        }
    }
}

std::wstring Apply(const std::wstring& text, const Insertions& insertions)
{
    std::wstring result;
    result.reserve(text.size() + insertions.size() * 32);
    size_t done = 0;
    for (const auto& insertion : insertions) {
        result.append(text, done, insertion.first - done);
        result += insertion.second;
        done = insertion.first;
    }
    result.append(text, done, std::wstring::npos);
    return result;
}

// Where the markup that starts at `at` ("<!--", "<![CDATA[", "<?", "<!", "</")
// ends; npos when it does not end.
size_t EndOfOtherMarkup(const std::wstring& text, size_t at, bool html)
{
    auto after = [&text](size_t from, const wchar_t* close) {
        const size_t found = text.find(close, from);
        return found == std::wstring::npos ? found : found + std::wcslen(close);
    };
    if (StartsWithAt(text, at, L"<!--", false)) {
        return after(at + 4, L"-->");
    }
    if (!html && StartsWithAt(text, at, L"<![CDATA[", false)) {
        return after(at + 9, L"]]>");
    }
    if (!html && text[at + 1] == L'?') {
        return after(at + 2, L"?>");
    }
    if (!html && text[at + 1] == L'!') {
        // A document type: its quoted identifiers may hold ">".
        for (size_t i = at + 2; i < text.size(); ++i) {
            if (text[i] == L'"' || text[i] == L'\'') {
                i = text.find(text[i], i + 1);
                if (i == std::wstring::npos) {
                    return i;
                }
            } else if (text[i] == L'>') {
                return i + 1;
            }
        }
        return std::wstring::npos;
    }
    return after(at + 1, L">");
}

// Calls onTag for every start tag, in order, as the parser meets them:
// comments, CDATA sections, processing instructions and the document type
// are passed over, and in HTML the text of raw-text elements too.
template <typename OnTag>
void ForEachStartTag(const std::wstring& text, bool html, OnTag onTag)
{
    const std::wstring lower = html ? Lower(text) : std::wstring();
    UnclosedReads unclosed(text);
    size_t i = text.find(L'<');
    while (i != std::wstring::npos && i + 1 < text.size()) {
        StartTag tag;
        size_t next = i + 1;
        if (IsAsciiLetter(text[i + 1]) || (!html && text[i + 1] != L'!' && text[i + 1] != L'?' &&
                                            text[i + 1] != L'/' && !IsBlank(text[i + 1]))) {
            if (ReadStartTag(text, i, tag, &unclosed)) {
                onTag(tag);
                next = tag.end;
                const std::wstring name = Lower(TagName(text, tag));
                if (html && !tag.selfClosed && IsOneOf(name, RawTextElements)) {
                    const size_t close = lower.find(L"</" + name, next);
                    next = close == std::wstring::npos ? text.size() : close;
                }
            }
        } else if (text[i + 1] == L'!' || text[i + 1] == L'?' || text[i + 1] == L'/') {
            next = EndOfOtherMarkup(text, i, html);
            if (next == std::wstring::npos) {
                return;
            }
        }
        i = text.find(L'<', next);
    }
}

// Marks the XML style-sheet instructions other than plain CSS ones.
void MarkTransforms(const std::wstring& text, Insertions& insertions)
{
    static const std::wstring Instruction = L"<?xml-stylesheet";
    for (size_t at = text.find(Instruction); at != std::wstring::npos; at = text.find(Instruction, at + 1)) {
        const size_t end = text.find(L"?>", at);
        const std::wstring body = Lower(text.substr(at, end == std::wstring::npos ? end : end - at));
        if (body.find(L"text/css") == std::wstring::npos) {
            insertions.emplace(at + 2, TheMarks().inertInstructionPrefix);
        }
    }
}

} // namespace

bool IsXhtmlDocument(const wxString& chapterText)
{
    const wxString text = DomUtil::ExpandDoctypeEntities(chapterText);
    if (!DomUtil::IsWellFormed(text)) {
        return false;
    }
    try {
        DomDocumentPtr document = DomUtil::LoadTextIntoDocument(text);
        const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
        if (!root) {
            return false;
        }
        // Declarations the copy could not expand would bring markup into the
        // page that the copy never saw as such; the HTML parser ignores them.
        const xercesc::DOMDocumentType* type = document->getDoctype();
        const XMLCh* subset = type ? type->getInternalSubset() : nullptr;
        for (const XMLCh* c = subset; c && *c; ++c) {
            if (!IsBlank(static_cast<wchar_t>(*c))) {
                return false;
            }
        }
        return xercesc::XMLString::equals(root->getNamespaceURI(), XhtmlNamespace);
    } catch (...) {
        // A text the checker passed but the parser refuses is shown as HTML.
        return false;
    }
}

wxString NeutraliseScripts(const wxString& text, bool asXhtml)
{
    const std::wstring source = text.ToStdWstring();
    Insertions insertions;
    if (asXhtml) {
        // Well-formed XML leaves no doubt where its tags are.
        ForEachStartTag(source, false, [&](const StartTag& tag) { NeutraliseTag(source, tag, true, insertions); });
        MarkTransforms(source, insertions);
    } else {
        // The HTML parser's idea of where a tag starts depends on all that
        // came before (comments, raw text, quotes); rather than follow it,
        // every "<" that could open a tag is read as one. Marks that land
        // in text or in a value are harmless and come out again on storing.
        UnclosedReads unclosed(source);
        for (size_t i = source.find(L'<'); i != std::wstring::npos; i = source.find(L'<', i + 1)) {
            StartTag tag;
            if (i + 1 < source.size() && IsAsciiLetter(source[i + 1]) && ReadStartTag(source, i, tag, &unclosed)) {
                NeutraliseTag(source, tag, false, insertions);
            }
        }
    }
    return wxString(Apply(source, insertions));
}

wxString RestoreScripts(const wxString& text)
{
    const Marks& marks = TheMarks();
    const std::wstring source = text.ToStdWstring();
    // Every mark holds "quillery-<token>-"; each place that holds it is
    // looked at once, and the text between marks is copied once, so a page
    // with many marks stores as fast as one with none.
    const std::wstring core = L"quillery-" + SessionToken().ToStdWstring() + L"-";
    const std::wstring* const wholeMarks[] = {&marks.inertTypeQuoted, &marks.inertTypeBare, &marks.inertSchemePrefix,
                                              &marks.inertInstructionPrefix};
    std::wstring result;
    result.reserve(source.size());
    size_t done = 0;
    for (size_t at = source.find(core); at != std::wstring::npos;) {
        size_t start = std::wstring::npos;
        size_t length = 0;
        auto matches = [&](const std::wstring& mark) {
            const size_t offset = mark.find(core);
            if (at < done + offset || !StartsWithAt(source, at - offset, mark, false)) {
                return false;
            }
            start = at - offset;
            length = mark.size();
            return true;
        };
        bool found = false;
        for (const std::wstring* mark : wholeMarks) {
            if (matches(*mark)) {
                found = true;
                break;
            }
        }
        // The engine writes HTML attribute names in lower case; text keeps its own.
        if (!found && matches(marks.keptNamePrefix)) {
            // The name is read as it stands once the other marks are out.
            size_t name = start + length;
            for (bool skipped = true; skipped;) {
                skipped = false;
                for (const std::wstring* mark : wholeMarks) {
                    if (StartsWithAt(source, name, *mark, false)) {
                        name += mark->size();
                        skipped = true;
                        break;
                    }
                }
            }
            found = StartsWithAt(source, name, L"on", true) || StartsWithAt(source, name, L"type", true) ||
                    StartsWithAt(source, name, L"srcdoc", true);
        }
        if (found) {
            result.append(source, done, start - done);
            done = start + length;
            at = source.find(core, done);
        } else {
            at = source.find(core, at + 1);
        }
    }
    result.append(source, done, std::wstring::npos);
    return wxString(result);
}

wxString ExpandSelfClosedElements(const wxString& text)
{
    const std::wstring source = text.ToStdWstring();
    std::wstring result;
    result.reserve(source.size());
    size_t done = 0;
    ForEachStartTag(source, true, [&](const StartTag& tag) {
        const std::wstring name = TagName(source, tag);
        if (!tag.selfClosed || IsOneOf(Lower(name), VoidElements)) {
            return;
        }
        size_t keep = tag.slash;
        while (keep > tag.nameEnd && IsBlank(source[keep - 1])) {
            --keep;
        }
        result.append(source, done, keep - done);
        result += L"></" + name + L">";
        done = tag.end;
    });
    result.append(source, done, std::wstring::npos);
    return wxString(result);
}

wxString MakeDisplayText(const wxString& chapterText, bool asXhtml)
{
    // The engine would expand the chapter's own entities into live markup
    // behind the copy's back; expanded here, their markup is neutralised too.
    const wxString neutral = NeutraliseScripts(DomUtil::ExpandDoctypeEntities(chapterText), asXhtml);
    return asXhtml ? neutral : ExpandSelfClosedElements(neutral);
}

namespace {

wxString CopyFilename(const wxString& chapterFilename, const char* purpose, bool asXhtml)
{
    return "." + wxFileName(chapterFilename).GetName() + purpose + (asXhtml ? ".xhtml" : ".html");
}

} // namespace

wxString DisplayFilename(const wxString& chapterFilename, bool asXhtml)
{
    return CopyFilename(chapterFilename, ".quillery-view", asXhtml);
}

wxString PreviewFilename(const wxString& chapterFilename, bool asXhtml)
{
    return CopyFilename(chapterFilename, ".quillery-preview", asXhtml);
}

} // namespace DisplayCopy
