#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites a chapter's references: the href, src, data and poster of its
/// audio, link, a, img, image, script, video and object elements through the HTML map, then the
/// url(...) and @import references of its style elements and style
/// attributes through the CSS map.
class PerformHTMLUpdates : public PerformXMLUpdates
{
public:
    /// Parses the chapter text (no document when it is malformed); both maps
    /// must outlive the updater. `originalPath` is the chapter's old path.
    PerformHTMLUpdates(const wxString& text, const ReferenceUpdateMap& htmlUpdates,
                       const ReferenceUpdateMap& cssUpdates, const wxString& originalPath);

    /// Rewrites the attributes, then the style texts; null when the text was malformed.
    DomDocumentPtr Execute() override;

private:
    /// Rewrites the text of every style element and the value of every style attribute in the document.
    void UpdateStyleTexts();
    wxString UpdatedCss(const wxString& css) const;

    const ReferenceUpdateMap* m_cssUpdates;
};
