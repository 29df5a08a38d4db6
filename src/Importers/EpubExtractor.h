#pragma once

#include <cstdint>
#include <set>
#include <wx/arrstr.h>
#include <wx/string.h>

/// What an archive may unpack to before the import refuses it.
struct ExtractionLimits
{
    std::uint64_t maxEntries = 100000;               ///< entries in the archive
    std::uint64_t maxBytes = std::uint64_t(4) << 30; ///< bytes written, in all
    std::uint64_t maxRatio = 200;                    ///< bytes written per byte of the archive
};

/// Unpacks a zip archive into a folder. Every entry name is resolved inside
/// the folder (names that would leave it are not extracted); a damaged entry
/// is left out and the others are still extracted; bytes are counted as they
/// are written, and the first byte over a limit ends the extraction. In an
/// archive whose names hold "\" but never "/", "\" separates folders.
class EpubExtractor
{
public:
    /// How an extraction ended.
    enum class Result
    {
        Extracted,    ///< every readable entry is in the folder (see the warnings)
        NotOpened,    ///< the file is no zip archive minizip can open
        LimitExceeded ///< refused: see the refusal reason; the files written so far stay
    };

    /// An extractor of the archive at the path (UTF-8 on disk) into an existing folder.
    EpubExtractor(const wxString& archivePath, const wxString& targetFolder,
                  const ExtractionLimits& limits = ExtractionLimits());

    /// Unpacks the archive; call once.
    Result Extract();
    /// One text per entry that was left out, in archive order.
    const wxArrayString& GetWarnings() const { return m_warnings; }
    /// Why a limit refused the archive, for the user; empty otherwise.
    const wxString& GetRefusalReason() const { return m_refusalReason; }
    /// The bytes written into the folder.
    std::uint64_t GetBytesWritten() const { return m_bytesWritten; }

private:
    enum class EntryResult
    {
        Done,
        Refused
    };

    EntryResult ExtractCurrentEntry(void* zip);
    EntryResult CopyEntryData(void* zip, const wxString& name, const wxString& target);
    void Refuse(const wxString& reason);
    /// Makes the folder and its missing parents.
    void MakeFolders(const wxString& path);

    wxString m_archivePath;
    wxString m_targetFolder;
    ExtractionLimits m_limits;
    std::uint64_t m_byteLimit = 0;
    std::uint64_t m_bytesWritten = 0;
    bool m_backslashSeparators = false; // every entry name separates its folders with "\"
    wxArrayString m_warnings;
    wxString m_refusalReason;
    std::set<wxString> m_madeFolders; // folders known to exist during this extraction
};
