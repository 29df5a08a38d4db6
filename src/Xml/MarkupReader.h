#pragma once

#include <array>
#include <cstddef>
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
        /// Tags only, in the order written.
        std::vector<Attribute> attributes;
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

    /// The text must outlive the reader; nothing is copied.
    explicit MarkupReader(std::string_view utf8, Unterminated unterminated = Unterminated::RunsToEnd,
                          RawTextEnd rawTextEnd = RawTextEnd::SameName);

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
        SearchCount,
    };

    /// Reads the markup that starts with the "<" at `open`; false when none
    /// is read there (its "<" is then text).
    bool ReadMarkup(Token& token, size_t open);
    bool ReadTag(Token& token, size_t open, bool endTag);
    bool ReadDoctype(Token& token, size_t open);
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
    Unterminated m_unterminated;
    RawTextEnd m_rawTextEnd;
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
