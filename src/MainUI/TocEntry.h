#pragma once

#include <wx/string.h>

/// One row of the table of contents as the editor lists it. A table of
/// contents is a vector of these in reading order: each level-1 entry is
/// followed by its level-2 entries.
struct TocEntry
{
    /// The text shown for the entry.
    wxString title;
    /// The chapter it points to, fragment included. Read from an NCX it is
    /// the src without a leading "Text/"; written into an NCX it is taken as given.
    wxString link;
    /// "1" for a top-level entry, "2" for one below the preceding level-1
    /// entry; anything but "1" is written as "2".
    wxString level;

    bool operator==(const TocEntry& other) const
    {
        return title == other.title && link == other.link && level == other.level;
    }
    bool operator!=(const TocEntry& other) const { return !(*this == other); }
};
