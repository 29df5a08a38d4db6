#include "Xml/HtmlCleaner.h"

#include <cctype>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include <tidy/tidybuffio.h>
#include <wx/debug.h>
#include <wx/regex.h>

namespace HtmlCleaner {

const wxString GeneratedClassPrefix = "vgc";
const wxString GeneratedClassPattern = GeneratedClassPrefix + "-(\\d+)";
const wxString SvgTagList =
    "a,altGlyph,altGlyphDef,altGlyphItem,animate,animateColor,animateMotion,animateTransform,"
    "circle,clipPath,color-profile,cursor,definition-src,defs,desc,ellipse,feBlend,"
    "feColorMatrix,feComponentTransfer,feComposite,feConvolveMatrix,feDiffuseLighting,"
    "feDisplacementMap,feDistantLight,feFlood,feFuncA,feFuncB,feFuncG,feFuncR,feGaussianBlur,"
    "feImage,feMerg,feMergeNode,feMorphology,feOffset,fePointLight,feSpecularLighting,"
    "feSpotLight,feTile,feTurbulence,filter,font,font-face,font-face-format,font-face-name,"
    "font-face-src,font-face-uri,foreignObject,g,glyph,glyphRef,hkern,image,line,"
    "linearGradient,marker,mask,metadata,missing-glyph,mpath,path,pattern,polygon,polyline,"
    "radialGradient,rect,script,set,stop,style,svg,switch,symbol,text,textPath,title,tref,"
    "tspan,use,view,vkern";
const wxString Html5BlockTagList =
    "article,aside,audio,canvas,datagrid,details,dialog,figcaption,figure,footer,header,"
    "hgroup,menu,nav,section,source,summary,video";
const wxString Html5InlineTagList = "command,mark,meter,progress,rp,rt,ruby,time";
const wxString TidyBlockLevelTags = SvgTagList + "," + Html5BlockTagList;
const wxString TidyInlineTags = Html5InlineTagList;

namespace {

struct TidyDocReleaser
{
    void operator()(TidyDoc document) const { tidyRelease(document); }
};
using TidyDocHolder = std::unique_ptr<std::remove_pointer_t<TidyDoc>, TidyDocReleaser>;

/// A Tidy buffer that is freed when the holder goes.
class TidyBufferHolder
{
public:
    TidyBufferHolder() { tidyBufInit(&m_buffer); }
    ~TidyBufferHolder() { tidyBufFree(&m_buffer); }
    TidyBufferHolder(const TidyBufferHolder&) = delete;
    TidyBufferHolder& operator=(const TidyBufferHolder&) = delete;

    /// The buffer, for Tidy to fill.
    TidyBuffer* Get() { return &m_buffer; }
    /// The buffer's bytes decoded as UTF-8; empty when it is empty or not UTF-8.
    wxString Utf8Text() const
    {
        if (m_buffer.bp == nullptr || m_buffer.size == 0) {
            return wxString();
        }
        return wxString::FromUTF8(reinterpret_cast<const char*>(m_buffer.bp), m_buffer.size);
    }

private:
    TidyBuffer m_buffer;
};

/// A Tidy document whose diagnostics go into its own buffer. The buffer is
/// attached before any option is set: Tidy reports a rejected option value on
/// its error sink, which is standard error until then.
class QuietTidyDoc
{
public:
    QuietTidyDoc() : m_document(tidyCreate()) { tidySetErrorBuffer(m_document.get(), m_errors.Get()); }

    /// The Tidy document, valid while this object lives.
    TidyDoc Get() const { return m_document.get(); }

private:
    // Declared first so that it outlives the document that writes into it.
    TidyBufferHolder m_errors;
    TidyDocHolder m_document;
};

enum class OptionValue
{
    Yes,
    No,
    Auto,
    Number,
    Text,
    TagList,        // text that declares tags; an empty list is not set at all
    CharEncoding,   // input and output encoding together, by tidySetCharEncoding
};

enum ModeSet : unsigned
{
    InClean = 1u << 0,
    InXml = 1u << 1,
    InBoth = InClean | InXml,
};

struct TidyOptionRow
{
    unsigned modes;
    const char* name;
    OptionValue value;
    long number;
    wxString text;
};

/// Sets one option; false when Tidy does not know the option or refuses the value.
bool ApplyOption(TidyDoc document, const TidyOptionRow& row)
{
    if (row.value == OptionValue::CharEncoding) {
        return tidySetCharEncoding(document, row.text.utf8_str()) == 0;
    }
    const TidyOptionId id = tidyOptGetIdForName(row.name);
    if (id == N_TIDY_OPTIONS) {
        return false;
    }
    // Tidy 5 keeps some of the old yes/no options (indent, merge-divs, ...)
    // as integers with a third, automatic state; those take the state numbers.
    const bool isBoolean = tidyOptGetType(tidyGetOption(document, id)) == TidyBoolean;
    switch (row.value) {
    case OptionValue::Yes:
        return isBoolean ? tidyOptSetBool(document, id, yes) : tidyOptSetInt(document, id, TidyYesState);
    case OptionValue::No:
        return isBoolean ? tidyOptSetBool(document, id, no) : tidyOptSetInt(document, id, TidyNoState);
    case OptionValue::Auto:
        return tidyOptSetInt(document, id, TidyAutoState);
    case OptionValue::Number:
        return tidyOptSetInt(document, id, static_cast<unsigned long>(row.number));
    case OptionValue::Text:
    case OptionValue::TagList:
        return tidyOptSetValue(document, id, row.text.utf8_str());
    case OptionValue::CharEncoding:
        break;
    }
    return false;
}

/// Calls visit(start, length, group 1) for every non-overlapping match of the
/// pattern, from left to right; positions count characters of the text.
template <typename Visit>
void ForEachMatch(const wxRegEx& pattern, const wxString& text, Visit visit)
{
    size_t offset = 0;
    while (offset < text.length()) {
        const wxString rest = text.Mid(offset);
        if (!pattern.Matches(rest, offset > 0 ? wxRE_NOTBOL : 0)) {
            return;
        }
        size_t start = 0;
        size_t length = 0;
        pattern.GetMatch(&start, &length, 0);
        visit(offset + start, length, pattern.GetMatch(rest, 1));
        offset += start + (length > 0 ? length : 1);
    }
}

// Tidy 5.6 cannot start its class counter at a given number, so the clean
// mode generates its classes under a prefix found nowhere in the chapter and
// renames them afterwards. The prefix must not appear in the chapter with its
// tags taken out either: Tidy joins the text on both sides of an element it
// drops, and the join must not spell the prefix.
wxString UnusedClassPrefix(const wxString& text)
{
    // Every "<...>" taken out, as a regular expression would, in one pass.
    wxString untagged;
    size_t copied = 0;
    for (size_t open = text.find('<'); open != wxString::npos; open = text.find('<', copied)) {
        const size_t close = text.find('>', open);
        if (close == wxString::npos) {
            break;
        }
        untagged.append(text, copied, open - copied);
        copied = close + 1;
    }
    untagged.append(text, copied, wxString::npos);
    wxString prefix = "quillerytidy";
    while (text.Contains(prefix) || untagged.Contains(prefix)) {
        prefix += "x";
    }
    return prefix;
}

/// The tidied text with each class named temporaryPrefix + N renamed to
/// "vgc-" + (classStart + N), so that new classes follow the chapter's old ones.
wxString RenumberGeneratedClasses(const wxString& tidied, const wxString& temporaryPrefix, int classStart)
{
    const wxRegEx generated(temporaryPrefix + "(\\d+)");
    wxString renamed;
    size_t copied = 0;
    ForEachMatch(generated, tidied, [&](size_t start, size_t length, const wxString& digits) {
        unsigned long long number = 0;
        digits.ToULongLong(&number);
        renamed << tidied.Mid(copied, start - copied) << GeneratedClassPrefix << "-"
                << static_cast<unsigned long long>(classStart) + number;
        copied = start + length;
    });
    renamed << tidied.Mid(copied);
    return renamed;
}

// Tidy 5.6, adding the XML declaration to a document in which it found no
// node at all (plain text, a stray end tag), leaves the new node unlinked,
// fails its own integrity check and ends the process. A parse without the
// declaration tells beforehand whether the text gives Tidy any node.
bool TidyFindsAnyXmlNode(const wxString& text)
{
    // A start tag always gives an element: the costly probe parse is only
    // needed for texts without one.
    static const wxRegEx startTag("<[A-Za-z_][^<>]*>", wxRE_ADVANCED);
    if (startTag.Matches(text)) {
        return true;
    }
    const QuietTidyDoc probe;
    // Without a start tag there is no tag to declare.
    SetTidyOptions(probe.Get(), TidyMode::Xml, wxString(), wxString(), wxString());
    tidyOptSetBool(probe.Get(), TidyXmlDecl, no);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    tidyParseString(probe.Get(), utf8.data());
    return tidyGetChild(tidyGetRoot(probe.Get())) != nullptr;
}

/// Every name after a "<" or "</" in the text, ASCII letters lower-cased,
/// and the local part of a prefixed one. One pass; the names are short.
std::set<std::string> ElementNamesIn(const wxString& text)
{
    std::set<std::string> names;
    std::string name;
    const wxString::const_iterator end = text.end();
    for (wxString::const_iterator it = text.begin(); it != end; ++it) {
        if (*it != '<') {
            continue;
        }
        wxString::const_iterator at = it + 1;
        if (at != end && *at == '/') {
            ++at;
        }
        name.clear();
        for (; at != end; ++at) {
            char c = 0;
            if (!(*at).GetAsChar(&c) || !(std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' ||
                                           c == '_' || c == '.')) {
                break;
            }
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!name.empty()) {
            names.insert(name);
            const size_t colon = name.rfind(':');
            if (colon != std::string::npos) {
                names.insert(name.substr(colon + 1));
            }
        }
    }
    return names;
}

/// The tags of the comma-separated list whose lower-cased names are among the names, in list order.
wxString TagsAmong(const wxString& tagList, const std::set<std::string>& names)
{
    wxString kept;
    const std::string list = tagList.ToStdString();
    std::string lowered;
    for (size_t start = 0; start < list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        lowered.assign(list, start, comma - start);
        for (char& c : lowered) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!lowered.empty() && names.count(lowered) != 0) {
            if (!kept.empty()) {
                kept += ",";
            }
            kept += wxString::FromAscii(list.substr(start, comma - start).c_str());
        }
        start = comma + 1;
    }
    return kept;
}

} // namespace

wxString Clean(const wxString& text)
{
    return RunTidy(FixSvgPrefixes(text), TidyMode::Clean);
}

wxString TidyAsXml(const wxString& text)
{
    return RunTidy(text, TidyMode::Xml);
}

namespace {

wxString RunTidyPass(const wxString& text, TidyMode mode, bool scriptsAside);

} // namespace

wxString RunTidy(const wxString& text, TidyMode mode)
{
    return RunTidyPass(text, mode, true);
}

namespace {

wxString RunTidyPass(const wxString& text, TidyMode mode, bool scriptsAside)
{
    // 1. Nothing to tidy.
    if (text.empty()) {
        return wxString();
    }
    if (mode == TidyMode::Xml && !TidyFindsAnyXmlNode(text)) {
        return text;
    }

    // 2. and 4. A document with its error buffer; the output buffer.
    TidyBufferHolder output;
    const QuietTidyDoc document;

    // 3. New classes are numbered on from the chapter's highest.
    int classStart = 0;
    wxString classPrefix;
    wxString scriptMarker;
    std::vector<wxString> scriptTexts;
    wxString input = text;
    if (mode == TidyMode::Clean) {
        classStart = MaxClassIndex(CollectCssStyleTexts(text));
        classPrefix = UnusedClassPrefix(text);
        // Found nowhere in the text, as the prefix is.
        scriptMarker = classPrefix + "script";
        if (scriptsAside) {
            input = SetScriptTextsAside(text, scriptMarker, scriptTexts);
        }
    }
    const std::set<std::string> names = ElementNamesIn(text);
    SetTidyOptions(document.Get(), mode, classPrefix, TagsAmong(TidyBlockLevelTags, names),
                   TagsAmong(TidyInlineTags, names));

    // 5. Tidy's status codes are not looked at: with "force-output" it writes
    // what it has, and an empty output is caught below.
    const wxScopedCharBuffer utf8 = input.utf8_str();
    tidyParseString(document.Get(), utf8.data());
    tidyCleanAndRepair(document.Get());
    tidyRunDiagnostics(document.Get());
    tidySaveBuffer(document.Get(), output.Get());

    // 6. The callers store the result as the file's text: an empty output
    // must never wipe a chapter.
    wxString tidied = output.Utf8Text();
    if (tidied.empty()) {
        return text;
    }
    if (mode == TidyMode::Clean) {
        tidied = RenumberGeneratedClasses(tidied, classPrefix, classStart);
        tidied = RepairForeignMarkup(tidied, scriptMarker, scriptTexts);
        if (!scriptTexts.empty() && tidied.Contains(scriptMarker)) {
            // Tidy dropped a script element it does not know (one in a
            // prefixed XHTML namespace): its text must not come back as the
            // marker, so the chapter is cleaned with its scripts left in place.
            return RunTidyPass(text, mode, false);
        }
        tidied = WithChapterDoctype(tidied, text);
    }

    // 7.
    return RemoveMetaCharset(tidied);
}

} // namespace

TidyDoc SetTidyOptions(TidyDoc document, TidyMode mode, const wxString& classPrefix, const wxString& blockTags,
                       const wxString& inlineTags)
{
    using V = OptionValue;
    const TidyOptionRow rows[] = {
        {InClean, "output-xhtml", V::Yes, 0, ""},
        {InXml, "output-xml", V::Yes, 0, ""},
        {InXml, "input-xml", V::Yes, 0, ""},
        {InBoth, "add-xml-decl", V::Yes, 0, ""},
        {InBoth, "preserve-entities", V::Yes, 0, ""},
        {InBoth, "anchor-as-name", V::No, 0, ""},
        {InBoth, "alt-text", V::Text, 0, ""},
        {InClean, "clean", V::Yes, 0, ""},
        {InClean, "css-prefix", V::Text, 0, classPrefix},
        {InXml, "merge-divs", V::No, 0, ""},
        {InXml, "merge-spans", V::No, 0, ""},
        {InXml, "join-styles", V::No, 0, ""},
        {InBoth, "doctype", V::Text, 0, "strict"},
        {InBoth, "enclose-text", V::Yes, 0, ""},
        {InBoth, "wrap", V::Number, 0, ""},
        {InBoth, "newline", V::Text, 0, "LF"},
        {InBoth, "new-blocklevel-tags", V::TagList, 0, blockTags},
        {InBoth, "new-inline-tags", V::TagList, 0, inlineTags},
        {InBoth, "indent", V::Auto, 0, ""},
        {InBoth, "tidy-mark", V::No, 0, ""},
        {InBoth, "", V::CharEncoding, 0, "utf8"},
        {InBoth, "force-output", V::Yes, 0, ""},
    };
    const unsigned wanted = mode == TidyMode::Clean ? InClean : InXml;
    for (const TidyOptionRow& row : rows) {
        // Tidy knows no new tags by default.
        if ((row.modes & wanted) == 0 || (row.value == V::TagList && row.text.empty())) {
            continue;
        }
        const bool applied = ApplyOption(document, row);
        wxASSERT_MSG(applied, wxString::Format("Tidy refused option \"%s\"", row.name));
        wxUnusedVar(applied);
    }
    return document;
}

wxString TagsUsedIn(const wxString& tagList, const wxString& text)
{
    return TagsAmong(tagList, ElementNamesIn(text));
}

int MaxClassIndex(const wxArrayString& styleTexts)
{
    const wxRegEx generated(GeneratedClassPattern);
    int highest = 0;
    for (const wxString& styleText : styleTexts) {
        ForEachMatch(generated, styleText, [&](size_t, size_t, const wxString& digits) {
            long number = 0;
            if (digits.ToLong(&number) && number > highest && number <= INT_MAX) {
                highest = static_cast<int>(number);
            }
        });
    }
    return highest;
}

} // namespace HtmlCleaner
