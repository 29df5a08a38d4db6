#pragma once

#include <cstdint>
#include <string>

#include "Platform/FileSystem.h"
#include "ResourceObjects/Resource.h"
#include "Xml/DomUtil.h"

/// A resource whose content is text kept in memory. Until its text is set
/// the file on disk is the only copy and is never overwritten.
class TextResource : public Resource
{
public:
    TextResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    /// Writes the text as UTF-8 once it has been set; before that, nothing.
    /// A file that still holds what the last write of this text left there
    /// is not written again. False when the file could not be written.
    bool SaveToDisk(bool bookWideSave = false) override;
    bool LoadFromDisk() override;
    /// Reads the file into memory when the text is still empty.
    virtual void LoadTextIfEmpty();

    /// The current text.
    wxString GetText() const;
    /// Sets the text; from now on every save writes it.
    void SetText(const wxString& text);
    /// The current text as UTF-8 bytes, read without decoding it; false,
    /// and `utf8` untouched, when it holds a character UTF-8 cannot.
    bool GetUtf8Text(std::string& utf8) const;
    /// SetText of a text given as sound UTF-8 bytes
    /// (HtmlCleaner::Utf8::IsSound), which are stored as they are.
    void SetUtf8Text(std::string utf8);
    /// Moves a text handed over from another thread into place.
    void FlushCache();
    /// Serialises the document, tidies it as XML and sets the result as the text.
    void SetTextFromDom(const DomDocumentPtr& document);
    /// True once the text has been set at least once.
    bool IsTextSet() const { return m_textSet; }
    /// A number that changes whenever the text is set: equal numbers mean
    /// the text has not been set since (an equal text set again counts as a change).
    std::uint64_t GetTextVersion() const { return m_textVersion; }

private:
    /// A text as UTF-8, a quarter of what a wxString takes on this platform,
    /// and the very bytes a save writes. A text with a character UTF-8
    /// cannot hold (above U+10FFFF) is kept as it was given instead.
    struct StoredText
    {
        std::string utf8;
        std::size_t length = 0; // in characters, for the decoded text's size
        wxString unencodable;
        bool isUtf8 = true;

        void Set(const wxString& text);
        void SetUtf8(std::string bytes);
        wxString Get() const;
        bool IsEmpty() const { return isUtf8 ? utf8.empty() : unencodable.empty(); }
        void Clear();
    };

    /// Stores a text through `fill` (given the StoredText to set), in place
    /// on the main thread, else in the cache that FlushCache moves in.
    template <typename Fill>
    void Store(const Fill& fill);

    /// The text a save writes: the cache while it is valid, else the stored text.
    const StoredText& Current() const { return m_cacheValid ? m_cacheText : m_text; }

    bool m_cacheValid = false;
    StoredText m_cacheText;
    bool m_textSet = false;
    mutable wxMutex m_cacheMutex{wxMUTEX_RECURSIVE};
    StoredText m_text;
    std::uint64_t m_textVersion = 0;

    /// What the last write left: the text's version, the path, and the
    /// file's status just after. A book's first save would otherwise write
    /// every chapter that its import had just written.
    bool m_written = false;
    std::uint64_t m_writtenVersion = 0;
    wxString m_writtenPath;
    Platform::FileStatus m_writtenStatus;
};
