#pragma once

#include <functional>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxXmlNode;

// Edits of an NCX file on disk that follow a book file's new name or its
// removal. Links are read the way a reading system reads them: relative to
// the NCX's folder, percent-decoded, the fragment set aside. Each edit writes
// the file only when something changed, beside it first, so that a failed
// write leaves the old file whole.
namespace NcxFileEdits {

/// The book's reading order, as the play order of an NCX follows it. Files
/// are named by their file names, which are unique in a book.
struct ReadingOrder
{
    /// The file names of the spine's items, in reading order.
    wxArrayString spine;
    /// The ids of the named file's elements in document order; empty when
    /// they are not known. May be left unset.
    std::function<wxArrayString(const wxString& fileName)> ids;
};

/// The entry a navMap gets when a removal would leave it without any: a
/// file of the book and the title to show for it.
struct StandIn
{
    wxString title;
    wxString fileName;
};

/// Gives every navPoint, pageTarget and navTarget below the node the place
/// of its target in the reading order: the spine position of its file, then
/// the place of its fragment's element in that file. Elements that name the
/// same target share a value, and the values run 1, 2, 3 ... without gaps.
/// A fragment whose id its file does not hold (or whose ids are not known)
/// comes at the end of its file, and a file outside the spine (or a link
/// outside the book) after the spine's files; those left unplaced keep the
/// order in which they first appear in the document. A play order that is
/// not a whole number is left as it was.
void NumberPlayOrders(wxXmlNode& node, const ReadingOrder& order);

/// Points every navPoint whose content names `oldBookPath` ("Text/a.xhtml",
/// relative to the NCX's folder) at `newBookPath`, keeping its fragment.
/// False, and the file unchanged, when it cannot be read, parsed or written.
bool RetargetLinks(const wxString& ncxPath, const wxString& oldBookPath, const wxString& newBookPath);

/// Removes the navPoints whose content names `bookPath` (their own
/// navPoints that name other files move up into their place) and the page
/// and nav targets naming it; a navMap left without any navPoint gets one
/// for the stand-in, when it names a file. What stays is numbered by
/// NumberPlayOrders. False, and the file unchanged, when it cannot be read,
/// parsed or written.
bool RemoveLinksTo(const wxString& ncxPath, const wxString& bookPath, const ReadingOrder& order = {},
                   const StandIn& standIn = {});

} // namespace NcxFileEdits
