#pragma once

#include <memory>
#include <vector>
#include <wx/string.h>

class wxXmlNode;

/// One row of the table of contents as the editor lists it. A table of
/// contents is a vector of these in reading order: each level-1 entry is
/// followed by its level-2 entries.
struct TocEntry
{
    TocEntry() = default;
    TocEntry(const wxString& entryTitle, const wxString& entryLink, const wxString& entryLevel,
             const wxString& readSrc = wxString(),
             std::vector<std::shared_ptr<const wxXmlNode>> keptPoints = {})
        : title(entryTitle), link(entryLink), level(entryLevel), src(readSrc), deeperPoints(std::move(keptPoints))
    {
    }

    /// The text shown for the entry.
    wxString title;
    /// The chapter it points to, fragment included. Read from an NCX it is
    /// the src without a leading "Text/"; written into an NCX it is taken as
    /// given when the entry has no src of its own.
    wxString link;
    /// "1" for a top-level entry, "2" for one below the preceding level-1
    /// entry; anything but "1" is written as "2".
    wxString level;
    /// The src the entry was read with, written back as it stands, so that
    /// an entry nobody re-linked keeps its exact target; empty for new entries.
    wxString src;
    /// The navPoints nested below a level-2 entry, as read: the editor shows
    /// two levels, and these go back under their entry when it is written.
    std::vector<std::shared_ptr<const wxXmlNode>> deeperPoints;
    /// The navLabel the entry was read with: while the title is still its
    /// text, it goes back as it was, markup inside it included.
    std::shared_ptr<const wxXmlNode> label;

    /// Same title, link and level: the same row for the reader.
    bool operator==(const TocEntry& other) const
    {
        return title == other.title && link == other.link && level == other.level;
    }
    bool operator!=(const TocEntry& other) const { return !(*this == other); }
};
