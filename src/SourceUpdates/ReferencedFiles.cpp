#include "SourceUpdates/ReferencedFiles.h"

#include <wx/regex.h>

#include "ResourceObjects/TextResource.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/TextFiles.h"
#include "Util/UriText.h"

namespace {

void AddResolved(std::set<wxString>& paths, wxString reference, const wxString& referrerFolder)
{
    reference = UnescapeAttributeValue(reference.Strip(wxString::both));
    reference = reference.BeforeFirst('#').BeforeFirst('?');
    if (reference.empty() || reference.StartsWith("/") || ReferencePaths::CarriesScheme(reference)) {
        return;
    }
    const wxString joined = referrerFolder.empty() ? reference : referrerFolder + "/" + reference;
    const wxString path = ReferencePaths::NormalisePath(PercentDecode(joined));
    if (path.empty() || path.StartsWith("../") || path == ReferencePaths::ParentFolderName) {
        return;
    }
    paths.insert(path);
}

} // namespace

std::set<wxString> ReferencedFiles::BookPaths(const wxString& text, const wxString& referrerFolder)
{
    static const wxRegEx attribute(
        "(^|[[:space:]])(src|srcset|href|xlink:href|poster|data|longdesc|cite|altimg)[[:space:]]*=[[:space:]]*"
        "(\"([^\"]*)\"|'([^']*)')",
        wxRE_EXTENDED | wxRE_ICASE);
    static const wxRegEx cssUrl("url\\([[:space:]]*(\"([^\"]*)\"|'([^']*)'|([^)\"']*))[[:space:]]*\\)",
                                wxRE_EXTENDED | wxRE_ICASE);
    // A style sheet may take in another by a bare string as well as by url(...).
    static const wxRegEx cssImport("@import[[:space:]]*(\"([^\"]*)\"|'([^']*)')", wxRE_EXTENDED | wxRE_ICASE);
    std::set<wxString> paths;
    const struct {
        const wxRegEx& pattern;
        size_t groups[3];
        size_t nameGroup; ///< the attribute's name; 0 for CSS
    } searches[] = {{attribute, {4, 5, 0}, 2}, {cssUrl, {2, 3, 4}, 0}, {cssImport, {2, 3, 0}, 0}};
    const wxWCharBuffer buffer = text.wc_str();
    const wchar_t* const characters = buffer.data();
    const size_t total = wxWcslen(characters);
    for (const auto& search : searches) {
        size_t offset = 0;
        size_t start = 0;
        size_t length = 0;
        while (offset < total &&
               search.pattern.Matches(characters + offset, offset == 0 ? 0 : wxRE_NOTBOL, total - offset) &&
               search.pattern.GetMatch(&start, &length, 0) && length > 0) {
            for (size_t group : search.groups) {
                size_t groupStart = 0;
                size_t groupLength = 0;
                if (group == 0 || !search.pattern.GetMatch(&groupStart, &groupLength, group)) {
                    continue;
                }
                const wxString value(characters + offset + groupStart, groupLength);
                size_t nameStart = 0;
                size_t nameLength = 0;
                if (search.nameGroup != 0 && search.pattern.GetMatch(&nameStart, &nameLength, search.nameGroup) &&
                    wxString(characters + offset + nameStart, nameLength)
                        .IsSameAs(ReferencePaths::SourceSetAttributeName, false)) {
                    // The blanks and commas that part a list's candidates are never escaped.
                    for (const TextSpan& url : SourceSetUrls(value)) {
                        AddResolved(paths, value.Mid(url.start, url.length), referrerFolder);
                    }
                } else {
                    AddResolved(paths, value, referrerFolder);
                }
            }
            offset += start + length;
        }
    }
    return paths;
}

std::set<wxString> ReferencedFiles::BookPathsOf(const TextResource& referrer)
{
    // A style sheet or drawing nobody opened has its text only on disk.
    const wxString text = referrer.IsTextSet() ? referrer.GetText() : ReadUtf8TextFile(referrer.GetFullPath());
    return BookPaths(text, referrer.GetBookRelativePath().BeforeLast('/'));
}
