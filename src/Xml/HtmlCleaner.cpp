#include "Xml/HtmlCleaner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include <tidy/tidybuffio.h>
#include <wx/debug.h>

#include "Util/CharConversion.h"
#include "Xml/DomUtil.h"
#include "Xml/MarkupBounds.h"
#include "Xml/MarkupReader.h"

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
    /// The buffer's bytes; false when it is empty or not UTF-8 (what
    /// wxString::FromUTF8 would decode as an empty text).
    bool Utf8Bytes(std::string& bytes) const
    {
        const char* data = reinterpret_cast<const char*>(m_buffer.bp);
        if (data == nullptr || m_buffer.size == 0 || !Utf8::IsDecodable(data, m_buffer.size)) {
            return false;
        }
        bytes.assign(data, m_buffer.size);
        return true;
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
    const char* name; // Tidy's name of the option, for the failure message
    TidyOptionId id;  // the same option, without Tidy's search through its names
    OptionValue value;
    long number;
    const char* text;
};

/// Sets one option; false when Tidy refuses the value.
bool ApplyOption(TidyDoc document, const TidyOptionRow& row)
{
    if (row.value == OptionValue::CharEncoding) {
        return tidySetCharEncoding(document, row.text) == 0;
    }
    const TidyOptionId id = row.id;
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
        return tidyOptSetValue(document, id, row.text);
    case OptionValue::CharEncoding:
        break;
    }
    return false;
}

/// The text encoded as UTF-8, byte for byte as wxString::utf8_str writes
/// it; the library's conversion is used for a text holding a character it
/// treats apart (a lone surrogate, a number beyond Unicode). The bytes are
/// counted first and written into a string of that size: a chapter's
/// string four times its size, cleared and cut down, cost more than the
/// encoding itself.
std::string EncodedUtf8(const wxString& text)
{
    const wchar_t* const characters = text.wc_str();
    const size_t length = text.length();
    size_t size = 0;
    for (size_t at = 0; at < length; ++at) {
        const auto code = static_cast<unsigned long>(characters[at]);
        if (code < 0x80) {
            size += 1;
        } else if (code < 0x800) {
            size += 2;
        } else if (code < 0xD800 || (code >= 0xE000 && code < 0x10000)) {
            size += 3;
        } else if (code >= 0x10000 && code <= 0x10FFFF) {
            size += 4;
        } else {
            const wxScopedCharBuffer converted = text.utf8_str();
            return std::string(converted.data(), converted.length());
        }
    }
    std::string bytes(size, '\0');
    char* out = &bytes[0];
    for (size_t at = 0; at < length; ++at) {
        out = WriteUtf8(static_cast<char32_t>(characters[at]), out);
    }
    return bytes;
}

/// The UTF-8 bytes decoded, as wxString::FromUTF8 decodes them; the
/// library's conversion is used for bytes it would refuse. The text is
/// made at its size and filled a piece at a time from a small buffer, so
/// that no second copy of the whole text is made.
wxString DecodedUtf8(const std::string& bytes)
{
    if (!Utf8::IsDecodable(bytes.data(), bytes.size())) {
        return wxString::FromUTF8(bytes);
    }
    size_t characterCount = 0;
    for (const char byte : bytes) {
        characterCount += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    wxString text;
    text.reserve(characterCount);
    const size_t PieceLength = 4096;
    wchar_t piece[PieceLength];
    size_t filled = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (filled == PieceLength) {
            text.append(piece, filled);
            filled = 0;
        }
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            piece[filled++] = static_cast<wchar_t>(lead);
            ++at;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        unsigned long code = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (size_t next = 1; next < length; ++next) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[at + next]) & 0x3F);
        }
        piece[filled++] = static_cast<wchar_t>(code);
        at += length;
    }
    text.append(piece, filled);
    return text;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Tidy 5.6 cannot start its class counter at a given number, so the clean
// mode generates its classes under a prefix found nowhere in the chapter and
// renames them afterwards. The prefix must not appear in the chapter with its
// tags taken out either: Tidy joins the text on both sides of an element it
// drops, and the join must not spell the prefix.
std::string UnusedClassPrefix(const std::string& text)
{
    // Every "<...>" taken out, as a regular expression would, in one pass.
    std::string untagged;
    untagged.reserve(text.size());
    size_t copied = 0;
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', copied)) {
        const size_t close = text.find('>', open);
        if (close == std::string::npos) {
            break;
        }
        untagged.append(text, copied, open - copied);
        copied = close + 1;
    }
    untagged.append(text, copied, std::string::npos);
    std::string prefix = "quillerytidy";
    while (text.find(prefix) != std::string::npos || untagged.find(prefix) != std::string::npos) {
        prefix += "x";
    }
    return prefix;
}

/// The tidied text with each class named temporaryPrefix + N renamed to
/// "vgc-" + (classStart + N), so that new classes follow the chapter's old ones.
/// The number is the whole run of ASCII digits, as "\d+" reads it.
std::string RenumberGeneratedClasses(const std::string& tidied, const std::string& temporaryPrefix, int classStart)
{
    static const std::string renamedPrefix = GeneratedClassPrefix.ToStdString() + "-";
    std::string renamed;
    size_t copied = 0;
    for (size_t at = tidied.find(temporaryPrefix); at != std::string::npos;) {
        const size_t digits = at + temporaryPrefix.size();
        size_t end = digits;
        while (end < tidied.size() && IsAsciiDigit(tidied[end])) {
            ++end;
        }
        if (end == digits) {
            at = tidied.find(temporaryPrefix, at + 1);
            continue;
        }
        const unsigned long long number = std::strtoull(tidied.substr(digits, end - digits).c_str(), nullptr, 10);
        renamed.append(tidied, copied, at - copied);
        renamed += renamedPrefix;
        renamed += std::to_string(static_cast<unsigned long long>(classStart) + number);
        copied = end;
        at = tidied.find(temporaryPrefix, end);
    }
    if (copied == 0) {
        return tidied;
    }
    renamed.append(tidied, copied, std::string::npos);
    return renamed;
}

/// True when the first markup of the text, after blanks and the XML
/// declaration (or another instruction), is a start tag: Tidy then reads an
/// element whatever follows. A start tag further on proves nothing, since
/// something before it (a DOCTYPE without its end, say) may swallow it.
bool OpensWithStartTag(const std::string& text)
{
    MarkupReader reader(text);
    MarkupReader::Token token;
    while (reader.Next(token)) {
        if ((token.kind == MarkupReader::Kind::Text &&
             reader.Text(token.range).find_first_not_of(" \t\r\n") == std::string_view::npos) ||
            (token.kind == MarkupReader::Kind::ProcessingInstruction && token.closed)) {
            continue;
        }
        const char first = token.name.length != 0 ? text[token.name.start] : '\0';
        return (token.kind == MarkupReader::Kind::StartTag || token.kind == MarkupReader::Kind::EmptyElementTag) &&
            (IsAsciiLetter(first) || first == '_');
    }
    return false;
}

TidyDoc ApplyTidyOptions(TidyDoc document, TidyMode mode, const char* classPrefix, const char* blockTags,
                         const char* inlineTags);

// Tidy 5.6, adding the XML declaration to a document in which it found no
// node at all (plain text, a stray end tag), leaves the new node unlinked,
// fails its own integrity check and ends the process. A parse without the
// declaration tells beforehand whether the text gives Tidy any node.
bool TidyFindsAnyXmlNode(const std::string& text, const char* blockTags, const char* inlineTags)
{
    // A text that opens with a start tag always gives an element: the
    // costly probe parse is only needed for the others.
    if (OpensWithStartTag(text)) {
        return true;
    }
    const QuietTidyDoc probe;
    // The options of the pass itself, but for the declaration.
    ApplyTidyOptions(probe.Get(), TidyMode::Xml, "", blockTags, inlineTags);
    tidyOptSetBool(probe.Get(), TidyXmlDecl, no);
    tidyParseString(probe.Get(), text.c_str());
    return tidyGetChild(tidyGetRoot(probe.Get())) != nullptr;
}

char AsciiLowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The tags of a comma-separated list, with the positions of each
/// lower-cased name among them (a name may stand twice, in two spellings).
class TagTable
{
public:
    explicit TagTable(const wxString& tagList)
    {
        const std::string list = tagList.ToStdString();
        for (size_t start = 0; start < list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) {
                comma = list.size();
            }
            std::string tag = list.substr(start, comma - start);
            std::string lowered = tag;
            for (char& c : lowered) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (!lowered.empty()) {
                std::vector<Entry>& bucket = m_buckets[static_cast<unsigned char>(lowered[0])];
                auto entry = std::find_if(bucket.begin(), bucket.end(),
                                          [&](const Entry& known) { return known.lowered == lowered; });
                if (entry == bucket.end()) {
                    entry = bucket.insert(bucket.end(), Entry {lowered, {}});
                }
                entry->positions.push_back(m_tags.size());
                m_tags.push_back(std::move(tag));
            }
            start = comma + 1;
        }
    }

    size_t size() const { return m_tags.size(); }

    /// Marks the tags whose lower-cased name is the (non-empty) name.
    void Mark(const char* name, size_t length, std::vector<bool>& used) const
    {
        for (const Entry& entry : m_buckets[static_cast<unsigned char>(*name)]) {
            if (entry.lowered.size() == length && entry.lowered.compare(0, length, name, length) == 0) {
                for (const size_t position : entry.positions) {
                    used[position] = true;
                }
                return;
            }
        }
    }

    /// The marked tags, comma-separated, in list order.
    std::string Joined(const std::vector<bool>& used) const
    {
        std::string kept;
        for (size_t position = 0; position < m_tags.size(); ++position) {
            if (used[position]) {
                if (!kept.empty()) {
                    kept += ",";
                }
                kept += m_tags[position];
            }
        }
        return kept;
    }

private:
    struct Entry
    {
        std::string lowered;
        std::vector<size_t> positions;
    };

    std::vector<std::string> m_tags;
    // By the first byte of the lower-cased name: a handful of names each.
    std::array<std::vector<Entry>, 256> m_buckets;
};

/// Marks the tags of the tables that the text uses as element names: the
/// name of every start, end and empty-element tag the reader finds, ASCII
/// letters lower-cased, and the local part of a prefixed one. A character
/// beyond ASCII ends the name, as it ends Tidy's. Where markup runs to the
/// end of the text unended (a quote never closed), Tidy may still read tags
/// after its "<": the rest is read once more, with such markup as text.
void MarkTagsAmong(const std::vector<const TagTable*>& tables, const std::string& text,
                   std::vector<std::vector<bool>>& used)
{
    used.clear();
    for (const TagTable* table : tables) {
        used.emplace_back(table->size(), false);
    }
    std::string name;
    const auto mark = [&](std::string_view written) {
        name.clear();
        for (const char c : written) {
            const bool nameChar = IsAsciiLetter(c) || IsAsciiDigit(c) || c == ':' || c == '-' || c == '_' || c == '.';
            if (!nameChar) {
                break;
            }
            name += AsciiLowered(c);
        }
        if (name.empty()) {
            return;
        }
        const size_t colon = name.rfind(':');
        for (size_t table = 0; table < tables.size(); ++table) {
            tables[table]->Mark(name.data(), name.size(), used[table]);
            if (colon != std::string::npos && colon + 1 < name.size()) {
                tables[table]->Mark(name.data() + colon + 1, name.size() - colon - 1, used[table]);
            }
        }
    };
    const std::string_view all(text);
    MarkupReader reader(all);
    MarkupReader::Token token;
    size_t rest = std::string::npos;
    while (reader.Next(token)) {
        if (token.IsTag()) {
            mark(reader.Name(token));
        }
        if (!token.closed && token.kind != MarkupReader::Kind::Text && token.range.End() == all.size()) {
            // After the "<" that opened it; a script's text from its start.
            rest = token.range.start + (token.kind == MarkupReader::Kind::RawText ? 0 : 1);
        }
    }
    if (rest != std::string::npos) {
        MarkupReader::ForEach(all.substr(rest), [&](const MarkupReader::Token& later) {
            if (later.IsTag()) {
                mark(all.substr(rest + later.name.start, later.name.length));
            }
        }, MarkupReader::Unterminated::IsText);
    }
}

// The two lists that every run declares, split once.
const TagTable& BlockTagTable()
{
    static const TagTable table(TidyBlockLevelTags);
    return table;
}

const TagTable& InlineTagTable()
{
    static const TagTable table(TidyInlineTags);
    return table;
}

} // namespace

namespace {

// Tidy indents every line by the depth of its element. Below this depth,
// far deeper than books nest, the indentation stays small beside the text;
// beyond it, it would dwarf the text (990 levels around 20,000 short
// paragraphs came to 42 MB), so such a text is tidied without indentation.
const size_t MaxIndentedDepth = 64;

/// True when the node holds no character but blanks.
bool HoldsOnlyBlanks(TidyDoc document, TidyNode node)
{
    for (TidyNode child = tidyGetChild(node); child != nullptr; child = tidyGetNext(child)) {
        if (!tidyNodeIsText(child)) {
            return false;
        }
        TidyBufferHolder value;
        tidyNodeGetValue(document, child, value.Get());
        const TidyBuffer* buffer = value.Get();
        for (uint i = 0; i < buffer->size; ++i) {
            if (std::strchr(" \t\r\n", static_cast<char>(buffer->bp[i])) == nullptr) {
                return false;
            }
        }
    }
    return true;
}

/// Takes the title elements that hold nothing out of the head. Tidy puts an
/// empty one into a head that has none, as XHTML 1.1 requires; HTML5 lets a
/// document go without a title but not with an empty one.
void DropEmptyTitles(TidyDoc document)
{
    const TidyNode head = tidyGetHead(document);
    for (TidyNode child = head == nullptr ? nullptr : tidyGetChild(head); child != nullptr;) {
        if (tidyNodeGetId(child) == TidyTag_TITLE && HoldsOnlyBlanks(document, child)) {
            child = tidyDiscardElement(document, child);
        } else {
            child = tidyGetNext(child);
        }
    }
}

/// Tidy's clean step reads the style attribute of every node it walks as
/// an element's, and names the class it makes after the element; an XML
/// declaration that carries a "style" (a pseudo-attribute no declaration
/// has) has no element name, and Tidy then reads a null name and crashes.
/// The attribute goes before that step. The walk is a loop, not a
/// recursion, as a chapter may nest deeper than the stack allows.
void DropXmlDeclarationStyles(TidyDoc document)
{
    TidyNode node = tidyGetChild(tidyGetRoot(document));
    while (node != nullptr) {
        if (tidyNodeGetType(node) == TidyNode_XmlDecl) {
            for (TidyAttr attribute = tidyAttrFirst(node); attribute != nullptr;) {
                const TidyAttr next = tidyAttrNext(attribute);
                const char* name = tidyAttrName(attribute);
                if (name != nullptr && MarkupReader::SameName(name, "style")) {
                    tidyAttrDiscard(document, node, attribute);
                }
                attribute = next;
            }
        }
        if (const TidyNode child = tidyGetChild(node)) {
            node = child;
            continue;
        }
        while (node != nullptr && tidyGetNext(node) == nullptr) {
            node = tidyGetParent(node);
        }
        node = node == nullptr ? nullptr : tidyGetNext(node);
    }
}

/// Which markup a cleaning pass sets aside, to put it back as written.
enum class IslandsAside
{
    All,       ///< every island; a foreign element whose markup is no XML by its tags
    WhollyXml, ///< only the islands whose markup is XML as written
    None,
};

/// RunTidy of a text given as its UTF-8 bytes, on those bytes; `asGiven`
/// tells that the text comes back unchanged (the result is then empty).
std::string TidyPassOnBytes(const std::string& source, TidyMode mode, bool scriptsAside, MapNames mapNames,
                            const MarkupBounds::Breach* knownBounds, IslandsAside islandsAside, bool& asGiven);

/// RunTidy of the text, whose UTF-8 bytes the source is.
wxString RunTidyPass(const wxString& text, const std::string& source, TidyMode mode,
                     MapNames mapNames = MapNames::ToId, const MarkupBounds::Breach* knownBounds = nullptr)
{
    bool asGiven = false;
    const std::string tidied =
        TidyPassOnBytes(source, mode, true, mapNames, knownBounds, IslandsAside::All, asGiven);
    return asGiven ? text : DecodedUtf8(tidied);
}

/// Clean's steps on the UTF-8 bytes of a chapter: the bytes Tidy is given
/// (the text with its SVG prefixes fixed) and what comes back of them.
struct CleanedBytes
{
    std::string read;
    bool prefixesFixed = false;
    std::string tidied;
    bool asGiven = false;
};

CleanedBytes CleanBytes(const std::string& source, MapNames mapNames, const MarkupBounds::Breach* htmlBounds)
{
    CleanedBytes cleaned;
    // The prefixes are fixed on the bytes Tidy reads. Tidy knows SVG,
    // MathML and XHTML only unprefixed, and a prefixed end tag ends no
    // element. The "svg:" of tags is among them.
    cleaned.read = Utf8::FixForeignPrefixes(source);
    cleaned.prefixesFixed = cleaned.read != source;
    // Prefixes taken off can make names that nest otherwise: scanned anew.
    cleaned.tidied = TidyPassOnBytes(cleaned.read, TidyMode::Clean, true, mapNames,
                                     cleaned.prefixesFixed ? nullptr : htmlBounds, IslandsAside::All,
                                     cleaned.asGiven);
    return cleaned;
}

wxString CleanWithBounds(const wxString& text, MapNames mapNames, const MarkupBounds::Breach* htmlBounds)
{
    // The text is encoded once, and decoded once at the end.
    const CleanedBytes cleaned = CleanBytes(EncodedUtf8(text), mapNames, htmlBounds);
    if (!cleaned.asGiven) {
        return DecodedUtf8(cleaned.tidied);
    }
    return cleaned.prefixesFixed ? DecodedUtf8(cleaned.read) : text;
}

} // namespace

wxString Clean(const wxString& text, MapNames mapNames)
{
    return CleanWithBounds(text, mapNames, nullptr);
}

wxString Clean(const wxString& text, MapNames mapNames, const MarkupBounds::Breach& htmlBounds)
{
    return CleanWithBounds(text, mapNames, &htmlBounds);
}

wxString TidyAsXml(const wxString& text)
{
    return RunTidy(text, TidyMode::Xml);
}

wxString RunTidy(const wxString& text, TidyMode mode)
{
    return RunTidyPass(text, EncodedUtf8(text), mode);
}

namespace {

std::string TidyPassOnBytes(const std::string& source, TidyMode mode, bool scriptsAside, MapNames mapNames,
                            const MarkupBounds::Breach* knownBounds, IslandsAside islandsAside, bool& asGiven)
{
    asGiven = true;
    // 1. Nothing to tidy. Tidy walks its tree one call per level, and its
    // indented output grows with the square of the depth: a text nested
    // deeper than the bound comes back as it is.
    if (source.empty()) {
        asGiven = false;
        return std::string();
    }
    const MarkupBounds::Breach bounds = knownBounds != nullptr
        ? *knownBounds
        : MarkupBounds::CheckUtf8(source,
                                  mode == TidyMode::Clean ? MarkupBounds::Dialect::Html : MarkupBounds::Dialect::Xml);
    if (bounds) {
        return std::string();
    }
    // Every step before and after Tidy works on the bytes it reads and writes.
    std::vector<std::vector<bool>> used;
    MarkTagsAmong({&BlockTagTable(), &InlineTagTable()}, source, used);
    const std::string blockTags = BlockTagTable().Joined(used[0]);
    const std::string inlineTags = InlineTagTable().Joined(used[1]);
    if (mode == TidyMode::Xml && !TidyFindsAnyXmlNode(source, blockTags.c_str(), inlineTags.c_str())) {
        return std::string();
    }

    // 2. and 4. A document with its error buffer; the output buffer.
    TidyBufferHolder output;
    const QuietTidyDoc document;

    // 3. New classes are numbered on from the chapter's highest.
    int classStart = 0;
    std::string classPrefix;
    std::string scriptMarker;
    std::vector<std::string> scriptTexts;
    std::string aside;
    bool setAside = false;
    std::string mapMarker;
    std::string mapsAside;
    bool mapNamesAside = false;
    std::string islandMarker;
    Utf8::Islands islands;
    std::string islandsText;
    bool islandsSetAside = false;
    bool split = false;
    if (mode == TidyMode::Clean) {
        classStart = MaxClassIndex(Utf8::CollectCssStyleTexts(source));
        classPrefix = UnusedClassPrefix(source);
        // Found nowhere in the text, as the prefix is.
        scriptMarker = classPrefix + "script";
        mapMarker = "data-" + classPrefix + "-map-name";
        islandMarker = classPrefix + "island";
        if (islandsAside != IslandsAside::None) {
            islandsSetAside = Utf8::SetIslandsAside(source, islandMarker, islandsText, islands,
                                                    islandsAside == IslandsAside::All);
        }
        const std::string& unread = islandsSetAside ? islandsText : source;
        if (mapNames == MapNames::Kept) {
            mapNamesAside = Utf8::SetMapNamesAside(unread, mapMarker, mapsAside);
        }
        const std::string& read = mapNamesAside ? mapsAside : unread;
        if (scriptsAside) {
            setAside = Utf8::SetScriptTextsAside(read, scriptMarker, aside, scriptTexts);
        }
        if (!setAside && (mapNamesAside || islandsSetAside)) {
            aside = mapNamesAside ? mapsAside : islandsText;
            setAside = true;
        }
    }
    ApplyTidyOptions(document.Get(), mode, classPrefix.c_str(), blockTags.c_str(), inlineTags.c_str());
    if (bounds.deepest > MaxIndentedDepth) {
        tidyOptSetInt(document.Get(), TidyIndentContent, TidyNoState);
    }

    // 5. Tidy's status codes are not looked at: with "force-output" it writes
    // what it has, and an empty output is caught below.
    const std::string* read = setAside ? &aside : &source;
    std::string emptiesClosed;
    if (mode == TidyMode::Clean && Utf8::CloseEmptyElementsInForeign(*read, emptiesClosed)) {
        read = &emptiesClosed;
    }
    tidyParseString(document.Get(), read->c_str());
    DropXmlDeclarationStyles(document.Get());
    tidyCleanAndRepair(document.Get());
    if (mode == TidyMode::Clean && mapNames == MapNames::Kept) {
        DropEmptyTitles(document.Get());
    }
    tidyRunDiagnostics(document.Get());
    tidySaveBuffer(document.Get(), output.Get());

    // 6. The callers store the result as the file's text: an empty output
    // must never wipe a chapter.
    std::string tidied;
    if (!output.Utf8Bytes(tidied)) {
        return std::string();
    }
    if (mode == TidyMode::Clean) {
        tidied = Utf8::WithGeneratedRulesDecoded(tidied, classPrefix);
        tidied = RenumberGeneratedClasses(tidied, classPrefix, classStart);
        tidied = Utf8::RepairForeignMarkup(tidied, scriptMarker, scriptTexts);
        if (!scriptTexts.empty() && tidied.find(scriptMarker) != std::string::npos) {
            // Tidy dropped a script element it does not know (one in a
            // prefixed XHTML namespace): its text must not come back as the
            // marker, so the chapter is cleaned with its scripts left in place.
            return TidyPassOnBytes(source, mode, false, mapNames, &bounds, islandsAside, asGiven);
        }
        if (mapNamesAside) {
            tidied = Utf8::RestoreMapNames(tidied, mapMarker);
        }
        if (islandsSetAside && !Utf8::RestoreIslands(tidied, islandMarker, islands, &split)) {
            // Tidy dropped the place of one, inside an element it dropped:
            // the chapter is cleaned with that markup left to Tidy.
            return TidyPassOnBytes(source, mode, scriptsAside, mapNames, &bounds, IslandsAside::None, asGiven);
        }
        tidied = Utf8::WithChapterDoctype(tidied, source);
        if (islandsSetAside && islands.HasElementsApart() && !DomUtil::IsWellFormedUtf8(tidied)) {
            // The tags of an element whose markup Tidy mended do not stand
            // as XML around what they held: the chapter is cleaned with such
            // elements left to Tidy, the islands that are XML as written kept;
            // failing that, with every island left to Tidy.
            const std::string retried =
                TidyPassOnBytes(source, mode, scriptsAside, mapNames, &bounds, IslandsAside::WhollyXml, asGiven);
            if (!asGiven && DomUtil::IsWellFormedUtf8(retried)) {
                return retried;
            }
            return TidyPassOnBytes(source, mode, scriptsAside, mapNames, &bounds, IslandsAside::None, asGiven);
        }
    }

    // 7.
    asGiven = false;
    std::string result = Utf8::RemoveMetaCharset(tidied);
    if (split) {
        // Tidy lays out the elements that were split around a foreign
        // element's tags as it lays out the rest only when it reads them:
        // the chapter, whose islands are now XML as written, is cleaned once
        // more, so that cleaning it again changes nothing.
        bool again = false;
        std::string laidOut =
            TidyPassOnBytes(result, mode, scriptsAside, mapNames, nullptr, IslandsAside::WhollyXml, again);
        if (!again && DomUtil::IsWellFormedUtf8(laidOut)) {
            return laidOut;
        }
    }
    return result;
}

TidyDoc ApplyTidyOptions(TidyDoc document, TidyMode mode, const char* classPrefix, const char* blockTags,
                         const char* inlineTags)
{
    using V = OptionValue;
    const TidyOptionRow rows[] = {
        {InClean, "output-xhtml", TidyXhtmlOut, V::Yes, 0, ""},
        {InXml, "output-xml", TidyXmlOut, V::Yes, 0, ""},
        {InXml, "input-xml", TidyXmlTags, V::Yes, 0, ""},
        {InBoth, "add-xml-decl", TidyXmlDecl, V::Yes, 0, ""},
        {InBoth, "preserve-entities", TidyPreserveEntities, V::Yes, 0, ""},
        {InBoth, "anchor-as-name", TidyAnchorAsName, V::No, 0, ""},
        {InBoth, "alt-text", TidyAltText, V::Text, 0, ""},
        {InClean, "clean", TidyMakeClean, V::Yes, 0, ""},
        {InClean, "css-prefix", TidyCSSPrefix, V::Text, 0, classPrefix},
        // An empty element is often a link target or holds a place (a dt
        // before its dd, a table cell): it stays wherever it stands.
        {InClean, "drop-empty-elements", TidyDropEmptyElems, V::No, 0, ""},
        {InClean, "drop-empty-paras", TidyDropEmptyParas, V::No, 0, ""},
        {InXml, "merge-divs", TidyMergeDivs, V::No, 0, ""},
        {InXml, "merge-spans", TidyMergeSpans, V::No, 0, ""},
        {InXml, "join-styles", TidyJoinStyles, V::No, 0, ""},
        {InBoth, "doctype", TidyDoctype, V::Text, 0, "strict"},
        {InBoth, "enclose-text", TidyEncloseBodyText, V::Yes, 0, ""},
        {InBoth, "wrap", TidyWrapLen, V::Number, 0, ""},
        {InBoth, "newline", TidyNewline, V::Text, 0, "LF"},
        {InBoth, "new-blocklevel-tags", TidyBlockTags, V::TagList, 0, blockTags},
        {InBoth, "new-inline-tags", ::TidyInlineTags, V::TagList, 0, inlineTags},
        {InBoth, "indent", TidyIndentContent, V::Auto, 0, ""},
        {InBoth, "tidy-mark", TidyMark, V::No, 0, ""},
        {InBoth, "", N_TIDY_OPTIONS, V::CharEncoding, 0, "utf8"},
        {InBoth, "force-output", TidyForceOutput, V::Yes, 0, ""},
    };
    const unsigned wanted = mode == TidyMode::Clean ? InClean : InXml;
    for (const TidyOptionRow& row : rows) {
        // Tidy knows no new tags by default.
        if ((row.modes & wanted) == 0 || (row.value == V::TagList && *row.text == '\0')) {
            continue;
        }
        const bool applied = ApplyOption(document, row);
        wxASSERT_MSG(applied, wxString::Format("Tidy refused option \"%s\"", row.name));
        wxUnusedVar(applied);
    }
    return document;
}

} // namespace

TidyDoc SetTidyOptions(TidyDoc document, TidyMode mode, const wxString& classPrefix, const wxString& blockTags,
                       const wxString& inlineTags)
{
    return ApplyTidyOptions(document, mode, classPrefix.utf8_str(), blockTags.utf8_str(), inlineTags.utf8_str());
}

wxString TagsUsedIn(const wxString& tagList, const wxString& text)
{
    const TagTable table(tagList);
    std::vector<std::vector<bool>> used;
    MarkTagsAmong({&table}, EncodedUtf8(text), used);
    return wxString::FromAscii(table.Joined(used[0]).c_str());
}

int MaxClassIndex(const wxArrayString& styleTexts)
{
    // Every match of "vgc-(\d+)", from left to right; "\d" is an ASCII digit.
    const wxString opening = GeneratedClassPrefix + "-";
    int highest = 0;
    for (const wxString& styleText : styleTexts) {
        for (size_t at = styleText.find(opening); at != wxString::npos;) {
            const size_t digits = at + opening.length();
            size_t end = digits;
            while (end < styleText.length() && styleText[end] >= '0' && styleText[end] <= '9') {
                ++end;
            }
            if (end == digits) {
                at = styleText.find(opening, at + 1);
                continue;
            }
            errno = 0;
            const long number = std::strtol(styleText.substr(digits, end - digits).ToStdString().c_str(), nullptr, 10);
            if (errno != ERANGE && number > highest && number <= INT_MAX) {
                highest = static_cast<int>(number);
            }
            at = styleText.find(opening, end);
        }
    }
    return highest;
}

namespace Utf8 {

namespace {

/// IsDecodable, and with `sound` IsSound: the second byte of a sequence
/// is what tells a longer form, a surrogate or a number beyond U+10FFFF.
bool ScanUtf8(const char* bytes, size_t length, bool sound)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = at + length;
    while (at < end) {
        // Mostly ASCII: eight bytes at a time while none has its high bit.
        uint64_t eight = 0;
        while (end - at >= 8 && (std::memcpy(&eight, at, 8), (eight & 0x8080808080808080ull) == 0)) {
            at += 8;
        }
        if (at == end) {
            break;
        }
        const unsigned char lead = *at++;
        if (lead < 0x80) {
            continue;
        }
        // How many bytes in 80..BF follow the lead byte.
        size_t following = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - at) < following) {
            return false;
        }
        for (size_t next = 0; next < following; ++next) {
            if (at[next] < 0x80 || at[next] > 0xBF) {
                return false;
            }
        }
        if (sound && ((lead == 0xE0 && at[0] < 0xA0) || (lead == 0xED && at[0] >= 0xA0) ||
                      (lead == 0xF0 && at[0] < 0x90) || (lead == 0xF4 && at[0] >= 0x90))) {
            return false;
        }
        at += following;
    }
    return true;
}

} // namespace

bool IsDecodable(const char* bytes, size_t length)
{
    return ScanUtf8(bytes, length, false);
}

bool IsSound(const char* bytes, size_t length)
{
    return ScanUtf8(bytes, length, true);
}

bool Clean(const std::string& text, MapNames mapNames, const MarkupBounds::Breach* htmlBounds,
           std::string& cleaned)
{
    CleanedBytes result = CleanBytes(text, mapNames, htmlBounds);
    // The bytes given back unchanged are sound, as the text was: fixing
    // the SVG prefixes changes only ASCII.
    if (result.asGiven) {
        cleaned = result.prefixesFixed ? std::move(result.read) : text;
        return true;
    }
    if (!IsSound(result.tidied.data(), result.tidied.size())) {
        return false;
    }
    cleaned = std::move(result.tidied);
    return true;
}

bool NormalizeNbsp(const std::string& text, std::string& respelled)
{
    // Most chapters hold neither U+00A0 nor a character reference.
    if (text.find("\xC2\xA0") == std::string::npos && text.find("&#") == std::string::npos) {
        return false;
    }
    const wxString decoded = DecodedUtf8(text);
    const wxString normalized = HtmlCleaner::NormalizeNbsp(decoded);
    if (normalized == decoded) {
        return false;
    }
    respelled = EncodedUtf8(normalized);
    return true;
}

} // namespace Utf8

} // namespace HtmlCleaner
