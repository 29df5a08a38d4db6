#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Xml/MarkupReader.h"

/// The changes a rule over MarkupReader's tokens makes to a text: stretches
/// of bytes, each replaced by new text. Every byte outside them is copied
/// as it was, so markup the rule does not touch stays as written.
class MarkupEdits
{
public:
    /// Replaces the stretch (an empty one inserts before its start).
    void Replace(MarkupReader::Range range, std::string replacement);
    void Insert(size_t at, std::string text) { Replace({at, 0}, std::move(text)); }
    void Remove(MarkupReader::Range range) { Replace(range, std::string()); }
    bool Empty() const { return m_edits.empty(); }

    /// The text with every edit made, in the order of their places (edits
    /// at one place in the order given). An edit that overlaps one before it,
    /// or reaches past the text, is dropped: the text around it stays whole.
    std::string Apply(std::string_view text) const;

private:
    struct Edit
    {
        MarkupReader::Range range;
        std::string replacement;
    };
    std::vector<Edit> m_edits;
};
