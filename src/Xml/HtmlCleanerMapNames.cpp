// The HTML cleaner's keeping of map names. Tidy writes XHTML, where a map is
// named by its id, so it turns <map name="x"> into <map id="x">; HTML5 names
// a map by its name attribute, which the image's usemap points at and which
// must stay. For a chapter that stays HTML5, each map's name attribute is
// renamed to a marker that Tidy keeps as it is, and named back after the run.
// Both are rules over MarkupReader's tokens: only attributes of tags are
// renamed, never what comments, CDATA sections, scripts or text spell.

#include "Xml/HtmlCleaner.h"

#include <string>
#include <string_view>

#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"

namespace HtmlCleaner {

namespace {

using Kind = MarkupReader::Kind;

/// The text with the name of the first attribute of each start tag that
/// `renames` picks replaced by `newName`; false, and `renamed` untouched,
/// when no tag has one.
template <typename Picks>
bool RenameAttributes(const std::string& text, Picks&& renames, const std::string& newName, std::string& renamed)
{
    MarkupReader reader(text);
    MarkupEdits edits;
    MarkupReader::Token token;
    while (reader.Next(token)) {
        if (token.kind != Kind::StartTag && token.kind != Kind::EmptyElementTag) {
            continue;
        }
        for (const MarkupReader::Attribute& attribute : token.attributes) {
            if (renames(reader.Name(token), reader.AttributeName(attribute))) {
                edits.Replace(attribute.name, newName);
                break;
            }
        }
    }
    if (edits.Empty()) {
        return false;
    }
    renamed = edits.Apply(text);
    return true;
}

} // namespace

namespace Utf8 {

bool SetMapNamesAside(const std::string& text, const std::string& marker, std::string& aside)
{
    aside.clear();
    return RenameAttributes(
        text,
        [](std::string_view element, std::string_view attribute) {
            return MarkupReader::SameName(element, "map") && MarkupReader::SameName(attribute, "name");
        },
        marker, aside);
}

std::string RestoreMapNames(const std::string& tidied, const std::string& marker)
{
    // The marker stands nowhere else: it holds a prefix the chapter lacks.
    if (tidied.find(marker) == std::string::npos) {
        return tidied;
    }
    std::string restored;
    const bool renamed = RenameAttributes(
        tidied, [&marker](std::string_view, std::string_view attribute) { return attribute == marker; }, "name",
        restored);
    return renamed ? restored : tidied;
}

} // namespace Utf8

} // namespace HtmlCleaner
