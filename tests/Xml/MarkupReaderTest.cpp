/*
 * Checks the markup reader by turning each token stream into a compact string, and checks the edit
 * list that rewrites stretches of a text. Tokens drives MarkupReader::Next over a whole text,
 * asserting on the way that the tokens tile the text byte for byte, then renders kinds, names,
 * attributes, unclosed marks and second readings. Most tests compare that string with a table of
 * cases read under different Options. Other tests call the reader's static helpers directly: loose
 * tag scanning, reference decoding and splitting names at their prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"

using Kind = MarkupReader::Kind;
using Unterminated = MarkupReader::Unterminated;

namespace {

/// The tokens of a text in a short form: T(text) R(raw text) S(start tag)
/// E(empty-element tag) /(end tag) C(comment) D(CDATA) P(target|text)
/// !(root|DOCTYPE) X(declaration) B(server block); a tag lists its attributes with their
/// quote and their value read; "~" marks markup the text never ended; "+[...]"
/// follows markup read two ways, with the stretch the earlier end leaves. Also
/// checks that the tokens cover the text, each byte once, in order.
std::string Tokens(const std::string& text, const MarkupReader::Options& options)
{
    // Next fills the same token object on each call and returns false once the text is used up, so
    // an empty text yields an empty string.
    MarkupReader reader(text, options);
    MarkupReader::Token token;
    std::string shown;
    size_t covered = 0;
    while (reader.Next(token)) {
        // Tiling check: each token must begin exactly where the previous one ended and hold at
        // least one byte, so a gap, an overlap or an empty token fails here with the text in the
        // message.
        EXPECT_EQ(token.range.start, covered) << text;
        EXPECT_GT(token.range.length, 0u) << text;
        covered = token.range.End();
        // content is the inner stretch of a token, such as the text between the comment's
        // delimiters, while range is the whole token. The name is rendered only for tags,
        // instructions and DOCTYPEs.
        const std::string content(reader.Text(token.content));
        const std::string name(reader.Name(token));
        std::string one;
        switch (token.kind) {
        case Kind::Text:
            one = "T(" + content + ")";
            break;
        case Kind::RawText:
            one = "R(" + content + ")";
            break;
        case Kind::StartTag:
        case Kind::EmptyElementTag:
        case Kind::EndTag:
            // Start, end and empty-element tags share one rendering and are told apart only by the
            // leading letter.
            one = token.kind == Kind::StartTag ? "S(" : token.kind == Kind::EndTag ? "/(" : "E(";
            one += name;
            for (const MarkupReader::Attribute& attribute : token.attributes) {
                one += " " + std::string(reader.AttributeName(attribute));
                if (attribute.hasValue) {
                    // A quote of 0 marks an unquoted value, which is shown bare, as with id=z. An
                    // attribute without a value, like hidden, shows its name alone.
                    const std::string quote = attribute.quote == 0 ? "" : std::string(1, attribute.quote);
                    one += "=" + quote + reader.Value(attribute) + quote;
                }
            }
            one += ")";
            break;
        case Kind::Comment:
            one = "C(" + content + ")";
            break;
        case Kind::Cdata:
            one = "D(" + content + ")";
            break;
        case Kind::ProcessingInstruction:
            one = "P(" + name + "|" + content + ")";
            break;
        case Kind::Doctype:
            one = "!(" + name + "|" + content + ")";
            break;
        case Kind::Declaration:
            one = "X(" + content + ")";
            break;
        case Kind::ServerBlock:
            one = "B(" + content + ")";
            break;
        }
        // otherwise is set only for markup that can be read two ways, and it must close where the
        // token closes. In "<?x y>a<b>?>c" read with the two-way options it is "a<b>?>", running
        // from just after the first ">" to the later end.
        if (token.otherwise.length != 0) {
            EXPECT_EQ(token.otherwise.End(), token.range.End()) << text;
            one += "+[" + std::string(reader.Text(token.otherwise)) + "]";
        }
        // The "~" goes after the whole rendering, including any "+[...]" part.
        shown += (shown.empty() ? "" : " ") + one + (token.closed ? "" : "~");
    }
    // After the last token the covered count must equal the text's size, so unread trailing bytes
    // fail here.
    EXPECT_EQ(covered, text.size()) << text;
    return shown;
}

// Shorthand for tests that vary only the handling of unterminated markup and how raw text ends.
// Every other option keeps its default.
std::string Tokens(const std::string& text, Unterminated unterminated = Unterminated::RunsToEnd,
                   MarkupReader::RawTextEnd rawTextEnd = MarkupReader::RawTextEnd::SameName)
{
    MarkupReader::Options options;
    options.unterminated = unterminated;
    options.rawTextEnd = rawTextEnd;
    return Tokens(text, options);
}

} // namespace

// The default reading. Unterminated markup runs to the end of the text and is marked "~", and
// script or style content ends only at an end tag of the same local name, in any case. A "<"
// inside an open tag cuts the tag short as unclosed, and reading starts afresh there.
TEST(MarkupReader, ReadsEveryKindOfTokenAsWritten)
{
    const struct
    {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain element", "<p class=\"a\">Hi</p>", "S(p class=\"a\") T(Hi) /(p)"},
        {"quotes of each kind and none", "<a href='x' title=\"y\" id=z hidden>",
         "S(a href='x' title=\"y\" id=z hidden)"},
        {"blanks around the equals sign", "<input value = \"v\"\n\tdisabled >", "S(input value=\"v\" disabled)"},
        {"a > inside quoted values", "<a title=\"1 > 0\" alt='<b>'>t</a>", "S(a title=\"1 > 0\" alt='<b>') T(t) /(a)"},
        {"a quote of the other kind inside a value", "<a title=\"it's\" alt='say \"hi\"'>",
         "S(a title=\"it's\" alt='say \"hi\"')"},
        {"empty-element tags", "<br/><img src=a.png />", "E(br) E(img src=a.png)"},
        {"a slash ends an unquoted value only before a blank", "<img src=a/>", "S(img src=a/)"},
        {"prefixed names", "<svg:rect xlink:href=\"#r\"/>", "E(svg:rect xlink:href=\"#r\")"},
        {"an end tag with a blank", "<b>x</b >", "S(b) T(x) /(b)"},
        {"a comment holding tags", "<!-- <p>x</p> -->after", "C( <p>x</p> ) T(after)"},
        {"a CDATA section holding tags", "<![CDATA[<b>not</b>]]>", "D(<b>not</b>)"},
        {"the XML declaration", "<?xml version=\"1.0\"?>\n<html>", "P(xml|version=\"1.0\") T(\n) S(html)"},
        {"a DOCTYPE", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"a>b.dtd\"><html>",
         "!(html| html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"a>b.dtd\") S(html)"},
        {"a DOCTYPE with an internal subset", "<!DOCTYPE html [<!ENTITY a \"<b>x</b>\"><!-- ] > -->]><html>",
         "!(html| html [<!ENTITY a \"<b>x</b>\"><!-- ] > -->]) S(html)"},
        {"another declaration", "<!ELEMENT x ANY>", "X(ELEMENT x ANY)"},
        {"a < that starts no tag is text", "a < b <3 <> </ > &lt; c", "T(a < b <3 <> </ > &lt; c)"},
        {"unclosed and misnested tags", "<b><i>x</b></i><p><p>", "S(b) S(i) T(x) /(b) /(i) S(p) S(p)"},
        {"a < cuts a tag short", "<a href=\"x\"<b>y", "S(a href=\"x\")~ S(b) T(y)"},
        {"raw script text", "<script>if (a<b && c>d) document.write(\"<p>\");</script><p>",
         "S(script) R(if (a<b && c>d) document.write(\"<p>\");) /(script) S(p)"},
        {"the end tag of a script in any case", "<SCRIPT type=\"t\">x</Script >y",
         "S(SCRIPT type=\"t\") R(x) /(Script) T(y)"},
        {"a longer name does not end a script", "<script>s=\"</scripts>\";</script>",
         "S(script) R(s=\"</scripts>\";) /(script)"},
        {"raw style text", "<style>p>a{}</style>", "S(style) R(p>a{}) /(style)"},
        {"a prefixed script", "<svg:script>x<y</svg:script>", "S(svg:script) R(x<y) /(svg:script)"},
        {"an empty script", "<script></script><script src=\"a.js\"/>", "S(script) /(script) E(script src=\"a.js\")"},
        {"an unterminated comment", "x<!-- never", "T(x) C( never)~"},
        {"an unterminated tag", "<p>x<a href=\"y", "S(p) T(x) S(a)~"},
        {"an unterminated script", "<script>a<b>", "S(script) R(a<b>)~"},
    };
    for (const auto& c : cases) {
        // Each row's label goes into the failure message, so a failing case can be identified.
        EXPECT_EQ(Tokens(c.text), c.expected) << c.label;
    }
}

// With Unterminated::IsText, markup that never ends becomes text, and tags after its opening are
// still found. For example, "x<!-- <p>y" gives the text "x<!-- " and then S(p). An unended
// script's content is read as ordinary markup.
TEST(MarkupReader, UnterminatedMarkupCanBeReadAsText)
{
    const struct
    {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"a comment", "x<!-- <p>y", "T(x<!-- ) S(p) T(y)"},
        {"a CDATA section", "<![CDATA[<b>", "T(<![CDATA[) S(b)"},
        {"an instruction", "<?php <i>", "T(<?php ) S(i)"},
        {"a tag whose quote never closes", "<p>x<a href=\"y<b>z", "S(p) T(x<a href=\"y) S(b) T(z)"},
        {"tags whose quotes never close", "x<a b=\"1<a c='2", "T(x<a b=\"1<a c='2)"},
        {"a tag cut by the end", "<a href=y", "T(<a href=y)"},
        {"a script never ended", "<script>a<b>c", "S(script) T(a) S(b) T(c)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.text, Unterminated::IsText), c.expected) << c.label;
    }
}

// TagsAsText turns only unended tags into text. Unended comments and scripts still run to the end,
// unclosed, as the last two cases show.
TEST(MarkupReader, TagsNeverEndedCanBeTextWhileTheRestRunsToTheEnd)
{
    const struct
    {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"a tag whose quote never closes", "<a href=\"y<b>z", "T(<a href=\"y) S(b) T(z)"},
        {"a tag cut by the end", "x<a href=y", "T(x<a href=y)"},
        {"a comment", "<p><!-- <b>", "S(p) C( <b>)~"},
        {"a script", "<script>a<b>", "S(script) R(a<b>)~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.text, Unterminated::TagsAsText), c.expected) << c.label;
    }
}

// SkipTo moves reading to a place the caller picks. After the script start tag it restarts at that
// tag's own end, so the body is read as markup. On the text starting "<%" it jumps past "%>", so
// the "<i>" is never reported.
TEST(MarkupReader, ARuleMayReadOnFromAPlaceOfItsOwn)
{
    // A script's text read as markup, and a stretch passed over.
    const std::string text = "<script><b>x</b></script><% <i> %><p>";
    MarkupReader reader(text);
    MarkupReader::Token token;
    std::vector<std::string> names;
    while (reader.Next(token)) {
        if (token.kind == Kind::StartTag && reader.LocalName(token) == "script") {
            // Skipping to the tag's own end is what makes the body come back as tags: the names
            // below include b twice, for its start and end tags.
            reader.SkipTo(token.range.End());
        }
        // Without server blocks enabled, "<%" is not markup and begins a text token, so its first
        // two bytes identify the stretch.
        if (token.kind == Kind::Text && reader.Text(token.range).substr(0, 2) == "<%") {
            // Adding 2 to the position of "%>" lands just past it, at "<p>", which is read
            // normally.
            reader.SkipTo(text.find("%>") + 2);
        }
        if (token.IsTag()) {
            names.emplace_back(reader.Name(token));
        }
    }
    // No "i" appears, so the skipped stretch was never split into tokens.
    EXPECT_EQ(names, (std::vector<std::string>{"script", "b", "b", "script", "p"}));
}

// With RawTextEnd::AnyPrefix, raw text ends at an end tag whose local name matches in any case,
// whatever prefix either tag has. A local name that merely starts with the element's, like
// scripts, still does not end it.
TEST(MarkupReader, RawTextCanEndAtAnEndTagOfAnyPrefix)
{
    const struct
    {
        const char* label;
        std::string text;
        std::string expected;
    } cases[] = {
        {"a prefix the start tag lost", "<script>a<b</svg:script>c", "S(script) R(a<b) /(svg:script) T(c)"},
        {"another prefix, in capitals", "<x:style>p{}</y:STYLE >", "S(x:style) R(p{}) /(y:STYLE)"},
        {"a longer local name does not end it", "<script>\"</x:scripts>\"</script>",
         "S(script) R(\"</x:scripts>\") /(script)"},
        {"never ended", "<script>a</b>", "S(script) R(a</b>)~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.text, Unterminated::RunsToEnd, MarkupReader::RawTextEnd::AnyPrefix), c.expected)
            << c.label;
    }
    // With the default SameName ending, the prefixed end tag does not match, so the script runs
    // unclosed to the end of the text.
    EXPECT_EQ(Tokens("<script>a<b</svg:script>c"), "S(script) R(a<b</svg:script>c)~");
}

// Where Tidy and the parsers read some markup in two ways, a rule that must
// allow for both gets the markup run to its later end, with the stretch
// between; the default reading of the same texts is shown beside.
TEST(MarkupReader, MarkupReadTwoWaysRunsToItsLaterEnd)
{
    // either turns on every two-way reading plus server blocks. The other option sets are copies
    // of it with one or two changes, so each case differs from either only in those settings.
    MarkupReader::Options either;
    either.instructionEitherWay = true;
    either.sectionEitherWay = true;
    either.doctypeEitherWay = true;
    either.styleEitherWay = true;
    either.serverBlocks = true;
    // xml reads script and style content as markup and recognises the DOCTYPE keyword only in
    // capitals.
    MarkupReader::Options xml = either;
    xml.rawText = false;
    xml.doctypeInAnyCase = false;
    // asText makes unended markup text. openings also keeps an unended CDATA or DOCTYPE opening as
    // an unclosed token and reads what follows as markup.
    MarkupReader::Options asText = either;
    asText.unterminated = Unterminated::IsText;
    MarkupReader::Options openings = asText;
    openings.unendedOpenings = true;
    const MarkupReader::Options byDefault;
    const struct
    {
        const char* label;
        // Each row refers to one of the option objects above, which live as long as the array.
        const MarkupReader::Options& options;
        std::string text;
        std::string expected;
    } cases[] = {
        {"an instruction ends at its first > or its ?>", either, "<?x y>a<b>?>c", "P(x|y>a<b>)+[a<b>?>] T(c)"},
        {"the same by default", byDefault, "<?x y>a<b>?>c", "P(x|y>a<b>) T(c)"},
        {"an instruction without ?> ends at its >", either, "<?x y>a<b>", "P(x|y) T(a) S(b)"},
        {"an instruction without > never ends", asText, "<?x <b", "T(<?x <b)"},
        {"a section ends at its first > or its ]>", either, "<![x[ > </div> ]]>t",
         "X([x[ > </div> ])+[ </div> ]]>] T(t)"},
        {"the same by default", byDefault, "<![x[ > </div> ]]>t", "X([x[ ) T( ) /(div) T( ]]>t)"},
        {"a section without ]> ends at its >", either, "<![x[ >t", "X([x[ ) T(t)"},
        {"a DOCTYPE's subset ends at its first ] for Tidy", either, "<!DOCTYPE a [<!ENTITY e \"<x>]>\"> ]><a>",
         "!(a| a [<!ENTITY e \"<x>])+[\"> ]>] S(a)"},
        {"a DOCTYPE only Tidy ends", either, "<!DOCTYPE a [\"]>x", "!(a| a [\"]) T(x)"},
        {"a style sheet ends at any end tag or its own", either, "<style>a</b>c</style>d",
         "S(style) R(a</b>c)+[</b>c] /(style) T(d)"},
        {"a script does not", either, "<script>a</b>c</script>", "S(script) R(a</b>c) /(script)"},
        {"server and template blocks", either, "<% if (a) { %><p><% } %><#x</div>#>",
         "B( if (a) { ) S(p) B( } ) B(x</div>)"},
        {"a server block never ended is text", asText, "<% <b>", "T(<% ) S(b)"},
        {"in XML a script holds markup", xml, "<script><b>x</b></script>", "S(script) S(b) T(x) /(b) /(script)"},
        {"in XML the DOCTYPE is in capitals", xml, "<!doctype x><!DOCTYPE x>", "X(doctype x) !(x| x)"},
        {"a CDATA section never ended, by its opening", openings, "<![CDATA[<b>x", "D(<b>x)~ S(b) T(x)"},
        {"a DOCTYPE never ended, by its opening", openings, "<!DOCTYPE a [\"<b>\"", "!(a|)~ T( a [\") S(b) T(\")"},
    };
    // Besides the rendering, Tokens checks that every "+[...]" stretch ends where its token ends.
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(c.text, c.options), c.expected) << c.label;
    }

    // The quoted texts of the subset, for a rule that weighs what an entity
    // expands into; kept where the DOCTYPE never ends too.
    const auto quoted = [](const std::string& text, const MarkupReader::Options& options) {
        // Only attributes of DOCTYPE tokens are collected. Under either, the subset's entity
        // values come out as such attributes; by default none do.
        MarkupReader reader(text, options);
        MarkupReader::Token token;
        std::vector<std::string> texts;
        while (reader.Next(token)) {
            for (const MarkupReader::Attribute& attribute : token.attributes) {
                if (token.kind == Kind::Doctype) {
                    // The collected texts are compared with the quoted texts exactly as they stand
                    // in the subset, without their quotes.
                    texts.emplace_back(reader.WrittenValue(attribute));
                }
            }
        }
        return texts;
    };
    const std::string subset = "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY e \"<x>\"><!ENTITY f '<y/>'>]>";
    // Single-quoted and double-quoted values both come out without their quotes.
    EXPECT_EQ(quoted(subset, either), (std::vector<std::string>{"<x>", "<y/>"}));
    EXPECT_EQ(quoted(subset, byDefault), std::vector<std::string>{});
    // Under openings, the DOCTYPE that never ends still yields its one complete entity value.
    EXPECT_EQ(quoted("<!DOCTYPE a [<!ENTITY e \"<x>\">", openings), std::vector<std::string>{"<x>"});
}

// ForEachLooseTag reports anything shaped like a tag in a stretch and pays no heed to quotes or
// comments. It finds "</d>" inside a quoted value and "<e/>" inside a comment, and reports "</ "
// as an end tag with an empty name.
TEST(MarkupReader, ALooseReadingFindsEveryTagStartInAStretch)
{
    const std::string text = "a<b c='</d>'><!-- <e/> --><f g=\"/\">< h</ i<j";
    std::string shown;
    // The stretch starts at 1, past the leading "a", and its length is size minus 3, so it stops
    // two bytes before the end and leaves out "<j".
    MarkupReader::ForEachLooseTag(text, {1, text.size() - 3}, [&](const MarkupReader::LooseTag& tag) {
        shown += std::string(tag.endTag ? "/" : tag.emptyElement ? "E" : "S") + "(" +
            std::string(text.substr(tag.name.start, tag.name.length)) + ") ";
        // Returning true asks for the next tag.
        return true;
    });
    // "<j" lies past the stretch; "< h" starts no tag.
    EXPECT_EQ(shown, "S(b) /(d) E(e) S(f) /() ");
    size_t visited = 0;
    // The callback returns false on its second call, when ++visited reaches 2, and that stops the
    // scan: exactly two tags are visited although more exist.
    MarkupReader::ForEachLooseTag(text, {0, text.size()}, [&](const MarkupReader::LooseTag&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2u);
}

// Decode replaces named references and decimal or hexadecimal numeric ones, with x in either case,
// by their UTF-8 bytes. References with an unknown name, no semicolon, no digits, code point zero,
// a surrogate or a value past the Unicode range are left as written, and names are case-sensitive.
TEST(MarkupReader, ValuesAreReadWithNamedAndNumericReferences)
{
    const struct
    {
        const char* written;
        const char* read;
    } cases[] = {
        {"caf&eacute;.png", "caf\xC3\xA9.png"},
        {"caf&#233;.png", "caf\xC3\xA9.png"},
        {"caf&#xE9;.png", "caf\xC3\xA9.png"},
        {"caf&#XE9;.png", "caf\xC3\xA9.png"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&nbsp;&mdash;&euro;&hearts;", "\xC2\xA0\xE2\x80\x94\xE2\x82\xAC\xE2\x99\xA5"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&bogus; &Eacute &#0; &#xD800; &#x110000; &#; &; &amp",
         "&bogus; &Eacute &#0; &#xD800; &#x110000; &#; &; &amp"},
        {"&EACUTE;", "&EACUTE;"},
    };
    for (const auto& c : cases) {
        // Decode is static and works on a plain string, without a reader.
        EXPECT_EQ(MarkupReader::Decode(c.written), c.read) << c.written;
    }
    // Each byte read knows where its character was written.
    std::vector<size_t> writtenAt;
    // The optional vector gets one position per output byte plus one for the end. Here a is at 0,
    // both bytes of the decoded reference point to 1 where its "&" stands, b is at 9 because
    // "a&eacute;" is 9 bytes long, and the last entry is 10, the written length.
    EXPECT_EQ(MarkupReader::Decode("a&eacute;b", &writtenAt), "a\xC3\xA9" "b");
    EXPECT_EQ(writtenAt, (std::vector<size_t>{0, 1, 1, 9, 10}));
}

// Prefix and LocalName split a name at its colon. FindAttribute matches "href" against XLink:HREF,
// so the lookup goes by local name regardless of case. An attribute's value range points back into
// the original text.
TEST(MarkupReader, NamesSplitIntoPrefixAndLocalName)
{
    const std::string text = "<svg:image XLink:HREF=\"a.png\" src=b.png/>";
    MarkupReader reader(text);
    MarkupReader::Token token;
    ASSERT_TRUE(reader.Next(token));
    EXPECT_EQ(reader.Prefix(token), "svg");
    EXPECT_EQ(reader.LocalName(token), "image");
    const MarkupReader::Attribute* href = reader.FindAttribute(token, "href");
    ASSERT_NE(href, nullptr);
    EXPECT_EQ(reader.Value(*href), "a.png");
    // The value range leaves out the quotes.
    EXPECT_EQ(text.substr(href->value.start, href->value.length), "a.png");
    EXPECT_EQ(reader.FindAttribute(token, "alt"), nullptr);
    // A name without a colon is all local name, with an empty prefix.
    EXPECT_EQ(MarkupReader::LocalNameOf("p"), "p");
    EXPECT_EQ(MarkupReader::PrefixOf("p"), "");
    // The single tag covers the whole text, so a second Next finds nothing.
    EXPECT_FALSE(reader.Next(token));
}

// MarkupEdits collects replacements and insertions as ranges of the original text and applies them
// in one pass. Edits may be given in any order, and one that overlaps an edit already taken is
// dropped. A replacement starting at the text's end and reaching past it leaves no trace either,
// as the expected result shows.
TEST(MarkupEdits, ReplacesStretchesAndKeepsEverythingElse)
{
    const std::string text = "<img src=\"a.png\" alt='x'>";
    MarkupReader reader(text);
    MarkupReader::Token token;
    ASSERT_TRUE(reader.Next(token));
    MarkupEdits edits;
    // A fresh list is empty, and applying an empty list, as at the end, returns the text
    // unchanged.
    EXPECT_TRUE(edits.Empty());
    // Given out of order; one overlapping an earlier edit is dropped.
    edits.Replace(token.attributes[1].value, "y");
    edits.Replace(token.attributes[0].value, "../Images/a.png");
    // This range starts one byte into the src value just replaced, so it overlaps that edit and is
    // dropped.
    edits.Replace({token.attributes[0].value.start + 1, 2}, "lost");
    // Inserting at size minus 1 puts the new attribute just before the closing ">".
    edits.Insert(text.size() - 1, " id=\"i\"");
    edits.Replace({text.size(), 5}, "past the end");
    EXPECT_EQ(edits.Apply(text), "<img src=\"../Images/a.png\" alt='y' id=\"i\">");
    EXPECT_EQ(MarkupEdits().Apply(text), text);
}
