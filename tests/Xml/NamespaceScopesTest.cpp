// What a prefix means at a tag of markup as written: the nearest declaration
// on it or on an element open around it, with elements ended as Tidy ends
// them in text that does not nest.
#include <string>

#include <gtest/gtest.h>

#include "Xml/MarkupReader.h"
#include "Xml/NamespaceScopes.h"

namespace {

/// What "k" names at the last tag of the text.
std::string MeaningAtLastTag(const std::string& text)
{
    MarkupReader reader(text);
    NamespaceScopes scopes;
    MarkupReader::Token token;
    std::string meaning = "(no tag)";
    while (reader.Next(token)) {
        scopes.Read(reader, token);
        if (token.IsTag()) {
            meaning = std::string(scopes.UriOf("k"));
        }
    }
    return meaning;
}

} // namespace

TEST(NamespaceScopes, APrefixMeansWhatTheNearestOpenDeclarationBindsItTo)
{
    const struct
    {
        const char* what;
        std::string text;
        std::string meaning;
    } cases[] = {
        {"declared on the tag itself", "<k:a xmlns:k=\"urn:a\">", "urn:a"},
        {"the nearest of two", "<div xmlns:k=\"urn:a\"><p xmlns:k=\"urn:b\"><k:x>", "urn:b"},
        {"the outer again once the inner has ended", "<div xmlns:k=\"urn:a\"><p xmlns:k=\"urn:b\"></p><k:x>",
         "urn:a"},
        {"nothing once the declaring element has ended", "<div xmlns:k=\"urn:a\"></div><k:x>", ""},
        {"an empty-element tag binds for itself only", "<k:x xmlns:k=\"urn:a\"/><k:y>", ""},
        {"so does a void element of HTML", "<br xmlns:k=\"urn:a\"><k:y>", ""},
        {"a prefixed br is no void element", "<k:br xmlns:k=\"urn:a\"><k:y>", "urn:a"},
        {"an end tag of the outer element ends the inner ones left open",
         "<div xmlns:k=\"urn:a\"><p xmlns:k=\"urn:b\"><span></div><k:x>", ""},
        {"an end tag that ends nothing changes nothing", "<div xmlns:k=\"urn:a\"></p></span><k:x>", "urn:a"},
        {"a value's references are read", "<div xmlns:k='urn:&#97;&amp;b'><k:x>", "urn:a&b"},
        {"an empty value unbinds", "<div xmlns:k=\"urn:a\"><p xmlns:k=\"\"><k:x>", ""},
        {"a declaration spelled in a comment or script binds nothing",
         "<!-- <div xmlns:k=\"urn:a\"> --><script>var s = '<p xmlns:k=\"urn:b\">';</script><k:x>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeaningAtLastTag(c.text), c.meaning) << c.what;
    }
}
