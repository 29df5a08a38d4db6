/*
 * Splits UTF-8 markup into tokens without building a tree. Each Next call returns the text up to
 * the next "<" that reads as markup, then that markup, which waits in m_pending in between.
 * ReadMarkup picks the construct by its opening bytes, and its reader sets range, content, name
 * and attributes, and sets otherwise where a later end is also possible. The Options decide
 * whether a construct that never ends is text or a token running to the end. Find remembers, per
 * Search key, where each needle is known absent, and after a script or style start tag
 * m_rawTextName makes the next call read raw text.
 */
#include "Xml/MarkupReader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Util/CharConversion.h"
#include "Xml/XhtmlEntities.h"

namespace {

const size_t None = std::string_view::npos;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

/// A character that may begin the name of a tag: an XML name's first
/// character (any byte of a character past ASCII counts).
bool StartsName(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code == '_' || code == ':' || code > 0x7F;
}

bool EndsTagName(char c)
{
    return IsBlank(c) || c == '/' || c == '>' || c == '<';
}

bool EndsAttributeName(char c)
{
    return IsBlank(c) || c == '=' || c == '/' || c == '>' || c == '<';
}

bool StartsWith(std::string_view text, size_t at, std::string_view word)
{
    return text.compare(at, word.size(), word) == 0;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    return at + word.size() <= text.size() && MarkupReader::SameName(text.substr(at, word.size()), word);
}

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = AsciiLower(c);
    return hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Longer than any name of the set or any number that names a character:
// the search for the ";" of a reference stops there, so a text full of "&"
// is read in linear time.
const size_t LongestReference = 40;

/// The character the reference at `at` (its "&") stands for, appended to
/// `out`; the length of the reference as written, 0 when none is read there.
size_t ReadReference(std::string_view text, size_t at, std::string& out)
{
    // Only LongestReference bytes after the "&" are searched for the ";"; with no ";" there, or
    // with "&;", nothing is read and the "&" stays literal.
    size_t semicolon = None;
    for (size_t index = at + 1; index < text.size() && index <= at + LongestReference; ++index) {
        if (text[index] == ';') {
            semicolon = index;
            break;
        }
    }
    if (semicolon == None || semicolon == at + 1) {
        return 0;
    }
    const std::string_view name = text.substr(at + 1, semicolon - at - 1);
    if (name[0] != '#') {
        const std::string* character = XhtmlEntities::Find(name);
        if (character == nullptr) {
            return 0;
        }
        out += *character;
        return semicolon + 1 - at;
    }
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep code within uint32_t, since 99999999 and 0xFFFFFFFF both fit.
    if (digits.empty() || digits.size() > 8) {
        return 0;
    }
    uint32_t code = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c, hex);
        if (digit < 0) {
            return 0;
        }
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // Zero, surrogates and values past 0x10FFFF have no UTF-8 form; "&#x41;" appends "A" and
    // returns 6, its written length.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    AppendUtf8(out, code);
    return semicolon + 1 - at;
}

} // namespace

MarkupReader::MarkupReader(std::string_view utf8, Unterminated unterminated, RawTextEnd rawTextEnd)
    : MarkupReader(utf8, [&] {
        Options options;
        options.unterminated = unterminated;
        options.rawTextEnd = rawTextEnd;
        return options;
    }())
{
}

MarkupReader::MarkupReader(std::string_view utf8, const Options& options)
    : m_text(utf8)
    , m_options(options)
{
    m_absentFrom.fill(None);
}

// Visits each "<" of the stretch that starts a tag, without reading attributes: a start tag needs
// a name-start byte after "<", an end tag only "</". The name runs to a blank, "/", ">", "<" or
// the stretch's end, and a visitor returning false stops the walk.
void MarkupReader::ForEachLooseTag(std::string_view text, Range stretch,
                                   const std::function<bool(const LooseTag&)>& visit)
{
    const size_t to = std::min(stretch.End(), text.size());
    // The first ">" after a "<", found once for all the "<" before it, and
    // looked for only within the stretch.
    const std::string_view within = text.substr(0, to);
    size_t greaterThan = stretch.start;
    LooseTag tag;
    for (size_t at = within.find('<', stretch.start); at != None && at + 1 < to; at = within.find('<', at + 1)) {
        tag.endTag = text[at + 1] == '/';
        if (!tag.endTag && !StartsName(text[at + 1])) {
            continue;
        }
        const size_t name = at + (tag.endTag ? 2 : 1);
        size_t nameEnd = name;
        while (nameEnd < to && !EndsTagName(text[nameEnd])) {
            ++nameEnd;
        }
        tag.name = {name, nameEnd - name};
        tag.emptyElement = false;
        if (!tag.endTag) {
            // greaterThan is searched again only once a "<" lies past it, so "<a<b<c>" is searched
            // once; with no ">" it becomes to and is never searched again.
            if (greaterThan <= at) {
                const size_t found = within.find('>', at + 1);
                greaterThan = found == None ? to : found;
            }
            // For "<br/>" the ">" at 4 follows the "/" at 3; greaterThan lies past at, so the
            // index stays in the text.
            tag.emptyElement = greaterThan < to && text[greaterThan - 1] == '/';
        }
        if (!visit(tag)) {
            return;
        }
    }
}

// Both this and LocalNameOf split at the last colon: "a:b:c" has prefix "a:b" and local name "c",
// while a name without a colon has an empty prefix and is its own local name.
std::string_view MarkupReader::PrefixOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.rfind(':');
    return colon == None ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view MarkupReader::LocalNameOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.rfind(':');
    return colon == None ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool MarkupReader::SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t index = 0; index < a.size(); ++index) {
        if (AsciiLower(a[index]) != AsciiLower(b[index])) {
            return false;
        }
    }
    return true;
}

// Returns the first attribute whose local name matches, ignoring any prefix and ASCII case, so
// "xlink:href" matches "HREF".
const MarkupReader::Attribute* MarkupReader::FindAttribute(const Token& token, std::string_view localName) const
{
    for (const Attribute& attribute : token.attributes) {
        if (SameName(LocalNameOf(AttributeName(attribute)), localName)) {
            return &attribute;
        }
    }
    return nullptr;
}

// Replaces each readable reference by its character and copies an unreadable "&" as it stands.
// writtenAt maps each decoded byte to the offset it came from, plus an end entry: "a&#233;b"
// decodes to "a", the two bytes of é and "b", with writtenAt {0, 1, 1, 7, 8}.
std::string MarkupReader::Decode(std::string_view written, std::vector<size_t>* writtenAt)
{
    std::string decoded;
    decoded.reserve(written.size());
    if (writtenAt != nullptr) {
        writtenAt->clear();
        writtenAt->reserve(written.size() + 1);
    }
    for (size_t at = 0; at < written.size();) {
        const size_t before = decoded.size();
        size_t length = written[at] == '&' ? ReadReference(written, at, decoded) : 0;
        if (length == 0) {
            decoded += written[at];
            length = 1;
        }
        if (writtenAt != nullptr) {
            writtenAt->insert(writtenAt->end(), decoded.size() - before, at);
        }
        at += length;
    }
    if (writtenAt != nullptr) {
        writtenAt->push_back(written.size());
    }
    return decoded;
}

// m_absentFrom[search] is the least start from which the needle is known absent; the text never
// changes, so any search at or past it fails without scanning. Each Search key must stay paired
// with one needle, so that many "<!--" with no "-->" cost one scan, not one each.
size_t MarkupReader::Find(Search search, std::string_view what, size_t from)
{
    if (from >= m_absentFrom[search]) {
        return None;
    }
    const size_t found = from >= m_text.size() ? None : m_text.find(what, from);
    if (found == None) {
        m_absentFrom[search] = from;
    }
    return found;
}

void MarkupReader::SkipTo(size_t position)
{
    m_at = std::min(position, m_text.size());
    m_hasPending = false;
    m_rawTextName = {};
}

// A pending markup token is handed over first, then raw text if a script or style start tag was
// just read. Otherwise the call returns text up to the first "<" that reads as markup, or the rest
// of the text. It returns false only at the end, and a text token is never empty.
bool MarkupReader::Next(Token& token)
{
    if (m_hasPending) {
        std::swap(token, m_pending);
        m_hasPending = false;
        return true;
    }
    if (m_at >= m_text.size()) {
        return false;
    }
    // When no raw text is read (no end tag under IsText, or an end tag right at m_at), the same
    // position is scanned as ordinary markup.
    if (!m_rawTextName.empty() && ReadRawText(token)) {
        return true;
    }
    const size_t textStart = m_at;
    for (size_t open = m_text.find('<', m_at); open != None; open = m_text.find('<', open + 1)) {
        m_at = open;
        // A "<" that reads as no markup stays in the text and the search goes on past it; a reader
        // that accepts the markup moves m_at past its token.
        if (!ReadMarkup(m_pending, open)) {
            continue;
        }
        if (open == textStart) {
            std::swap(token, m_pending);
        } else {
            // The text ends where markup starts; the markup waits for the next call.
            SetText(token, Kind::Text, textStart, open, true);
            m_hasPending = true;
        }
        return true;
    }
    SetText(token, Kind::Text, textStart, m_text.size(), true);
    m_at = m_text.size();
    return true;
}

void MarkupReader::SetText(Token& token, Kind kind, size_t from, size_t to, bool closed)
{
    token.kind = kind;
    token.range = {from, to - from};
    token.content = token.range;
    token.name = {};
    token.attributes.clear();
    token.otherwise = {};
    token.closed = closed;
}

// Reads a script's or style's text up to its end tag, clearing m_rawTextName first so this happens
// once per start tag. With RawTextEnd::AnyPrefix, any end tag of the same local name ends it, as
// "</style>" ends "<svg:style>". Otherwise only the exact name in any ASCII case, followed by a
// name terminator, ends it, so "</scripts>" does not end "script".
bool MarkupReader::ReadRawText(Token& token)
{
    const std::string_view name = m_rawTextName;
    m_rawTextName = {};
    const bool anyPrefix = m_options.rawTextEnd == RawTextEnd::AnyPrefix;
    // Where no end tag of the name lies after, remembered by the name: a
    // text of many scripts never ended is searched to its end once a name.
    std::string key(anyPrefix ? LocalNameOf(name) : name);
    for (char& c : key) {
        c = AsciiLower(c);
    }
    // absentFrom is the earliest start, for this lowered key, from which no end tag was found;
    // every later script or style of the name shares it.
    size_t& absentFrom = m_noEndTagFrom.emplace(key, None).first->second;
    size_t end = None;
    // The first end tag of any name, where a style may end too.
    size_t anyEnd = None;
    for (size_t at = m_at >= absentFrom ? None : Find(EndTagStart, "</", m_at); at != None;
         at = Find(EndTagStart, "</", at + 2)) {
        if (anyEnd == None && at + 2 < m_text.size() && StartsName(m_text[at + 2])) {
            anyEnd = at;
        }
        if (anyPrefix) {
            // A run of name characters holds no "<": each is read once.
            size_t after = at + 2;
            while (after < m_text.size() && !EndsTagName(m_text[after])) {
                ++after;
            }
            if (SameName(LocalNameOf(m_text.substr(at + 2, after - at - 2)), LocalNameOf(name))) {
                end = at;
                break;
            }
            continue;
        }
        const size_t after = at + 2 + name.size();
        if (StartsWithNoCase(m_text, at + 2, name) && (after >= m_text.size() || EndsTagName(m_text[after]))) {
            end = at;
            break;
        }
    }
    if (end == None) {
        absentFrom = std::min(absentFrom, m_at);
    }
    // Under IsText a script that is never ended gives no raw text, and its bytes are read afresh
    // as text and markup.
    if (end == None && m_options.unterminated == Unterminated::IsText) {
        return false;
    }
    const bool closed = end != None;
    end = closed ? end : m_text.size();
    if (end == m_at) {
        return false;
    }
    SetText(token, Kind::RawText, m_at, end, closed);
    // For a style, otherwise runs from the first end tag of any name to the style's own end tag:
    // in "<style>a</b>c</style>" it covers "</b>c". If anyEnd is left None, it is never below end,
    // so nothing is set.
    if (closed && m_options.styleEitherWay && anyEnd < end && SameName(LocalNameOf(name), "style")) {
        token.otherwise = {anyEnd, end - anyEnd};
    }
    m_at = end;
    return true;
}

// Order matters here: comments, CDATA sections and the DOCTYPE are checked before the plain "<!"
// they also begin with. Only the first DOCTYPE is read as one, and any later one becomes a
// declaration.
bool MarkupReader::ReadMarkup(Token& token, size_t open)
{
    if (StartsWith(m_text, open, "<!--")) {
        return ReadDelimited(token, Kind::Comment, open, open + 4, CommentEnd, "-->");
    }
    if (StartsWith(m_text, open, "<![CDATA[")) {
        if (ReadDelimited(token, Kind::Cdata, open, open + 9, CdataEnd, "]]>")) {
            return true;
        }
        // With unendedOpenings under IsText, a CDATA opening that never closes becomes an unclosed
        // token of just "<![CDATA[" whose content runs to the text's end. m_at moves only past the
        // opening, so the rest is still read as tokens.
        if (!m_options.unendedOpenings || m_options.unterminated != Unterminated::IsText) {
            return false;
        }
        SetText(token, Kind::Cdata, open, open + 9, false);
        token.content = {open + 9, m_text.size() - (open + 9)};
        m_at = open + 9;
        return true;
    }
    const bool doctype = m_options.doctypeInAnyCase ? StartsWithNoCase(m_text, open, "<!doctype")
                                                    : StartsWith(m_text, open, "<!DOCTYPE");
    if (doctype && !m_seenDoctype) {
        m_seenDoctype = true;
        return ReadDoctype(token, open);
    }
    if (StartsWith(m_text, open, "<!")) {
        if (!ReadDelimited(token, Kind::Declaration, open, open + 2, GreaterThan, ">")) {
            return false;
        }
        // A "<![" may also end at a later "]>". In "<![X[a>b]]>" the first ">" ends the
        // declaration after "a"; the range is then widened to the "]>", and otherwise covers
        // "b]]>".
        if (m_options.sectionEitherWay && StartsWith(m_text, open, "<![")) {
            const size_t sectionEnd = Find(SectionEnd, "]>", open + 3);
            if (sectionEnd != None && sectionEnd + 2 > token.range.End()) {
                token.otherwise = {token.range.End(), sectionEnd + 2 - token.range.End()};
                token.range.length = sectionEnd + 2 - open;
                token.content.length = sectionEnd - token.content.start;
                m_at = token.range.End();
            }
        }
        return true;
    }
    if (StartsWith(m_text, open, "<?")) {
        return ReadInstruction(token, open);
    }
    if (m_options.serverBlocks && (StartsWith(m_text, open, "<%") || StartsWith(m_text, open, "<#"))) {
        const bool server = m_text[open + 1] == '%';
        return ReadDelimited(token, Kind::ServerBlock, open, open + 2, server ? ServerBlockEnd : TemplateBlockEnd,
                             server ? "%>" : "#>");
    }
    const bool endTag = StartsWith(m_text, open, "</");
    const size_t name = open + (endTag ? 2 : 1);
    if (name < m_text.size() && StartsName(m_text[name])) {
        return ReadTag(token, open, endTag);
    }
    return false;
}

// Without instructionEitherWay an instruction ends at the first "?>". With it, the instruction
// ends at a "?>" if one exists and otherwise at the first ">", and otherwise records the stretch
// after that first ">". For example, "<?a > b?>" ends after "?>", with otherwise " b?>".
bool MarkupReader::ReadInstruction(Token& token, size_t open)
{
    if (!m_options.instructionEitherWay) {
        if (!ReadDelimited(token, Kind::ProcessingInstruction, open, open + 2, InstructionEnd, "?>")) {
            return false;
        }
    } else {
        const size_t greaterThan = Find(GreaterThan, ">", open + 2);
        if (greaterThan == None) {
            if (!Unended(token, Kind::ProcessingInstruction, open, open + 2)) {
                return false;
            }
        } else {
            // The "?>" ends at or after the first ">".
            const size_t questionMark = Find(InstructionEnd, "?>", open + 2);
            const size_t end = questionMark == None ? greaterThan + 1 : questionMark + 2;
            SetText(token, Kind::ProcessingInstruction, open, end, true);
            token.content = {open + 2, (questionMark == None ? greaterThan : questionMark) - (open + 2)};
            token.otherwise = {greaterThan + 1, end - (greaterThan + 1)};
            m_at = end;
        }
    }
    // The target, then the instruction's text after the blanks that follow it.
    const size_t end = token.content.End();
    size_t at = open + 2;
    while (at < end && !IsBlank(m_text[at])) {
        ++at;
    }
    // The target runs up to the first blank: "<?xml version='1.0'?>" gives the name "xml", and
    // "<?xml?>" gives "xml" with an empty content.
    token.name = {open + 2, at - (open + 2)};
    while (at < end && IsBlank(m_text[at])) {
        ++at;
    }
    token.content = {at, end - at};
    return true;
}

bool MarkupReader::ReadDelimited(Token& token, Kind kind, size_t open, size_t contentStart, Search search,
                                 std::string_view close)
{
    const size_t end = Find(search, close, contentStart);
    if (end == None) {
        return Unended(token, kind, open, contentStart);
    }
    SetText(token, kind, open, end + close.size(), true);
    token.content = {contentStart, end - contentStart};
    m_at = token.range.End();
    return true;
}

// Under IsText the construct is no markup and its "<" stays text; otherwise it becomes an unclosed
// token running to the text's end.
bool MarkupReader::Unended(Token& token, Kind kind, size_t open, size_t contentStart)
{
    if (m_options.unterminated == Unterminated::IsText) {
        return false;
    }
    SetText(token, kind, open, m_text.size(), false);
    token.content = {std::min(contentStart, m_text.size()), m_text.size() - std::min(contentStart, m_text.size())};
    m_at = m_text.size();
    return true;
}

// The end is read two ways, by DoctypeEndAsXml and, with doctypeEitherWay, by DoctypeEndAsTidy.
// The range runs to the later end, content stops before the earlier end's ">", and otherwise holds
// the stretch between the two. Quoted texts of the internal subset come back as attributes.
bool MarkupReader::ReadDoctype(Token& token, size_t open)
{
    const size_t keywordEnd = open + 9;
    size_t at = keywordEnd;
    while (at < m_text.size() && IsBlank(m_text[at])) {
        ++at;
    }
    const size_t nameStart = at;
    while (at < m_text.size() && !IsBlank(m_text[at]) && m_text[at] != '>' && m_text[at] != '[') {
        ++at;
    }
    const Range name{nameStart, at - nameStart};
    std::vector<Attribute> quoted;
    size_t end = DoctypeEndAsXml(keywordEnd, m_options.doctypeEitherWay ? &quoted : nullptr);
    size_t later = end;
    if (m_options.doctypeEitherWay) {
        const size_t asTidy = DoctypeEndAsTidy(keywordEnd);
        end = std::min(end, asTidy);
        later = later == None || asTidy == None ? end : std::max(later, asTidy);
    }
    if (end == None) {
        if (Unended(token, Kind::Doctype, open, keywordEnd)) {
            token.name = name;
            return true;
        }
        // With unendedOpenings, a DOCTYPE that never ends becomes an unclosed token of just its
        // keyword. It keeps the quoted texts found before the reading failed, and reading resumes
        // after the keyword.
        if (!m_options.unendedOpenings) {
            return false;
        }
        SetText(token, Kind::Doctype, open, keywordEnd, false);
        token.name = name;
        token.content = {keywordEnd, 0};
        token.attributes = std::move(quoted);
        m_at = keywordEnd;
        return true;
    }
    SetText(token, Kind::Doctype, open, later, true);
    token.name = name;
    token.content = {keywordEnd, end - 1 - keywordEnd};
    token.otherwise = {end, later - end};
    token.attributes = std::move(quoted);
    m_at = later;
    return true;
}

// Counts "[" against "]". A ">" ends the DOCTYPE only outside brackets and quotes, and comments
// inside the brackets are skipped whole. Quoted texts are collected only inside the brackets, so
// in "<!DOCTYPE a [<!ENTITY e "<b>">]>" the quoted and bracketed ">" are passed over and the last
// ">" ends it.
size_t MarkupReader::DoctypeEndAsXml(size_t from, std::vector<Attribute>* quoted)
{
    // The internal subset may hold quoted texts, comments and declarations,
    // each of which may hold a ">".
    int brackets = 0;
    for (size_t at = from; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (c == '"' || c == '\'') {
            const size_t close = Find(c == '"' ? DoubleQuote : SingleQuote, std::string_view(&c, 1), at + 1);
            if (close == None) {
                return None;
            }
            if (quoted != nullptr && brackets > 0) {
                Attribute text;
                text.value = {at + 1, close - at - 1};
                text.quote = c;
                text.hasValue = true;
                quoted->push_back(text);
            }
            at = close;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            // Read either way, a "]" that closes no "[" is counted against
            // the next, as a reader that merely counts them would.
            brackets -= brackets > 0 || m_options.doctypeEitherWay ? 1 : 0;
        } else if (c == '>' && brackets <= 0) {
            return at + 1;
        } else if (brackets > 0 && StartsWith(m_text, at, "<!--")) {
            at = Find(CommentEnd, "-->", at + 4);
            if (at == None) {
                return None;
            }
            at += 2;
        }
    }
    return None;
}

// The first ">" counts only outside quotes and outside a "[" that ends at the first "]" after it,
// with no nesting or comments. In "<!DOCTYPE a [<!ENTITY e "]>">]>" it ends at the quoted "]>",
// while DoctypeEndAsXml ends at the last ">". An unclosed quote or bracket gives None.
size_t MarkupReader::DoctypeEndAsTidy(size_t from)
{
    for (size_t at = from; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (c == '"' || c == '\'') {
            at = Find(c == '"' ? DoubleQuote : SingleQuote, std::string_view(&c, 1), at + 1);
        } else if (c == '[') {
            at = Find(ClosingBracket, "]", at + 1);
        } else if (c == '>') {
            return at + 1;
        }
        if (at == None) {
            return None;
        }
    }
    return None;
}

// Reads the name, then attributes until ">", "/>", a "<" or the end. A "<" cuts the tag short
// before it, leaving it unclosed, and a "/" that is not before ">" is skipped. "/>" makes a start
// tag an EmptyElementTag and leaves an end tag as it is. Unquoted values run to a blank, ">" or
// "<".
bool MarkupReader::ReadTag(Token& token, size_t open, bool endTag)
{
    const size_t size = m_text.size();
    size_t at = open + (endTag ? 2 : 1);
    const size_t nameStart = at;
    while (at < size && !EndsTagName(m_text[at])) {
        ++at;
    }
    token.kind = endTag ? Kind::EndTag : Kind::StartTag;
    token.name = {nameStart, at - nameStart};
    token.content = {};
    token.attributes.clear();
    token.otherwise = {};
    token.closed = true;
    const auto skipBlanks = [&] {
        while (at < size && IsBlank(m_text[at])) {
            ++at;
        }
    };
    for (;;) {
        skipBlanks();
        if (at >= size) {
            return UnendedTag(token, open);
        }
        const char c = m_text[at];
        if (c == '>') {
            ++at;
            break;
        }
        if (c == '<') {
            // Cut short: the tag ends before the "<", which starts what follows.
            token.closed = false;
            break;
        }
        if (c == '/') {
            if (at + 1 < size && m_text[at + 1] == '>') {
                token.kind = endTag ? Kind::EndTag : Kind::EmptyElementTag;
                at += 2;
                break;
            }
            ++at;
            continue;
        }
        Attribute attribute;
        const size_t attributeName = at;
        // A quote or "=" where a name should start belongs to the name, as in HTML.
        ++at;
        while (at < size && !EndsAttributeName(m_text[at])) {
            ++at;
        }
        attribute.name = {attributeName, at - attributeName};
        size_t equals = at;
        while (equals < size && IsBlank(m_text[equals])) {
            ++equals;
        }
        if (equals < size && m_text[equals] == '=') {
            attribute.hasValue = true;
            at = equals + 1;
            skipBlanks();
            if (at >= size) {
                return UnendedTag(token, open);
            }
            const char quote = m_text[at];
            if (quote == '"' || quote == '\'') {
                const Search search = quote == '"' ? DoubleQuote : SingleQuote;
                const size_t close = Find(search, std::string_view(&quote, 1), at + 1);
                if (close == None) {
                    // A quote that is never closed, as in "<a href='x>" with no later "'", leaves
                    // the whole tag unended.
                    return UnendedTag(token, open);
                }
                attribute.quote = quote;
                attribute.value = {at + 1, close - at - 1};
                at = close + 1;
            } else {
                const size_t valueStart = at;
                while (at < size && !IsBlank(m_text[at]) && m_text[at] != '>' && m_text[at] != '<') {
                    ++at;
                }
                attribute.value = {valueStart, at - valueStart};
            }
        }
        token.attributes.push_back(attribute);
    }
    token.range = {open, at - open};
    m_at = at;
    // Only a start tag whose local name is script or style, in any ASCII case, opens raw text, so
    // "<script/>" does not; m_rawTextName keeps the tag's name for the next call.
    if (token.kind == Kind::StartTag && m_options.rawText) {
        const std::string_view localName = LocalName(token);
        if (SameName(localName, "script") || SameName(localName, "style")) {
            m_rawTextName = Name(token);
        }
    }
    return true;
}

// Only RunsToEnd turns a tag cut off by the text's end into an unclosed token running to the end,
// keeping the name and any attributes already read; otherwise its "<" stays text.
bool MarkupReader::UnendedTag(Token& token, size_t open)
{
    if (m_options.unterminated != Unterminated::RunsToEnd) {
        return false;
    }
    token.range = {open, m_text.size() - open};
    token.closed = false;
    m_at = m_text.size();
    return true;
}
