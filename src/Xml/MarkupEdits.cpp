/*
 * Collects byte-range replacements and applies them in one pass, copying the untouched gaps
 * between them from the original text.
 */
#include "Xml/MarkupEdits.h"

#include <algorithm>
#include <utility>

void MarkupEdits::Replace(MarkupReader::Range range, std::string replacement)
{
    m_edits.push_back({range, std::move(replacement)});
}

std::string MarkupEdits::Apply(std::string_view text) const
{
    std::vector<const Edit*> ordered;
    ordered.reserve(m_edits.size());
    for (const Edit& edit : m_edits) {
        ordered.push_back(&edit);
    }
    // Rules walk the tokens in order, so this is nearly always sorted already.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Edit* a, const Edit* b) { return a->range.start < b->range.start; });
    std::string result;
    result.reserve(text.size());
    size_t copied = 0;
    for (const Edit* edit : ordered) {
        // An edit starting before the last copied byte overlaps an earlier one: with edits {2,3}
        // and then {4,1}, the second starts at 4, which is below 5, so it is skipped.
        if (edit->range.start < copied || edit->range.End() > text.size()) {
            continue;
        }
        result.append(text, copied, edit->range.start - copied);
        result += edit->replacement;
        copied = edit->range.End();
    }
    result.append(text, copied, std::string_view::npos);
    return result;
}
