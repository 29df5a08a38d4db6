// SVG, MathML and XHTML written with a prefix, as XML workflows write them
// ("<mml:math>" under xmlns:mml on the root). Tidy knows the three
// vocabularies by their plain names only: a prefixed element is unknown to
// it and dropped with all its markup, and a prefixed end tag closes
// nothing, so a drawing whose start tags lost their prefix takes in
// whatever follows it. Unprefixed, with the outer element in its namespace,
// they come through Tidy as the unprefixed vocabularies do.
//
// Both steps here are rules over MarkupReader's tokens: only the names of
// tags change, so what comments, CDATA sections, scripts and text spell is
// never touched.

#include "Xml/HtmlCleaner.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"

namespace HtmlCleaner {

namespace {

const char* const XhtmlNamespace = "http://www.w3.org/1999/xhtml";
const char* const SvgNamespace = "http://www.w3.org/2000/svg";
const char* const MathMlNamespace = "http://www.w3.org/1998/Math/MathML";

using Kind = MarkupReader::Kind;
using Token = MarkupReader::Token;
using Attribute = MarkupReader::Attribute;

/// The namespace of the vocabulary Tidy knows that `uri` names; null for any other.
const char* KnownVocabulary(std::string_view uri)
{
    for (const char* known : {XhtmlNamespace, SvgNamespace, MathMlNamespace}) {
        if (uri == known) {
            return known;
        }
    }
    return nullptr;
}

bool IsStartTag(const Token& token)
{
    return token.kind == Kind::StartTag || token.kind == Kind::EmptyElementTag;
}

/// A tag's name split at its first ":", with the bytes that spell it.
struct WrittenName
{
    MarkupReader::Range range;
    std::string_view prefix; ///< empty when the name has none
    std::string_view local;
};

/// The name of the tag. A start tag written "<svg :g/>" or "<svg : g>"
/// names the prefixed "svg:g", as the SVG prefix has always been read with
/// blanks around its colon; a "<" followed by a blank starts no tag at all.
WrittenName NameOf(const MarkupReader& reader, const Token& tag)
{
    WrittenName name;
    name.range = tag.name;
    const std::string_view written = reader.Name(tag);
    const size_t colon = written.find(':');
    if (colon != std::string_view::npos) {
        name.prefix = written.substr(0, colon);
        name.local = written.substr(colon + 1);
        return name;
    }
    name.local = written;
    if (tag.kind == Kind::EndTag || written != "svg" || tag.attributes.empty()) {
        return name;
    }
    const Attribute& first = tag.attributes[0];
    const std::string_view firstName = reader.AttributeName(first);
    if (first.hasValue || firstName.empty() || firstName[0] != ':') {
        return name;
    }
    std::string_view local = firstName.substr(1);
    size_t end = first.name.End();
    if (local.empty() && tag.attributes.size() > 1 && !tag.attributes[1].hasValue) {
        local = reader.AttributeName(tag.attributes[1]);
        end = tag.attributes[1].name.End();
    }
    if (!local.empty() && local.find(':') == std::string_view::npos) {
        name.range = {tag.name.start, end - tag.name.start};
        name.prefix = written;
        name.local = local;
    }
    return name;
}

/// The tag's own xmlns attribute; null when it has none.
const Attribute* OwnDefaultDeclaration(const MarkupReader& reader, const Token& tag)
{
    for (const Attribute& attribute : tag.attributes) {
        if (attribute.hasValue && reader.AttributeName(attribute) == "xmlns") {
            return &attribute;
        }
    }
    return nullptr;
}

std::string WithNamespace(std::string_view local, std::string_view uri)
{
    std::string written(local);
    written.append(" xmlns=\"").append(uri).append("\"");
    return written;
}

/// HTML's elements without content, which HTML writes without an end tag.
bool IsVoidHtmlElement(std::string_view name)
{
    for (const char* empty : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                              "source", "track", "wbr"}) {
        if (MarkupReader::SameName(name, empty)) {
            return true;
        }
    }
    return false;
}

/// The prefixed elements of a text, each resolved by the nearest
/// declaration of its prefix that encloses it: a walk over the start and
/// end tags with the open elements on a stack. Each binding and each open
/// element is found by a table, not by a search of the stack, so that a
/// text deep in unclosed elements is read in linear time.
class PrefixRule
{
public:
    explicit PrefixRule(std::string_view text)
        : m_reader(text)
    {
    }

    std::string Fixed()
    {
        Token token;
        while (m_reader.Next(token)) {
            if (IsStartTag(token)) {
                StartTag(token);
            } else if (token.kind == Kind::EndTag) {
                EndTag(token);
            }
        }
        EndOfText();
        const std::string_view text = m_reader.Text();
        return m_edits.Empty() ? std::string(text) : m_edits.Apply(text);
    }

private:
    /// One open element, with the default namespace its children have in
    /// the text as written and once the prefixes are off: an unprefixed
    /// element inside an element that lost its prefix (the XHTML of a
    /// foreignObject) keeps its namespace by an xmlns of its own.
    struct Open
    {
        std::string name; ///< as written, "svg:g" for "<svg :g>"
        bool unprefixed = false;
        std::string writtenDefault;
        std::string fixedDefault;
        size_t declared = 0; ///< how many prefix bindings it made
    };

    /// A prefix bound by an open element.
    struct Binding
    {
        std::string uri;
        /// The declaration as written, with the blanks before it.
        MarkupReader::Range declaration;
        /// Set when the element that declares it took the prefix off: the
        /// declaration then goes, unless some name in its scope still uses it.
        bool takenOff = false;
        bool used = false;
    };

    /// The binding of the prefix that encloses the tag; null when there is none.
    Binding* BindingOf(std::string_view prefix)
    {
        const auto binding = m_bindings.find(prefix);
        return binding == m_bindings.end() || binding->second.empty() ? nullptr : &binding->second.back();
    }

    /// The namespace of the vocabulary whose prefix is to come off; null
    /// when the prefix is bound to no vocabulary Tidy knows. "svg" unbound
    /// is SVG's, as chapters have long written it without declaring it.
    const char* VocabularyOf(std::string_view prefix)
    {
        const Binding* const binding = BindingOf(prefix);
        if (binding != nullptr) {
            return KnownVocabulary(binding->uri);
        }
        return prefix == "svg" ? SvgNamespace : nullptr;
    }

    /// The attribute as written, from the blanks before it to its end.
    MarkupReader::Range WrittenWithBlanks(const Attribute& attribute) const
    {
        const std::string_view text = m_reader.Text();
        size_t start = attribute.name.start;
        while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t' || text[start - 1] == '\n' ||
                             text[start - 1] == '\r' || text[start - 1] == '\f')) {
            --start;
        }
        const size_t end = attribute.hasValue ? attribute.value.End() + (attribute.quote != 0 ? 1 : 0)
                                              : attribute.name.End();
        return {start, end - start};
    }

    void StartTag(const Token& tag)
    {
        size_t declared = 0;
        for (const Attribute& attribute : tag.attributes) {
            const std::string_view name = m_reader.AttributeName(attribute);
            if (attribute.hasValue && name.size() > 6 && name.compare(0, 6, "xmlns:") == 0) {
                m_bindings[name.substr(6)].push_back({m_reader.Value(attribute), WrittenWithBlanks(attribute)});
                m_declaredPrefixes.push_back(name.substr(6));
                ++declared;
            }
        }
        for (const Attribute& attribute : tag.attributes) {
            const std::string_view prefix = MarkupReader::PrefixOf(m_reader.AttributeName(attribute));
            if (!prefix.empty() && prefix != "xmlns") {
                if (Binding* const binding = BindingOf(prefix)) {
                    binding->used = true;
                }
            }
        }
        const WrittenName name = NameOf(m_reader, tag);
        const Attribute* const ownDeclaration = OwnDefaultDeclaration(m_reader, tag);
        const std::string own = ownDeclaration != nullptr ? m_reader.Value(*ownDeclaration) : std::string();
        const std::string& writtenParent = m_open.empty() ? m_xhtml : m_open.back().writtenDefault;
        const std::string& fixedParent = m_open.empty() ? m_xhtml : m_open.back().fixedDefault;
        const char* const vocabulary = name.prefix.empty() ? nullptr : VocabularyOf(name.prefix);

        Open level;
        level.name = name.prefix.empty() ? std::string(name.local)
                                         : std::string(name.prefix).append(":").append(name.local);
        level.writtenDefault = ownDeclaration != nullptr ? own : writtenParent;
        level.fixedDefault = ownDeclaration != nullptr ? own : fixedParent;
        level.declared = declared;
        if (vocabulary != nullptr && !name.local.empty()) {
            level.unprefixed = true;
            level.fixedDefault = vocabulary;
            if (ownDeclaration == nullptr) {
                m_edits.Replace(name.range, fixedParent != vocabulary ? WithNamespace(name.local, vocabulary)
                                                                      : std::string(name.local));
            } else {
                // Its own xmlns names the namespace of its unprefixed
                // children, which keep it by an xmlns of their own.
                m_edits.Replace(name.range, std::string(name.local));
                if (own != vocabulary) {
                    m_edits.Replace(ownDeclaration->value, vocabulary);
                }
            }
            // "<k:math xmlns:k=...>": once the names are off, the binding is
            // no longer needed, and left in place it would tell the steps
            // after this one that the prefix still names this vocabulary.
            if (declared > 0) {
                for (size_t index = m_declaredPrefixes.size() - declared; index < m_declaredPrefixes.size(); ++index) {
                    if (m_declaredPrefixes[index] == name.prefix) {
                        BindingOf(name.prefix)->takenOff = true;
                    }
                }
            }
        } else if (name.prefix.empty() && ownDeclaration == nullptr && fixedParent != writtenParent) {
            m_edits.Replace(name.range, WithNamespace(name.local, writtenParent));
            level.fixedDefault = writtenParent;
        } else if (!name.prefix.empty()) {
            if (Binding* const binding = BindingOf(name.prefix)) {
                binding->used = true;
            }
        }

        if (tag.kind == Kind::EmptyElementTag || (name.prefix.empty() && IsVoidHtmlElement(name.local))) {
            Unbind(declared);
            return;
        }
        m_openByName[level.name].push_back(m_open.size());
        m_open.push_back(std::move(level));
    }

    void EndTag(const Token& tag)
    {
        const auto named = m_openByName.find(std::string(m_reader.Name(tag)));
        if (named == m_openByName.end() || named->second.empty()) {
            return; // it closes nothing
        }
        const size_t level = named->second.back();
        if (m_open[level].unprefixed) {
            m_edits.Replace(tag.name, std::string(NameOf(m_reader, tag).local));
        }
        // Misnested: the elements opened inside it end with it.
        while (m_open.size() > level) {
            m_openByName[m_open.back().name].pop_back();
            Unbind(m_open.back().declared);
            m_open.pop_back();
        }
    }

    void Unbind(size_t declared)
    {
        for (; declared > 0; --declared) {
            std::vector<Binding>& bindings = m_bindings[m_declaredPrefixes.back()];
            if (bindings.back().takenOff && !bindings.back().used) {
                m_edits.Remove(bindings.back().declaration);
            }
            bindings.pop_back();
            m_declaredPrefixes.pop_back();
        }
    }

    /// Closes what the text left open.
    void EndOfText()
    {
        while (!m_open.empty()) {
            Unbind(m_open.back().declared);
            m_open.pop_back();
        }
    }

    MarkupReader m_reader;
    MarkupEdits m_edits;
    const std::string m_xhtml = XhtmlNamespace;
    std::vector<Open> m_open;
    /// For each name as written, where elements of that name stand open on the stack.
    std::unordered_map<std::string, std::vector<size_t>> m_openByName;
    /// For each prefix, the namespaces the open elements bind it to, the nearest last.
    std::unordered_map<std::string_view, std::vector<Binding>> m_bindings;
    /// The prefixes bound by the open elements, in the order they were bound.
    std::vector<std::string_view> m_declaredPrefixes;
};

} // namespace

namespace Utf8 {

std::string FixForeignPrefixes(const std::string& text)
{
    // Most chapters bind no prefix and write no SVG.
    if (text.find(':') == std::string::npos ||
        (text.find("xmlns:") == std::string::npos && text.find("svg") == std::string::npos)) {
        return text;
    }
    return PrefixRule(text).Fixed();
}

std::string FixSvgPrefixes(const std::string& text)
{
    if (text.find("svg") == std::string::npos) {
        return text;
    }
    MarkupReader reader(text);
    MarkupEdits edits;
    Token token;
    while (reader.Next(token)) {
        if (!IsStartTag(token)) {
            continue;
        }
        const WrittenName name = NameOf(reader, token);
        if (name.prefix != "svg" || name.local.empty()) {
            continue;
        }
        // An outer svg that declares a namespace of its own gets no second one.
        const bool outer = name.local == "svg" && OwnDefaultDeclaration(reader, token) == nullptr;
        edits.Replace(name.range, outer ? WithNamespace(name.local, SvgNamespace) : std::string(name.local));
    }
    return edits.Empty() ? text : edits.Apply(text);
}

} // namespace Utf8

} // namespace HtmlCleaner
