#pragma once

#include <map>
#include <string>
#include <vector>

#include <tidy/tidy.h>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Xml/MarkupBounds.h"

/// The HTML Tidy wrapper that turns chapter markup into clean XHTML and
/// package text into tidy XML, with the small text repairs that go with it.
/// Stateless free functions; each call makes and frees its own Tidy document.
/// Nothing here raises or reports: every function returns a new text.
namespace HtmlCleaner {

/// "vgc", the prefix of the CSS classes generated in the clean mode
/// ("vgc-1", "vgc-2", ...).
extern const wxString GeneratedClassPrefix;
/// "vgc-(\d+)": a generated class name; group 1 is its number.
extern const wxString GeneratedClassPattern;
/// The element names of SVG 1.1, comma-separated.
extern const wxString SvgTagList;
/// The HTML5 block-level element names Tidy is taught, comma-separated.
extern const wxString Html5BlockTagList;
/// The HTML5 inline element names Tidy is taught, comma-separated.
extern const wxString Html5InlineTagList;
/// The value of Tidy's "new-blocklevel-tags": the SVG names, then the HTML5 block names.
extern const wxString TidyBlockLevelTags;
/// The value of Tidy's "new-inline-tags": the HTML5 inline names.
extern const wxString TidyInlineTags;

/// The two ways of running Tidy: chapters are cleaned, XML documents tidied.
enum class TidyMode : int
{
    Clean = 0,
    Xml = 3,
};

/// One element found by GetStyleElements: its name as written, the raw text
/// between its start and end tag, and its attributes (names as written,
/// values unquoted, entities left as written; the first of a repeated name wins).
struct StyleElement
{
    wxString name;
    wxString text;
    std::map<wxString, wxString> attributes;
};

/// What Clean makes of a map element's name attribute.
enum class MapNames
{
    ToId, ///< as XHTML names a map: by its id, which Tidy writes in place of the name
    Kept, ///< as HTML5 names a map (a chapter that keeps an HTML5 DOCTYPE or none)
};

/// Cleans a chapter into XHTML under Tidy's strict rules: SVG, MathML and XHTML
/// prefixes fixed, Tidy's clean mode run, charset meta elements dropped from
/// the head, the DOCTYPE written by WithChapterDoctype. A chapter written as
/// HTML5 (map names Kept) keeps no title element that holds nothing, which
/// HTML5 forbids (XHTML 1.1 requires one, empty or not, and gets it). Empty in, empty out;
/// when Tidy writes nothing, the text comes back with only its prefixes fixed; a
/// text nested deeper than MarkupBounds::MaxDepth comes back unchanged, and
/// one nested deeper than 64 levels is written without indentation.
wxString Clean(const wxString& text, MapNames mapNames = MapNames::ToId);

/// Clean of a text whose bounds the caller has just found (MarkupBounds::Check
/// in the HTML dialect): when nothing before Tidy changes the markup, the
/// text is not scanned a second time.
wxString Clean(const wxString& text, MapNames mapNames, const MarkupBounds::Breach& htmlBounds);

/// Tidies an XML document (such as the package document) in Tidy's XML mode.
/// Empty in, empty out; the text comes back unchanged when Tidy finds no node
/// in it or it is nested deeper than MarkupBounds::MaxDepth.
wxString TidyAsXml(const wxString& text);

/// The text with U+00A0, "&#160;", "&#x00a0;" and "&#x00A0;" written as
/// "&nbsp;" in markup and character data; other spellings, and whatever
/// comments, CDATA sections, processing instructions and the DOCTYPE
/// declaration hold, are left as they are.
wxString NormalizeNbsp(const wxString& text);

/// The text with every `from` replaced by `to` in markup and character data
/// only: comments, CDATA sections, processing instructions and the DOCTYPE
/// declaration keep what they hold (one never closed runs to the end).
wxString ReplaceOutsideLiterals(const wxString& text, const wxString& from, const wxString& to);

/// Mends an XHTML DOCTYPE whose public identifier lacks its leading "-//" and
/// puts line breaks between declaration, DOCTYPE and root element. A text
/// without such a DOCTYPE (an NCX, a sound XHTML file) comes back unchanged.
wxString FixDoctypeAndBreaks(const wxString& text);

/// Runs Tidy on the text in the given mode and drops charset meta elements
/// before the head's end tag; the clean mode writes the DOCTYPE as Clean
/// does. Empty in, empty out; when Tidy would write nothing (or, in the XML
/// mode, finds no node) or the text is nested deeper than
/// MarkupBounds::MaxDepth, the text comes back unchanged.
wxString RunTidy(const wxString& text, TidyMode mode);

/// Sets the options of the mode on the Tidy document; in the clean mode the
/// generated classes are named classPrefix followed by a number from 1. The
/// new block-level and inline tags declared are the given lists
/// (comma-separated; empty declares none). Returns the same document.
TidyDoc SetTidyOptions(TidyDoc document, TidyMode mode, const wxString& classPrefix,
                       const wxString& blockTags = TidyBlockLevelTags, const wxString& inlineTags = TidyInlineTags);

/// The tags of the comma-separated list that the text uses as element names
/// (ignoring case and any prefix), in list order. Declaring a tag costs Tidy
/// more than parsing a chapter, and a tag the text does not use changes nothing.
wxString TagsUsedIn(const wxString& tagList, const wxString& text);

/// The tidied chapter with the DOCTYPE that Clean writes in place of Tidy's:
/// XHTML 1.1, or HTML5 when the source chapter came with that DOCTYPE and the
/// tidied one uses no named entity but XML's own (a non-breaking space is
/// then written "&#160;").
wxString WithChapterDoctype(const wxString& tidied, const wxString& source);

/// The DOCTYPE declaration that stands before the text's root element, as
/// written; empty when there is none.
wxString DoctypeOf(const wxString& text);

/// The text with the DOCTYPE declaration before its root element replaced by
/// the given one (added after the XML declaration when it has none); an
/// empty one removes the declaration with its line break.
wxString WithDoctype(const wxString& text, const wxString& doctype);

/// The text with the "svg:" prefix taken off every start tag (blanks
/// around its colon allowed, "<svg :g/>"); the outer svg element gets the
/// SVG namespace unless it declares one. End tags, attributes and what is no
/// tag (text, comments, CDATA sections, scripts) are untouched.
wxString FixSvgPrefixes(const wxString& text);

/// The text with the text of each script element (of any namespace)
/// replaced by the marker followed by the script's number, from 0; the
/// texts go into scriptTexts in that order. The text unchanged when it holds
/// no script with text. Tidy would wrap a script inside SVG in a CDATA
/// section even when it stands in one already.
wxString SetScriptTextsAside(const wxString& text, const wxString& marker, std::vector<wxString>& scriptTexts);

/// Tidy's clean output with the names inside SVG and MathML spelled as
/// those vocabularies spell them ("viewBox", "linearGradient",
/// "definitionURL"; prefixes kept; elements inside foreignObject and
/// annotation-xml are HTML again), and each script that holds a marker of
/// SetScriptTextsAside given its text back in one CDATA section.
wxString RepairForeignMarkup(const wxString& tidied, const wxString& marker,
                             const std::vector<wxString>& scriptTexts);

/// The text without the meta elements naming a charset that stand before the
/// head's end tag; unchanged when there is no head end tag or no such element.
wxString RemoveMetaCharset(const wxString& text);

/// The elements of that name (compared without regard to case) in markup that
/// need not be well-formed, in document order; empty when there are none.
/// An element without end tag runs to the end of the text.
std::vector<StyleElement> GetStyleElements(const wxString& text, const wxString& elementName);

/// The text contents of the style elements whose type is exactly "text/css",
/// in document order; empty when there are none.
wxArrayString CollectCssStyleTexts(const wxString& text);

/// The highest generated class number ("vgc-N") in the style texts; 0 when
/// there is none. Numbers too large for an int are not counted.
int MaxClassIndex(const wxArrayString& styleTexts);

/// The steps that RunTidy chains around Tidy, on the UTF-8 bytes it hands
/// Tidy and gets back: each gives the same text as the function of the same
/// name above, encoded as UTF-8, without a conversion per step. Positions
/// in the bytes stand for the same characters as in the text.
namespace Utf8 {

/// True when wxString::FromUTF8 decodes the bytes rather than refusing
/// them: each byte beyond ASCII starts a sequence of C2..DF and one, E0..EF
/// and two or F0..F4 and three bytes of 80..BF. The library takes the
/// longer forms and surrogates that strict UTF-8 refuses; an embedded NUL
/// is a character.
bool IsDecodable(const char* bytes, size_t length);

/// True when the bytes are UTF-8 as its standard writes it: decodable, with
/// no longer form than needed, no surrogate and nothing beyond U+10FFFF.
/// Such bytes come back the same when decoded and encoded again.
bool IsSound(const char* bytes, size_t length);

/// Clean of a chapter given as sound UTF-8 bytes, the text's own bounds
/// given when the caller knows them. False when Clean's result would not
/// be sound UTF-8: the caller then cleans the decoded text instead.
bool Clean(const std::string& text, MapNames mapNames, const MarkupBounds::Breach* htmlBounds,
           std::string& cleaned);

/// NormalizeNbsp of sound UTF-8 bytes: true, with the new text in
/// `respelled`, when a spelling was replaced; false, and `respelled`
/// untouched, when the text stays as it is.
bool NormalizeNbsp(const std::string& text, std::string& respelled);

std::string FixSvgPrefixes(const std::string& text);

/// The text with the prefix taken off the start and end tags of SVG,
/// MathML and XHTML elements: each prefix is resolved by the nearest
/// declaration around its tag, and "svg" that nothing binds is SVG's (the
/// work FixSvgPrefixes does on start tags, here on both). An element that
/// thereby leaves the default namespace around it (the outer svg or math,
/// the XHTML inside a foreignObject) gets its own as an xmlns; one whose own
/// xmlns names another namespace gets its vocabulary's there, and its
/// unprefixed children keep theirs by an xmlns each. Only tag names change:
/// text, comments, CDATA sections and the text of scripts and style
/// elements keep what they hold; a text without such prefixes comes back as it is.
std::string FixForeignPrefixes(const std::string& text);

/// False, and scriptTexts and aside untouched but cleared, when the text
/// holds no script with text (the text would come back unchanged).
bool SetScriptTextsAside(const std::string& text, const std::string& marker, std::string& aside,
                         std::vector<std::string>& scriptTexts);

std::string RepairForeignMarkup(const std::string& tidied, const std::string& marker,
                                const std::vector<std::string>& scriptTexts);

/// The text with each start tag of an element that Tidy holds empty (br,
/// img, hr, ...) written as an empty-element tag ("<br />") where it stands
/// inside an svg or math element: Tidy reads those as XML and would put
/// everything after such a tag inside it, then write it empty. False, and
/// `closed` untouched, when there is none.
bool CloseEmptyElementsInForeign(const std::string& text, std::string& closed);

std::string RemoveMetaCharset(const std::string& text);

/// What SetIslandsAside set aside, by number.
struct Islands
{
    static constexpr size_t None = static_cast<size_t>(-1);

    /// Each piece of markup: an element as written, or the start or end
    /// tag of one whose markup is no XML as written.
    std::vector<std::string> pieces;
    /// For the start tag of an element set aside by its tags, the number of
    /// its end tag; None for every other piece.
    std::vector<size_t> endTagOf;

    /// True when some element was set aside by its tags, around markup
    /// that Tidy cleaned.
    bool HasElementsApart() const;
};

/// The text with each element that must come through cleaning as written
/// replaced by a comment holding the marker and the element's number, from
/// 0; the elements, as written, go into `islands` in that order. Such are an
/// element of a namespace other than XHTML, SVG and MathML (EPUB's
/// epub:switch, by a prefix the text binds, or by its own xmlns), with all
/// it holds, a style element inside inline SVG, and a picture or object
/// element with all it holds (its sources, its fallback). An element whose
/// markup is no XML as written (an unclosed "<br>", a stray "</p>", "a<b" in
/// a script) is, when foreign, set aside by its start and end tags, written
/// as XML, each under a number of its own, and what it holds is scanned in
/// turn: Tidy mends the markup between them. A style inside SVG, a picture
/// or an object that is no XML is left to Tidy. False, and `aside` and
/// `islands` empty, when there is none. Without `byTags`, a foreign element
/// whose markup is no XML is left to Tidy with all it holds, the other
/// islands set aside as ever.
bool SetIslandsAside(const std::string& text, const std::string& marker, std::string& aside, Islands& islands,
                     bool byTags = true);

/// The tidied text with each comment of SetIslandsAside replaced by its
/// piece; false, and the text untouched, unless each stands there once.
/// The tags of an element set aside by its tags go around what they held,
/// where they stood: an element that Tidy closed or opened between them is
/// split there, ended before the tag and opened again after it (without its
/// id) when more of it follows; `split` tells whether one was. The tags are
/// dropped, what they held kept, when no element of the body holds both.
bool RestoreIslands(std::string& tidied, const std::string& marker, const Islands& islands,
                    bool* split = nullptr);

/// The text with the name attribute of each map start tag (outside comments,
/// CDATA sections, instructions, scripts and style elements) renamed to
/// the marker, in `aside`; false, and `aside` empty, when there is none.
bool SetMapNamesAside(const std::string& text, const std::string& marker, std::string& aside);

/// The tidied text with each attribute named by the marker named "name" again.
std::string RestoreMapNames(const std::string& tidied, const std::string& marker);

std::string WithChapterDoctype(const std::string& tidied, const std::string& source);

wxArrayString CollectCssStyleTexts(const std::string& text);

/// Tidy's clean output with the character references of each rule it made
/// from a style attribute (a class named classPrefix and a number) written
/// as the characters the attribute meant: Tidy copies the value as written
/// into a CDATA section, where "&quot;" is no quote to any reader. "<" and
/// ">" become CSS escapes. A rule outside a CDATA section is left as it is.
std::string WithGeneratedRulesDecoded(const std::string& tidied, const std::string& classPrefix);

} // namespace Utf8

} // namespace HtmlCleaner
