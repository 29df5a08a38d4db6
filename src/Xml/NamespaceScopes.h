#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Xml/MarkupReader.h"

/// What each namespace prefix means where it stands in markup as written:
/// fed the start and end tags of a text in order, it answers for the tag
/// read last by the nearest declaration of the prefix ("xmlns:p") on that
/// tag or an element open around it.
///
/// The elements are open as Tidy and the HTML parsers read a text that
/// need not nest: an end tag ends the innermost open element of its name
/// with every element opened inside it, and one whose name no open element
/// has ends nothing; an empty-element tag, or one of HTML's void elements
/// written unprefixed ("<br>"), ends where it starts, so that what it
/// declares holds for its own tag only. Each binding and each open element
/// is found by a table, never by a search of the open elements, so that a
/// text deep in unclosed elements is read in time linear in its length.
/// The text read must outlive the scopes: prefixes are kept as views of it.
class NamespaceScopes
{
public:
    static const size_t None = static_cast<size_t>(-1);

    /// A prefix bound by a declaration.
    struct Binding
    {
        /// The namespace, its references read; empty where the declaration
        /// unbinds the prefix ("xmlns:p=\"\"").
        std::string uri;
        /// The attribute that declares it.
        MarkupReader::Attribute declaration;
        /// Its number among all the bindings read, from 0 in the order written.
        size_t serial = 0;
    };

    /// The prefix that the attribute binds ("p" for xmlns:p="..."); empty
    /// when it is no such declaration.
    static std::string_view DeclaredPrefix(const MarkupReader& reader, const MarkupReader::Attribute& attribute);

    /// Reads a start or empty-element tag: binds what it declares, and opens
    /// its element unless that ends where it starts. `name` is the element's
    /// qualified name as its end tag writes it, where the caller reads the
    /// tag's name otherwise than as written.
    void StartTag(const MarkupReader& reader, const MarkupReader::Token& tag);
    void StartTag(const MarkupReader& reader, const MarkupReader::Token& tag, std::string_view name);
    /// Reads an end tag. The depth its element stood at (0 for the
    /// outermost open one), which is the number of elements left open;
    /// None when it ends nothing.
    size_t EndTag(const MarkupReader& reader, const MarkupReader::Token& tag);
    /// Reads any token: tags as above; the others change no scope.
    void Read(const MarkupReader& reader, const MarkupReader::Token& token);

    /// The binding of `prefix` at the tag read last; null when no
    /// declaration in scope binds it. Valid until the next tag is read.
    const Binding* Find(std::string_view prefix) const;
    /// The namespace `prefix` names at the tag read last; empty when none does.
    std::string_view UriOf(std::string_view prefix) const;
    /// How many elements are open.
    size_t Depth() const { return m_open.size(); }
    /// How many bindings have been read, in scope or not.
    size_t BindingsRead() const { return m_bindingsRead; }

private:
    struct Open
    {
        std::string name;
        size_t declared = 0; ///< how many bindings its start tag made
    };

    /// Ends the bindings of the last tag read when it opened no element.
    void EndPending();
    void Unbind(size_t declared);

    std::vector<Open> m_open;
    /// For each name, where elements of that name stand open, the innermost last.
    std::unordered_map<std::string, std::vector<size_t>> m_openByName;
    /// For each prefix, the bindings in scope, the nearest last.
    std::unordered_map<std::string_view, std::vector<Binding>> m_bindings;
    /// The prefixes bound in scope, in the order they were bound.
    std::vector<std::string_view> m_declaredPrefixes;
    size_t m_pending = 0;
    size_t m_bindingsRead = 0;
};
