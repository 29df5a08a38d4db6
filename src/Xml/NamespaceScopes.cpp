/*
 * Tracks which namespace each prefix means at the tag read last, fed start and end tags in
 * document order. Each declaring tag pushes its bindings onto a per-prefix stack and records the
 * prefixes in m_declaredPrefixes, and an open element remembers how many it made. An end tag pops
 * elements back to its level and unbinds their prefixes in reverse. A tag that ends where it
 * starts keeps its bindings in m_pending, so Find still sees them until the next tag is read.
 */
#include "Xml/NamespaceScopes.h"

namespace {

/// HTML's elements without content, which HTML writes without an end tag.
bool IsVoidHtmlElement(std::string_view name)
{
    // Each name is compared with MarkupReader::SameName, so the match follows that function's
    // rules rather than plain byte equality.
    for (const char* empty : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                              "source", "track", "wbr"}) {
        if (MarkupReader::SameName(name, empty)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view NamespaceScopes::DeclaredPrefix(const MarkupReader& reader, const MarkupReader::Attribute& attribute)
{
    const std::string_view name = reader.AttributeName(attribute);
    // A value is required, and the name must be longer than "xmlns:". For example, "xmlns:p" has
    // size 7 and gives "p", while a bare "xmlns" or "xmlns:" gives empty and binds nothing here.
    if (!attribute.hasValue || name.size() <= 6 || name.compare(0, 6, "xmlns:") != 0) {
        return std::string_view();
    }
    const std::string_view prefix = name.substr(6);
    // A name such as "xmlns:a:b" gives empty, because the remainder after "xmlns:" still holds a
    // colon.
    return prefix.find(':') == std::string_view::npos ? prefix : std::string_view();
}

void NamespaceScopes::StartTag(const MarkupReader& reader, const MarkupReader::Token& tag)
{
    StartTag(reader, tag, reader.Name(tag));
}

void NamespaceScopes::StartTag(const MarkupReader& reader, const MarkupReader::Token& tag, std::string_view name)
{
    // A self-closing tag before this one ends its bindings only now, before this tag's own are
    // pushed.
    EndPending();
    size_t declared = 0;
    for (const MarkupReader::Attribute& attribute : tag.attributes) {
        const std::string_view prefix = DeclaredPrefix(reader, attribute);
        if (prefix.empty()) {
            continue;
        }
        // The new binding goes to the back of its prefix's stack, so Find sees the nearest one.
        // The serial counts every binding ever read.
        m_bindings[prefix].push_back(Binding{reader.Value(attribute), attribute, m_bindingsRead++});
        m_declaredPrefixes.push_back(prefix);
        ++declared;
    }
    // "<br>" ends here, but a prefixed "<h:br>" opens an element like any other start tag.
    const bool endsHere = tag.kind != MarkupReader::Kind::StartTag ||
        (MarkupReader::PrefixOf(name).empty() && IsVoidHtmlElement(name));
    if (endsHere) {
        // These bindings stay visible to Find until EndPending runs at the next tag.
        m_pending = declared;
        return;
    }
    // The index is taken before the push, so it equals the element's depth.
    m_openByName[std::string(name)].push_back(m_open.size());
    m_open.push_back(Open{std::string(name), declared});
}

size_t NamespaceScopes::EndTag(const MarkupReader& reader, const MarkupReader::Token& tag)
{
    EndPending();
    const auto named = m_openByName.find(std::string(reader.Name(tag)));
    // An end tag that matches no open element still ends any pending bindings, but closes nothing.
    if (named == m_openByName.end() || named->second.empty()) {
        return None;
    }
    // For example, with a, b and c open at 0, 1 and 2, "</b>" gives level 1. The loop pops c, then
    // b, leaves depth 1 and returns 1.
    const size_t level = named->second.back();
    // Misnested: the elements opened inside it end with it.
    while (m_open.size() > level) {
        // The top element is the last opened of its name, so the back of that name's list is its
        // own entry.
        m_openByName[m_open.back().name].pop_back();
        // Elements close innermost first, so the newest entries of m_declaredPrefixes belong to
        // the element being popped.
        Unbind(m_open.back().declared);
        m_open.pop_back();
    }
    return level;
}

void NamespaceScopes::Read(const MarkupReader& reader, const MarkupReader::Token& token)
{
    if (token.kind == MarkupReader::Kind::StartTag || token.kind == MarkupReader::Kind::EmptyElementTag) {
        StartTag(reader, token);
    } else if (token.kind == MarkupReader::Kind::EndTag) {
        EndTag(reader, token);
    }
}

const NamespaceScopes::Binding* NamespaceScopes::Find(std::string_view prefix) const
{
    const auto bindings = m_bindings.find(prefix);
    // The back entry is the nearest declaration. The pointer is invalidated when that stack
    // changes at the next tag.
    return bindings == m_bindings.end() || bindings->second.empty() ? nullptr : &bindings->second.back();
}

std::string_view NamespaceScopes::UriOf(std::string_view prefix) const
{
    const Binding* const binding = Find(prefix);
    // Empty results in both cases: when the prefix is unbound, and when it was unbound by
    // xmlns:p="".
    return binding != nullptr ? std::string_view(binding->uri) : std::string_view();
}

void NamespaceScopes::EndPending()
{
    Unbind(m_pending);
    m_pending = 0;
}

void NamespaceScopes::Unbind(size_t declared)
{
    for (; declared > 0; --declared) {
        // Relies on bindings ending in the reverse of the order they were made.
        m_bindings[m_declaredPrefixes.back()].pop_back();
        m_declaredPrefixes.pop_back();
    }
}
