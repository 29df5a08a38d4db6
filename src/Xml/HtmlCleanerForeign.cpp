// The HTML cleaner's repairs of SVG and MathML islands in Tidy's clean
// output. Tidy reads a chapter as HTML, whose names ignore case, and writes
// every element and attribute name in lower case; SVG and MathML are XML
// vocabularies, where "viewbox" is not "viewBox". Tidy also wraps the text of
// a script in SVG in a CDATA section even when it is one already.

#include "Xml/HtmlCleaner.h"

#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"

namespace HtmlCleaner {

namespace {

// The mixed-case names of the two vocabularies, as HTML parsers restore them.
const char* const SvgElementNames[] = {
    "altGlyph",          "altGlyphDef",         "altGlyphItem",     "animateColor",      "animateMotion",
    "animateTransform",  "clipPath",            "feBlend",          "feColorMatrix",     "feComponentTransfer",
    "feComposite",       "feConvolveMatrix",    "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow",      "feFlood",             "feFuncA",          "feFuncB",           "feFuncG",
    "feFuncR",           "feGaussianBlur",      "feImage",          "feMerge",           "feMergeNode",
    "feMorphology",      "feOffset",            "fePointLight",     "feSpecularLighting", "feSpotLight",
    "feTile",            "feTurbulence",        "foreignObject",    "glyphRef",          "linearGradient",
    "radialGradient",    "textPath",
};

const char* const SvgAttributeNames[] = {
    "attributeName",     "attributeType",       "baseFrequency",    "baseProfile",       "calcMode",
    "clipPathUnits",     "contentScriptType",   "contentStyleType", "diffuseConstant",   "edgeMode",
    "externalResourcesRequired", "filterRes",   "filterUnits",      "glyphRef",          "gradientTransform",
    "gradientUnits",     "kernelMatrix",        "kernelUnitLength", "keyPoints",         "keySplines",
    "keyTimes",          "lengthAdjust",        "limitingConeAngle", "markerHeight",     "markerUnits",
    "markerWidth",       "maskContentUnits",    "maskUnits",        "numOctaves",        "pathLength",
    "patternContentUnits", "patternTransform",  "patternUnits",     "pointsAtX",         "pointsAtY",
    "pointsAtZ",         "preserveAlpha",       "preserveAspectRatio", "primitiveUnits", "refX",
    "refY",              "repeatCount",         "repeatDur",        "requiredExtensions", "requiredFeatures",
    "specularConstant",  "specularExponent",    "spreadMethod",     "startOffset",       "stdDeviation",
    "stitchTiles",       "surfaceScale",        "systemLanguage",   "tableValues",       "targetX",
    "targetY",           "textLength",          "viewBox",          "viewTarget",        "xChannelSelector",
    "yChannelSelector",  "zoomAndPan",
};

const char* const MathAttributeNames[] = {"definitionURL"};

using NameTable = std::unordered_map<std::string, std::string>;

std::string Lowered(std::string name)
{
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

template <size_t N>
NameTable MakeTable(const char* const (&names)[N])
{
    NameTable table;
    for (const char* name : names) {
        table.emplace(Lowered(name), name);
    }
    return table;
}

const NameTable& SvgElements()
{
    static const NameTable table = MakeTable(SvgElementNames);
    return table;
}

const NameTable& SvgAttributes()
{
    static const NameTable table = MakeTable(SvgAttributeNames);
    return table;
}

const NameTable& MathAttributes()
{
    static const NameTable table = MakeTable(MathAttributeNames);
    return table;
}

const NameTable& NoNames()
{
    static const NameTable table;
    return table;
}

enum class Vocabulary
{
    Html,
    Svg,
    Math,
};

/// The name as its vocabulary spells it; a prefix is kept, the local part looked up.
std::string Spelled(const std::string& name, const NameTable& table)
{
    if (table.empty()) {
        return name;
    }
    const size_t colon = name.rfind(':');
    const size_t local = colon == std::string::npos ? 0 : colon + 1;
    const auto found = table.find(Lowered(name.substr(local)));
    return found == table.end() ? name : name.substr(0, local) + found->second;
}

/// True when the lower-case ASCII word stands in the text in some case
/// (as in the text lowered byte by byte, which leaves other bytes alone).
bool ContainsNoCase(const std::string& text, const char* word)
{
    // std::tolower changes no byte beyond ASCII into an ASCII letter.
    const auto lowered = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const size_t length = std::char_traits<char>::length(word);
    for (size_t at = 0; at + length <= text.size(); ++at) {
        if ((text[at] | 0x20) != word[0]) {
            continue; // "s" and "S" alone pass ('s' is 0x73, 'S' 0x53)
        }
        size_t matched = 1;
        while (matched < length && lowered(text[at + matched]) == word[matched]) {
            ++matched;
        }
        if (matched == length) {
            return true;
        }
    }
    return false;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' || c == '.';
}

const std::string CdataOpen = "<![CDATA[";
const std::string CdataClose = "]]>";

/// A script's text written in one CDATA section: as it stands when it holds
/// one already, else wrapped in a section behind script comments, which
/// hide the markers from readers that take the page as HTML.
std::string InOneCdataSection(std::string text)
{
    if (text.find(CdataOpen) != std::string::npos) {
        return text;
    }
    // A section ends at the first "]]>": one in the text is split across two.
    for (size_t at = text.find(CdataClose); at != std::string::npos; at = text.find(CdataClose, at + 12)) {
        text.replace(at, CdataClose.size(), "]]]]><![CDATA[>");
    }
    return "//" + CdataOpen + "\n" + text + "\n//" + CdataClose;
}

/// The local part of a name, lower-cased.
std::string LocalLowered(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return Lowered(colon == std::string::npos ? name : name.substr(colon + 1));
}

/// Copies from `at` to the end of the construct `closing` ends (or to the
/// end of the text) and leaves `at` after it.
void CopyThrough(const std::string& text, size_t& at, const std::string& closing, std::string& out)
{
    const size_t end = text.find(closing, at);
    const size_t stop = end == std::string::npos ? text.size() : end + closing.size();
    out.append(text, at, stop - at);
    at = stop;
}

/// The position of the end tag of an element whose local name is
/// `loweredName` (compared without regard to case, any prefix) from `from` on; npos when none.
size_t FindEndTag(const std::string& text, const std::string& loweredName, size_t from)
{
    for (size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() && IsNameChar(text[end])) {
            ++end;
        }
        if (LocalLowered(text.substr(at + 2, end - at - 2)) == loweredName) {
            return at;
        }
    }
    return std::string::npos;
}

/// Reads the number written after the marker in the text and where the
/// two stand; false when the marker is not there.
bool MarkedNumber(const std::string& text, const std::string& marker, size_t& number, size_t& at, size_t& length)
{
    at = text.find(marker);
    if (marker.empty() || at == std::string::npos) {
        return false;
    }
    size_t digits = at + marker.size();
    number = 0;
    bool any = false;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        number = number * 10 + static_cast<size_t>(text[digits] - '0');
        ++digits;
        any = true;
    }
    length = digits - at;
    return any;
}

/// True when the script text is the marked one alone, in the CDATA section
/// Tidy wraps around a script's text.
bool HoldsOnlyTheMark(std::string content, size_t at, size_t length)
{
    content.erase(at, length);
    for (const char* wrapper : {"//<![CDATA[", "<![CDATA[", "//]]>", "]]>"}) {
        const size_t found = content.find(wrapper);
        if (found != std::string::npos) {
            content.erase(found, std::string(wrapper).size());
        }
    }
    return content.find_first_not_of(" \t\r\n\f") == std::string::npos;
}

class ForeignMarkupRepair
{
public:
    ForeignMarkupRepair(const std::string& text, const std::string& marker, const std::vector<std::string>& scripts)
        : m_text(text)
        , m_marker(marker)
        , m_scripts(scripts)
    {
        m_out.reserve(text.size());
    }

    std::string Run()
    {
        while (m_at < m_text.size()) {
            const size_t lt = m_text.find('<', m_at);
            if (lt == std::string::npos) {
                AppendText(m_text.size());
                break;
            }
            AppendText(lt);
            if (m_text.compare(m_at, 4, "<!--") == 0) {
                CopyThrough(m_text, m_at, "-->", m_out);
            } else if (m_text.compare(m_at, CdataOpen.size(), CdataOpen) == 0) {
                CopyThrough(m_text, m_at, CdataClose, m_out);
            } else if (m_text.compare(m_at, 2, "<?") == 0 || m_text.compare(m_at, 2, "<!") == 0) {
                CopyThrough(m_text, m_at, ">", m_out);
            } else if (m_text.compare(m_at, 2, "</") == 0) {
                EndTag();
            } else if (m_at + 1 < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_at + 1]))) {
                StartTag();
            } else {
                m_out += '<';
                ++m_at;
            }
        }
        return m_out;
    }

private:
    struct Open
    {
        Vocabulary own;      // the vocabulary of the element
        Vocabulary children; // the vocabulary of its child elements
    };

    /// Copies the text up to `end`. Between SVG or MathML elements, a blank
    /// that Tidy leaves before a line break goes: Tidy writes the line break
    /// as its indentation and reads it as a blank the next time.
    void AppendText(size_t end)
    {
        const size_t start = m_out.size();
        m_out.append(m_text, m_at, end - m_at);
        m_at = end;
        if (ChildVocabulary() == Vocabulary::Html ||
            m_out.find_first_not_of(" \t\r\n\f", start) != std::string::npos) {
            return;
        }
        std::string blank;
        for (size_t at = start; at < m_out.size(); ++at) {
            const char c = m_out[at];
            if (c == '\n') {
                while (!blank.empty() && (blank.back() == ' ' || blank.back() == '\t')) {
                    blank.pop_back();
                }
            }
            blank += c;
        }
        m_out.replace(start, std::string::npos, blank);
    }

    Vocabulary ChildVocabulary() const { return m_open.empty() ? Vocabulary::Html : m_open.back().children; }

    static const NameTable& ElementTable(Vocabulary vocabulary)
    {
        return vocabulary == Vocabulary::Svg ? SvgElements() : NoNames();
    }

    static const NameTable& AttributeTable(Vocabulary vocabulary)
    {
        switch (vocabulary) {
        case Vocabulary::Svg:
            return SvgAttributes();
        case Vocabulary::Math:
            return MathAttributes();
        case Vocabulary::Html:
            break;
        }
        return NoNames();
    }

    std::string ReadName()
    {
        const size_t start = m_at;
        while (m_at < m_text.size() && IsNameChar(m_text[m_at])) {
            ++m_at;
        }
        return m_text.substr(start, m_at - start);
    }

    void EndTag()
    {
        m_at += 2;
        const std::string name = ReadName();
        Vocabulary own = Vocabulary::Html;
        if (!m_open.empty()) {
            own = m_open.back().own;
            m_open.pop_back();
        }
        m_out += "</" + Spelled(name, ElementTable(own));
        CopyThrough(m_text, m_at, ">", m_out);
    }

    void StartTag()
    {
        ++m_at;
        const std::string name = ReadName();
        const std::string lowered = LocalLowered(name);
        const Vocabulary parent = ChildVocabulary();
        Open open {parent, parent};
        if (parent == Vocabulary::Html) {
            open.own = lowered == "svg" ? Vocabulary::Svg : lowered == "math" ? Vocabulary::Math : Vocabulary::Html;
            open.children = open.own;
        }
        if ((open.own == Vocabulary::Svg && lowered == "foreignobject") ||
            (open.own == Vocabulary::Math && lowered == "annotation-xml")) {
            open.children = Vocabulary::Html;
        }
        m_out += "<" + Spelled(name, ElementTable(open.own));
        const bool selfClosing = Attributes(AttributeTable(open.own));
        if (selfClosing) {
            return;
        }
        if (lowered == "script" || lowered == "style") {
            RawText(lowered, lowered == "script");
            return;
        }
        m_open.push_back(open);
    }

    /// Copies the attributes and the end of the start tag, spelling the
    /// names from the table; true when the tag closes its element.
    bool Attributes(const NameTable& names)
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '>') {
                m_out += c;
                ++m_at;
                return m_out.size() >= 2 && m_out[m_out.size() - 2] == '/';
            }
            if (c == '"' || c == '\'') {
                const size_t closing = m_text.find(c, m_at + 1);
                const size_t stop = closing == std::string::npos ? m_text.size() : closing + 1;
                m_out.append(m_text, m_at, stop - m_at);
                m_at = stop;
            } else if (IsNameChar(c) && !IsNameChar(m_out.back()) && m_out.back() != '=') {
                m_out += Spelled(ReadName(), names);
            } else {
                m_out += c;
                ++m_at;
            }
        }
        return true;
    }

    /// The text of a script or style element and its end tag; a script
    /// whose text was set aside gets it back in one CDATA section, in place
    /// of the one Tidy wrapped around the marker.
    void RawText(const std::string& loweredName, bool isScript)
    {
        const size_t end = FindEndTag(m_text, loweredName, m_at);
        const size_t stop = end == std::string::npos ? m_text.size() : end;
        const std::string content = m_text.substr(m_at, stop - m_at);
        size_t number = 0;
        size_t markAt = 0;
        size_t markLength = 0;
        if (!isScript || !MarkedNumber(content, m_marker, number, markAt, markLength) || number >= m_scripts.size()) {
            m_out += content;
        } else if (HoldsOnlyTheMark(content, markAt, markLength)) {
            m_out += InOneCdataSection(m_scripts[number]);
        } else {
            // Tidy put more into the script than its own text: nothing of it is lost.
            m_out += content.substr(0, markAt) + m_scripts[number] + content.substr(markAt + markLength);
        }
        m_at = stop;
        if (end != std::string::npos) {
            CopyThrough(m_text, m_at, ">", m_out);
        }
    }

    const std::string& m_text;
    const std::string& m_marker;
    const std::vector<std::string>& m_scripts;
    size_t m_at = 0;
    std::string m_out;
    std::vector<Open> m_open;
};

/// The elements that Tidy knows as holding nothing (it writes them without
/// content, whatever it read into them).
const char* const TidyEmptyElementNames[] = {
    "area",    "base",   "basefont", "bgsound", "br",    "col",    "command", "embed",
    "frame",   "hr",     "img",      "input",   "isindex", "keygen", "link",   "meta",
    "nextid",  "param",  "source",   "spacer",  "track", "wbr",
};

bool IsTidyEmptyElement(std::string_view name)
{
    for (const char* empty : TidyEmptyElementNames) {
        if (MarkupReader::SameName(name, empty)) {
            return true;
        }
    }
    return false;
}

bool IsForeignRoot(std::string_view name)
{
    return MarkupReader::SameName(name, "svg") || MarkupReader::SameName(name, "math");
}

} // namespace

wxString SetScriptTextsAside(const wxString& text, const wxString& marker, std::vector<wxString>& scriptTexts)
{
    scriptTexts.clear();
    std::string aside;
    std::vector<std::string> texts;
    if (!Utf8::SetScriptTextsAside(text.utf8_string(), marker.utf8_string(), aside, texts)) {
        return text;
    }
    for (const std::string& script : texts) {
        scriptTexts.push_back(wxString::FromUTF8(script));
    }
    return wxString::FromUTF8(aside);
}

wxString RepairForeignMarkup(const wxString& tidied, const wxString& marker, const std::vector<wxString>& scriptTexts)
{
    std::vector<std::string> scripts;
    for (const wxString& script : scriptTexts) {
        scripts.push_back(script.utf8_string());
    }
    return wxString::FromUTF8(Utf8::RepairForeignMarkup(tidied.utf8_string(), marker.utf8_string(), scripts));
}

namespace Utf8 {

bool SetScriptTextsAside(const std::string& utf8, const std::string& mark, std::string& aside,
                         std::vector<std::string>& scriptTexts)
{
    scriptTexts.clear();
    // A script element's name spells "script" in some case: most chapters hold none.
    if (!ContainsNoCase(utf8, "script")) {
        return false;
    }
    // A rule over the reader's tokens: the raw text after each script start
    // tag, up to its end tag. A start tag that lost its "svg:" prefix would
    // not match a prefixed end tag, and Tidy would take the rest of the
    // chapter into the script: an end tag of any prefix ends it, and is
    // written as the start tag is named.
    MarkupReader reader(utf8, MarkupReader::Unterminated::RunsToEnd, MarkupReader::RawTextEnd::AnyPrefix);
    MarkupEdits edits;
    MarkupReader::Token token;
    bool inScript = false;
    std::string_view startName;
    size_t textStart = 0;
    while (reader.Next(token)) {
        if (!inScript) {
            if (token.kind == MarkupReader::Kind::StartTag && token.closed &&
                MarkupReader::SameName(reader.LocalName(token), "script")) {
                inScript = true;
                startName = reader.Name(token);
                textStart = token.range.End();
            }
            continue;
        }
        if (token.kind == MarkupReader::Kind::RawText) {
            // A script never ended keeps its text where it stands.
            inScript = token.closed;
            continue;
        }
        inScript = false;
        if (token.kind != MarkupReader::Kind::EndTag) {
            continue;
        }
        const MarkupReader::Range text{textStart, token.range.start - textStart};
        const std::string_view content = reader.Text(text);
        if (content.find_first_not_of(" \t\r\n\f") != std::string_view::npos) {
            edits.Replace(text, mark + std::to_string(scriptTexts.size()));
            scriptTexts.emplace_back(content);
        }
        if (token.closed) {
            edits.Replace(token.range, "</" + std::string(startName) + ">");
        }
    }
    if (scriptTexts.empty()) {
        return false;
    }
    aside = edits.Apply(utf8);
    return true;
}

bool CloseEmptyElementsInForeign(const std::string& utf8, std::string& closed)
{
    if (!ContainsNoCase(utf8, "svg") && !ContainsNoCase(utf8, "math")) {
        return false;
    }
    // Tidy reads what an svg or math element holds as XML, nesting each
    // start tag that is not written empty, and writes "<br>" there as an
    // element that holds whatever follows it up to its parent's end: then
    // empty, dropping all of it. Written "<br />", it holds nothing, which
    // is what HTML means by it; Tidy drops a stray "</br>" on its own.
    MarkupReader reader(utf8);
    MarkupEdits edits;
    MarkupReader::Token token;
    // The svg and math elements open around, as Tidy ends them: an end tag
    // ends the nearest of its name and those opened inside it.
    std::vector<std::string_view> open;
    // How many of each name are open: an end tag that ends none is passed
    // over without a search, so stray end tags cost nothing and every
    // element searched past is ended with the one found.
    size_t openSvg = 0;
    size_t openMath = 0;
    auto countOf = [&](std::string_view name) -> size_t& {
        return MarkupReader::SameName(name, "svg") ? openSvg : openMath;
    };
    while (reader.Next(token)) {
        const std::string_view name = reader.Name(token);
        if (token.kind == MarkupReader::Kind::StartTag && IsForeignRoot(name)) {
            open.push_back(name);
            ++countOf(name);
        } else if (token.kind == MarkupReader::Kind::EndTag && IsForeignRoot(name)) {
            for (size_t at = open.size(); countOf(name) != 0 && at > 0; --at) {
                if (MarkupReader::SameName(open[at - 1], name)) {
                    for (size_t ended = at - 1; ended < open.size(); ++ended) {
                        --countOf(open[ended]);
                    }
                    open.resize(at - 1);
                    break;
                }
            }
        } else if (!open.empty() && token.kind == MarkupReader::Kind::StartTag && IsTidyEmptyElement(name)) {
            if (token.closed) {
                // Before the ">"; the blank ends an unquoted value ("src=a.png").
                edits.Insert(token.range.End() - 1, " /");
            } else if (token.range.End() < utf8.size()) {
                // Cut short by a "<" ("<br<b>"), which Tidy would read as
                // part of the tag, the rest of the element inside it.
                edits.Insert(token.range.End(), "/>");
            }
        }
    }
    if (edits.Empty()) {
        return false;
    }
    closed = edits.Apply(utf8);
    return true;
}

std::string RepairForeignMarkup(const std::string& tidied, const std::string& marker,
                                const std::vector<std::string>& scriptTexts)
{
    // Most chapters hold neither vocabulary nor a script: nothing to scan.
    if (scriptTexts.empty() && tidied.find("svg") == std::string::npos && tidied.find("math") == std::string::npos) {
        return tidied;
    }
    return ForeignMarkupRepair(tidied, marker, scriptTexts).Run();
}

} // namespace Utf8

} // namespace HtmlCleaner
