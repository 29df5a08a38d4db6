#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

/// A quick look at a text's markup, before a parser or Tidy sees it, for the
/// two shapes they cannot take: elements nested so deep that a walk of one
/// call per level ends the program (and Tidy's indented output grows with
/// the square of the depth), and a text so long, or broken into so many
/// pieces, that the toolkit's reader, which adds each piece of it to what it
/// has, takes minutes. One pass over the text, in time linear in its length;
/// nothing is built, and nothing is kept beyond a stack of at most the
/// allowed depth and the names it met. The markup is read by MarkupReader;
/// where the parsers read markup in more than one way (a construct that
/// never ends, a declaration, a style sheet, a server block), the scan
/// takes the reading that nests deeper.
class MarkupBounds
{
public:
    /// How deep elements may nest; readers stop far earlier.
    static const size_t MaxDepth = 1000;
    /// How long one text between two tags may be where the toolkit's reader reads it.
    static const size_t MaxTextLength = 1024 * 1024;
    /// How much one text may cost the toolkit's reader, in characters
    /// copied: each reference and line break starts a new piece, which the
    /// reader adds to the text so far, so a text costs about its length
    /// times the references and line breaks it holds. Well under a second;
    /// a book's titles and labels cost thousands of times less.
    static const size_t MaxTextCost = 256 * 1024 * 1024;

    /// How end tags are matched. In XML every start tag opens an element and
    /// an end tag closes the element opened last when it bears its name (a
    /// mismatched one closes nothing). HTML names ignore case,
    /// void elements (br, img, ...) open nothing, a p, li, td or the like
    /// closes an open one of its name as HTML's implied end tags do, and
    /// script and style hold text.
    enum class Dialect
    {
        Xml,
        Html,
    };

    /// What a text breaks of the bounds, and where: the first place found.
    struct Breach
    {
        enum class Kind
        {
            None,
            TooDeep,
            TextTooLong,
            TextTooBroken,
        };
        Kind kind = Kind::None;
        size_t line = 0;   ///< from 1; 0 for none
        size_t limit = 0;  ///< the depth, length or cost passed
        size_t length = 0; ///< for a text too broken, its length
        size_t breaks = 0; ///< and its references and line breaks
        /// The deepest the elements nest in the text, or up to the breach.
        size_t deepest = 0;

        explicit operator bool() const { return kind != Kind::None; }
        /// "line N: ..." saying what is wrong; empty for none.
        wxString Describe() const;
    };

    /// The first start tag that takes the elements deeper than maxDepth (an
    /// element an entity of the DOCTYPE expands into counts too) or, when
    /// maxTextLength is not 0, the first text longer than that, or, when
    /// maxTextCost is not 0, the first text whose length times one more than
    /// its references and line breaks passes that; none when the text keeps
    /// within them all.
    static Breach Check(const wxString& text, Dialect dialect, size_t maxDepth = MaxDepth, size_t maxTextLength = 0,
                        size_t maxTextCost = 0);
    /// Check of a text given as its UTF-8 bytes (lengths count bytes; those
    /// of Check count characters).
    static Breach CheckUtf8(const std::string& text, Dialect dialect, size_t maxDepth = MaxDepth,
                            size_t maxTextLength = 0, size_t maxTextCost = 0);
    /// Check of an XML text against every bound of the toolkit's reader.
    static Breach CheckForToolkitReader(const wxString& text)
    {
        return Check(text, Dialect::Xml, MaxDepth, MaxTextLength, MaxTextCost);
    }
};
