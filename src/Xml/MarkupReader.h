#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// Reads markup as it is written, before any parser or Tidy sees it: one
/// pass over a text's UTF-8 bytes that gives each piece of it (a token) with
/// the bytes it covers. It builds no tree and matches no end tag to its
/// start, so it reads any text, however badly nested or left unclosed, in
/// time linear in its length; every step that looks at markup as written is
/// a rule over these tokens, and markup a rule changes is put back with
/// MarkupEdits.
///
/// The reading is HTML's where markup is broken: a "<" that starts no
/// markup is text; a ">" inside a quoted value ends nothing; values may be
/// quoted with either quote or not at all; a "<" outside quotes cuts a tag
/// short (the tag ends before it, as Tidy reads it); the text of script and
/// style elements is raw text, holding no tags. What is left unterminated at
/// the end of the text (a comment, a tag whose quote never closes, a script
/// never ended) is read as the options say.
class MarkupReader
{
public:
    /// A stretch of the text, in bytes.
    struct Range
    {
        size_t start = 0;
        size_t length = 0;

        size_t End() const { return start + length; }
        bool operator==(const Range& other) const { return start == other.start && length == other.length; }
    };

    enum class Kind
    {
        Text,                  ///< characters between markup; references are not read
        StartTag,              ///< <name ...>
        EmptyElementTag,       ///< <name .../>
        EndTag,                ///< </name ...>
        Comment,               ///< <!-- ... -->
        Cdata,                 ///< <![CDATA[ ... ]]>
        ProcessingInstruction, ///< <?target ...?>, the XML declaration too
        Doctype,               ///< <!DOCTYPE ...>, with its internal subset
        Declaration,           ///< any other <! ... >, read to its first ">"
        RawText,               ///< the text of a script or style element
        ServerBlock,           ///< <% ... %> or <# ... #>, when Options::serverBlocks asks for them
    };

    /// One attribute of a tag, as written.
    struct Attribute
    {
        Range name;     ///< the qualified name ("xlink:href")
        Range value;    ///< the value as written, inside its quotes; empty when there is none
        char quote = 0; ///< '"' or '\'' around the value; 0 when unquoted or without value
        bool hasValue = false;
    };

    struct Token
    {
        Kind kind = Kind::Text;
        /// All the bytes of the token, from its "<" to its ">" for markup.
        Range range;
        /// Tags: the qualified name; instructions: the target; DOCTYPE: the
        /// root element's name. Empty for the rest.
        Range name;
        /// What the markup holds between its delimiters: a comment's,
        /// CDATA section's or instruction's text (after the target), the
        /// DOCTYPE after its keyword; the whole token for text and raw text.
        Range content;
        /// Tags only, in the order written; for a DOCTYPE read with
        /// Options::doctypeEitherWay, the quoted texts of its internal
        /// subset (entity values among them), as attributes without name.
        std::vector<Attribute> attributes;
        /// Where another reading ends the markup earlier (see Options): from
        /// there to the token's end, which that reading reads as what
        /// follows the token, markup included. Empty for the rest.
        Range otherwise;
        /// False when the end of the text, or for a tag a "<", came before
        /// the markup's own end ("-->", ">", ...).
        bool closed = true;

        bool IsTag() const { return kind == Kind::StartTag || kind == Kind::EmptyElementTag || kind == Kind::EndTag; }
    };

    /// How markup that the text never ends is read.
    enum class Unterminated
    {
        /// As HTML does: a comment, CDATA section, instruction, declaration,
        /// tag or raw text runs to the end of the text (closed false).
        RunsToEnd,
        /// As the XML parsers and Tidy may: the "<" that opened it is text,
        /// and reading goes on just after it (a script never ended holds
        /// markup after all).
        IsText,
        /// A tag the text never ends (its quote never closes, or the text
        /// ends inside it) is text, read on after its "<"; everything else
        /// runs to the end of the text.
        TagsAsText,
    };

    /// Which end tag ends the raw text of a script or style element.
    enum class RawTextEnd
    {
        /// One of the same qualified name, ASCII case ignored, as HTML reads it.
        SameName,
        /// One of the same local name, whatever its prefix ("</svg:script>"
        /// after "<script>"): for text whose start tags may have lost a
        /// prefix that their end tags kept.
        AnyPrefix,
    };

    /// How the text is read. The defaults read markup once, as above. A rule
    /// that must allow for every way Tidy and the parsers may read some
    /// markup (how deep its elements may nest, say) asks for the readings
    /// "either way": such markup is then one token run to the later of its
    /// ends, with `otherwise` the stretch that the earlier ending leaves
    /// after it.
    struct Options
    {
        Unterminated unterminated = Unterminated::RunsToEnd;
        RawTextEnd rawTextEnd = RawTextEnd::SameName;
        /// The text of script and style elements is raw text, as in HTML;
        /// false: it is markup like any other, as in XML.
        bool rawText = true;
        /// "<!doctype" in any case starts the document type, as in HTML;
        /// false: only "<!DOCTYPE", as XML spells it.
        bool doctypeInAnyCase = true;
        /// An instruction ends at its first ">", as HTML reads it, or at its
        /// "?>", as XML and PHP do; without "?>" it ends at the ">".
        bool instructionEitherWay = false;
        /// A "<![" other than CDATA ends at its first ">", as a declaration,
        /// or at its "]>", as a conditional section.
        bool sectionEitherWay = false;
        /// The DOCTYPE's internal subset is read as XML reads it (with its
        /// quoted texts, brackets and comments) or as Tidy does (to its first
        /// "]"); the DOCTYPE is markup when either finds its end.
        bool doctypeEitherWay = false;
        /// A style element's text ends at its own end tag, or, as Tidy reads
        /// it in some places, at the first end tag of any name.
        bool styleEitherWay = false;
        /// "<%...%>" and "<#...#>" (server and template blocks) are one
        /// token each, whatever they hold; false: they are text.
        bool serverBlocks = false;
        /// Under Unterminated::IsText, a CDATA section or DOCTYPE the text
        /// never ends is a token of its opening ("<![CDATA[", "<!DOCTYPE")
        /// alone, not closed, for a rule that weighs what a reader that
        /// never finds its end may take from it: the CDATA section's content
        /// (past its range) is the rest of the text; the DOCTYPE's attributes
        /// hold the quoted texts its internal subset opened. The reading goes
        /// on after the opening, as over text. False: the opening is text.
        bool unendedOpenings = false;
    };

    /// The text must outlive the reader; nothing is copied.
    explicit MarkupReader(std::string_view utf8, Unterminated unterminated = Unterminated::RunsToEnd,
                          RawTextEnd rawTextEnd = RawTextEnd::SameName);
    MarkupReader(std::string_view utf8, const Options& options);

    /// The next token into `token` (its attribute list is reused); false at
    /// the end of the text. Tokens cover the text without gap or overlap.
    bool Next(Token& token);
    /// Calls `visit(const Token&)` for every token, in order.
    template <typename Visitor>
    static void ForEach(std::string_view utf8, Visitor&& visit, Unterminated unterminated = Unterminated::RunsToEnd)
    {
        MarkupReader reader(utf8, unterminated);
        Token token;
        while (reader.Next(token)) {
            visit(static_cast<const Token&>(token));
        }
    }

    /// Where the next token starts.
    size_t Position() const { return m_at; }
    /// Reads on from `position` (at most the end of the text), as if the
    /// text before it were read: for a rule that reads some markup in a way
    /// of its own (a construct of another language, or a script's text as
    /// markup). A token waiting after a text, or a raw text about to be
    /// read, is dropped.
    void SkipTo(size_t position);
    std::string_view Text() const { return m_text; }
    std::string_view Text(Range range) const { return m_text.substr(range.start, range.length); }
    /// The qualified name of a tag, as written.
    std::string_view Name(const Token& token) const { return Text(token.name); }
    /// The part of a qualified name before its last ":"; empty when it has none.
    static std::string_view PrefixOf(std::string_view qualifiedName);
    /// The part of a qualified name after its last ":" (the whole name when it has none).
    static std::string_view LocalNameOf(std::string_view qualifiedName);
    std::string_view Prefix(const Token& token) const { return PrefixOf(Name(token)); }
    std::string_view LocalName(const Token& token) const { return LocalNameOf(Name(token)); }
    std::string_view AttributeName(const Attribute& attribute) const { return Text(attribute.name); }
    /// The value as written, references unread.
    std::string_view WrittenValue(const Attribute& attribute) const { return Text(attribute.value); }
    /// The value with its character references read (see Decode).
    std::string Value(const Attribute& attribute) const { return Decode(WrittenValue(attribute)); }
    /// The first attribute whose local name (after its last ":") is `localName`,
    /// ASCII case ignored; null when there is none.
    const Attribute* FindAttribute(const Token& token, std::string_view localName) const;

    /// The text with its character references read: "&#233;", "&#xE9;" and
    /// the named ones (XhtmlEntities: "&eacute;", "&amp;", ...). A reference
    /// that names no character (an unknown name, no ";", 0, a surrogate, a
    /// number past U+10FFFF) is left as written. When `writtenAt` is given,
    /// it receives for each byte of the result the offset in `written` where
    /// the character it belongs to was written, and last the written length,
    /// so that a part of the value can be copied as it was written.
    static std::string Decode(std::string_view written, std::vector<size_t>* writtenAt = nullptr);

    /// True when the two names are the same, ASCII case ignored.
    static bool SameName(std::string_view a, std::string_view b);

    /// A "<" that may start a tag, read without regard to what surrounds it.
    struct LooseTag
    {
        bool endTag = false;       ///< "</", whatever follows
        Range name;                ///< up to the first character that ends a tag's name, within the stretch
        bool emptyElement = false; ///< a start tag whose first ">" in the stretch follows a "/"
    };
    /// Calls `visit` for every "<" of the stretch of `text` that starts a
    /// tag's name, and every "</", with no regard to quotes, comments or any
    /// other markup around them: for a stretch that readers of markup read
    /// in different ways, as markup or as text. Stops when `visit` returns
    /// false. In time linear in the stretch's length.
    static void ForEachLooseTag(std::string_view text, Range stretch,
                                const std::function<bool(const LooseTag&)>& visit);

private:
    enum Search
    {
        CommentEnd,
        CdataEnd,
        InstructionEnd,
        GreaterThan,
        DoubleQuote,
        SingleQuote,
        EndTagStart,
        ServerBlockEnd,
        TemplateBlockEnd,
        SectionEnd,
        ClosingBracket,
        SearchCount,
    };

    /// Reads the markup that starts with the "<" at `open`; false when none
    /// is read there (its "<" is then text).
    bool ReadMarkup(Token& token, size_t open);
    bool ReadTag(Token& token, size_t open, bool endTag);
    bool ReadDoctype(Token& token, size_t open);
    /// Past the DOCTYPE whose keyword ends at `from`, as XML reads its
    /// internal subset; None when the text never ends it. With `quoted`, the
    /// quoted texts of the subset are added to it.
    size_t DoctypeEndAsXml(size_t from, std::vector<Attribute>* quoted);
    /// Past the DOCTYPE as Tidy reads it: quoted texts outside the internal
    /// subset, which runs to its first "]"; None when the text never ends it.
    size_t DoctypeEndAsTidy(size_t from);
    bool ReadInstruction(Token& token, size_t open);
    bool ReadDelimited(Token& token, Kind kind, size_t open, size_t contentStart, Search search,
                       std::string_view close);
    /// Ends a token of markup that the text never ends; false when it is text.
    bool Unended(Token& token, Kind kind, size_t open, size_t contentStart);
    bool UnendedTag(Token& token, size_t open);
    /// The raw text of the script or style just opened; false when there is
    /// none to read there.
    bool ReadRawText(Token& token);
    static void SetText(Token& token, Kind kind, size_t from, size_t to, bool closed);
    /// The first place of `what` from `from` on, remembering where it was
    /// not found, so that text opening many constructs it never closes is
    /// searched to its end once, not once per construct.
    size_t Find(Search search, std::string_view what, size_t from);

    std::string_view m_text;
    Options m_options;
    size_t m_at = 0;
    /// Set after the start tag of a script or style: the end tag that ends its raw text.
    std::string_view m_rawTextName;
    std::array<size_t, SearchCount> m_absentFrom;
    /// By lower-case name, where no end tag of a raw-text element lies after.
    std::map<std::string, size_t> m_noEndTagFrom;
    /// Only the first DOCTYPE is read as one; a later one is a declaration.
    bool m_seenDoctype = false;
    /// The markup that ended a text token, handed out by the next call.
    Token m_pending;
    bool m_hasPending = false;
};
