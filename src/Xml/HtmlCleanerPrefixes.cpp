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

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"
#include "Xml/NamespaceScopes.h"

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

/// The prefixed elements of a text, each resolved by the nearest
/// declaration of its prefix that encloses it: a walk over the start and
/// end tags with NamespaceScopes, which keeps the open elements and the
/// bindings in scope in linear time.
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
        bool unprefixed = false;
        std::string writtenDefault;
        std::string fixedDefault;
    };

    /// A declaration on an element that took its prefix off: it goes,
    /// unless some name in its scope still uses the prefix.
    struct TakenOff
    {
        size_t serial;
        /// The declaration as written, with the blanks before it.
        MarkupReader::Range declaration;
    };

    /// The namespace of the vocabulary whose prefix is to come off; null
    /// when the prefix is bound to no vocabulary Tidy knows. "svg" unbound
    /// is SVG's, as chapters have long written it without declaring it.
    const char* VocabularyOf(std::string_view prefix) const
    {
        const NamespaceScopes::Binding* const binding = m_scopes.Find(prefix);
        if (binding != nullptr) {
            return KnownVocabulary(binding->uri);
        }
        return prefix == "svg" ? SvgNamespace : nullptr;
    }

    void MarkUsed(std::string_view prefix)
    {
        if (const NamespaceScopes::Binding* const binding = m_scopes.Find(prefix)) {
            m_used[binding->serial] = true;
        }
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
        const WrittenName name = NameOf(m_reader, tag);
        const std::string qualified = name.prefix.empty() ? std::string(name.local)
                                                          : std::string(name.prefix).append(":").append(name.local);
        const size_t depth = m_scopes.Depth();
        const size_t firstDeclared = m_scopes.BindingsRead();
        m_scopes.StartTag(m_reader, tag, qualified);
        m_used.resize(m_scopes.BindingsRead(), false);
        for (const Attribute& attribute : tag.attributes) {
            const std::string_view prefix = MarkupReader::PrefixOf(m_reader.AttributeName(attribute));
            if (!prefix.empty() && prefix != "xmlns") {
                MarkUsed(prefix);
            }
        }
        const Attribute* const ownDeclaration = OwnDefaultDeclaration(m_reader, tag);
        const std::string own = ownDeclaration != nullptr ? m_reader.Value(*ownDeclaration) : std::string();
        const std::string& writtenParent = m_open.empty() ? m_xhtml : m_open.back().writtenDefault;
        const std::string& fixedParent = m_open.empty() ? m_xhtml : m_open.back().fixedDefault;
        const char* const vocabulary = name.prefix.empty() ? nullptr : VocabularyOf(name.prefix);

        Open level;
        level.writtenDefault = ownDeclaration != nullptr ? own : writtenParent;
        level.fixedDefault = ownDeclaration != nullptr ? own : fixedParent;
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
            const NamespaceScopes::Binding* const binding = m_scopes.Find(name.prefix);
            if (binding != nullptr && binding->serial >= firstDeclared) {
                m_takenOff.push_back({binding->serial, WrittenWithBlanks(binding->declaration)});
            }
        } else if (name.prefix.empty() && ownDeclaration == nullptr && fixedParent != writtenParent) {
            m_edits.Replace(name.range, WithNamespace(name.local, writtenParent));
            level.fixedDefault = writtenParent;
        } else if (!name.prefix.empty()) {
            MarkUsed(name.prefix);
        }

        if (m_scopes.Depth() > depth) {
            m_open.push_back(std::move(level));
        }
    }

    void EndTag(const Token& tag)
    {
        const size_t level = m_scopes.EndTag(m_reader, tag);
        if (level == NamespaceScopes::None) {
            return; // it closes nothing
        }
        if (m_open[level].unprefixed) {
            m_edits.Replace(tag.name, std::string(NameOf(m_reader, tag).local));
        }
        m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(level), m_open.end());
    }

    /// A binding is used only while it is in scope: by the end of the text
    /// each declaration taken off is known to be needed or not.
    void EndOfText()
    {
        for (const TakenOff& takenOff : m_takenOff) {
            if (!m_used[takenOff.serial]) {
                m_edits.Remove(takenOff.declaration);
            }
        }
    }

    MarkupReader m_reader;
    MarkupEdits m_edits;
    NamespaceScopes m_scopes;
    const std::string m_xhtml = XhtmlNamespace;
    /// Parallel to the elements open in m_scopes.
    std::vector<Open> m_open;
    /// By binding serial: some name in its scope uses it.
    std::vector<bool> m_used;
    std::vector<TakenOff> m_takenOff;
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
