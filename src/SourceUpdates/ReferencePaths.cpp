#include "SourceUpdates/ReferencePaths.h"

#include <string>
#include <vector>

#include "Util/UnicodeNormalForm.h"

namespace ReferencePaths {

const wxString CurrentFolderName = ".";
const wxString ParentFolderName = "..";
const wxString SourceSetAttributeName = "srcset";

namespace {

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// Any folder one level below the top: the map's values are seen from there.
const wxString MapViewFolder = "Text";

} // namespace

bool CarriesScheme(const wxString& value)
{
    if (value.empty() || !IsAsciiLetter(value[0])) {
        return false;
    }
    for (size_t at = 1; at < value.length(); ++at) {
        const wxUniChar c = value[at];
        if (c == ':') {
            return true;
        }
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    return false;
}

bool IsNetworkPath(const wxString& value)
{
    return value.StartsWith("//");
}

wxString NormalisePath(const wxString& path)
{
    // Segments are kept as places in the path rather than copies: every
    // reference of every chapter passes through here.
    const bool absolute = path.StartsWith("/");
    struct Segment
    {
        size_t start;
        size_t length;
    };
    const auto isParent = [&path](const Segment& segment) {
        return path.compare(segment.start, segment.length, ParentFolderName) == 0;
    };
    std::vector<Segment> kept;
    const size_t length = path.length();
    for (size_t start = 0; start <= length;) {
        size_t end = path.find('/', start);
        if (end == wxString::npos) {
            end = length;
        }
        const Segment segment{start, end - start};
        start = end + 1;
        if (segment.length == 0 || path.compare(segment.start, segment.length, CurrentFolderName) == 0) {
            continue;
        }
        if (isParent(segment)) {
            if (!kept.empty() && !isParent(kept.back())) {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(segment);
            }
            continue;
        }
        kept.push_back(segment);
    }
    wxString normalised = absolute ? "/" : "";
    for (size_t index = 0; index < kept.size(); ++index) {
        if (index > 0) {
            normalised += "/";
        }
        normalised.append(path, kept[index].start, kept[index].length);
    }
    return normalised;
}

wxString FolderOf(const wxString& path)
{
    const size_t slash = path.rfind('/');
    return slash == wxString::npos ? wxString() : path.Left(slash);
}

wxString StepsToTop(const wxString& bookFolder)
{
    wxString steps;
    const wxString normalised = NormalisePath(bookFolder);
    if (normalised.empty()) {
        return steps;
    }
    for (size_t count = normalised.Freq('/') + 1; count > 0; --count) {
        steps += ParentFolderName + "/";
    }
    return steps;
}

wxString UpdatedReference(const wxString& value, const wxString& oldFolder, const wxString& newFolder,
                          const ReferenceUpdateMap& updates)
{
    if (oldFolder.empty() || value.empty() || value.StartsWith("#") || CarriesScheme(value) ||
        IsNetworkPath(value)) {
        return value;
    }
    // A query means something to a server, not to the file: the path before
    // it follows the file, and the query and the fragment stay as written.
    const size_t pathEnd = value.find_first_of("?#");
    const wxString path = pathEnd == wxString::npos ? value : value.Left(pathEnd);
    const wxString suffix = pathEnd == wxString::npos ? wxString() : value.Mid(pathEnd);
    const wxString& root = updates.containerRoot;
    const bool insideRoot = !root.empty() && (oldFolder == root || oldFolder.StartsWith(root + "/"));
    wxString place;
    if (insideRoot) {
        // Read as a URL inside the container: "/" is the container's root,
        // and there is nothing above it for a ".." to climb to.
        const wxString folder = path.StartsWith("/") ? wxString() : oldFolder.Mid(root.length());
        place = root + NormalisePath(folder + "/" + PercentDecode(path));
    } else if (path.StartsWith("/")) {
        return value;
    } else {
        place = NormalisePath(oldFolder + "/" + PercentDecode(path));
    }
    auto found = updates.find(place);
    if (found == updates.end()) {
        // Names spelt in another Unicode form than the file's name it: the
        // importers enter every place in form C too.
        found = updates.find(ToNfc(place));
    }
    if (found == updates.end()) {
        return value;
    }
    // The map says where the file went as seen from a folder one level below
    // the top (a chapter's); resolved from such a folder it is the file's
    // path from the top, which every other folder reaches by its own steps.
    const wxString fromTop = NormalisePath(MapViewFolder + "/" + found->second);
    return PercentEncodePath(StepsToTop(newFolder) + fromTop) + suffix;
}

const wxArrayString& ChapterFileAttributeNames()
{
    static const wxArrayString names = [] {
        wxArrayString list;
        for (const char* name :
             {"href", "xlink:href", "src", "srcset", "data", "poster", "longdesc", "cite", "altimg"}) {
            list.Add(name);
        }
        return list;
    }();
    return names;
}

bool NamesFiles(const wxString& qualifiedName)
{
    const wxArrayString& names = ChapterFileAttributeNames();
    const wxString localName = qualifiedName.AfterLast(':');
    for (const wxString& name : names) {
        if (name.IsSameAs(qualifiedName, false) || name.IsSameAs(localName, false)) {
            return true;
        }
    }
    return false;
}

wxString UpdatedAttributeValue(const wxString& name, const wxString& value, const wxString& oldFolder,
                               const wxString& newFolder, const ReferenceUpdateMap& updates)
{
    if (!name.IsSameAs(SourceSetAttributeName, false)) {
        return UpdatedReference(value, oldFolder, newFolder, updates);
    }
    wxString updated;
    size_t copiedUpTo = 0;
    for (const TextSpan& url : SourceSetUrls(value)) {
        updated += value.Mid(copiedUpTo, url.start - copiedUpTo);
        updated += UpdatedReference(value.Mid(url.start, url.length), oldFolder, newFolder, updates);
        copiedUpTo = url.start + url.length;
    }
    return updated + value.Mid(copiedUpTo);
}

} // namespace ReferencePaths
