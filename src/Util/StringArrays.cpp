/*
 * Small helpers over wxArrayString: lookups and matching return results, while the in-place
 * removers edit the given array and return how many entries they removed.
 */
#include "Util/StringArrays.h"

#include <unordered_set>

bool ArrayContains(const wxArrayString& array, const wxString& text, bool caseSensitive)
{
    for (const wxString& entry : array) {
        if (entry.IsSameAs(text, caseSensitive)) {
            return true;
        }
    }
    return false;
}

wxArrayString CollectMatching(const wxArrayString& array, const wxString& text, bool caseSensitive)
{
    wxArrayString matching;
    wxString needle = caseSensitive ? text : text.Lower();
    for (const wxString& entry : array) {
        wxString haystack = caseSensitive ? entry : entry.Lower();
        if (haystack.Contains(needle)) {
            matching.Add(entry);
        }
    }
    return matching;
}

int CountMatching(wxArrayString& array, const wxString& text)
{
    int removed = 0;
    // Walks from the end so RemoveAt never shifts an entry not yet checked; `i-- > 0` stops after
    // index 0 without unsigned wrap.
    for (size_t i = array.size(); i-- > 0;) {
        if (array[i] == text) {
            array.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

int CountDuplicates(wxArrayString& array)
{
    std::unordered_set<std::wstring> seen;
    wxArrayString kept;
    int removed = 0;
    for (const wxString& entry : array) {
        // insert's second member is false for text already seen, so only first occurrences are
        // kept; {a,b,a,a} keeps {a,b} and returns 2.
        if (seen.insert(entry.ToStdWstring()).second) {
            kept.Add(entry);
        } else {
            ++removed;
        }
    }
    array = kept;
    return removed;
}

void AppendAll(wxArrayString& target, const wxArrayString& source)
{
    for (const wxString& entry : source) {
        target.Add(entry);
    }
}

wxArrayString ReplaceInAll(const wxArrayString& array, const wxString& oldText, const wxString& newText)
{
    wxArrayString replaced;
    for (wxString entry : array) {
        // entry is a copy, so the source stays unchanged; true replaces every occurrence, not only
        // the first.
        entry.Replace(oldText, newText, true);
        replaced.Add(entry);
    }
    return replaced;
}
