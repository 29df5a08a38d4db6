#include "Importers/EpubExtractor.h"

#include <memory>
#include <string>
#include <vector>
#include <unzip.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Importers/ArchivePaths.h"
#include "Importers/ZipEntryName.h"
#include "Platform/FileSystem.h"
#include "Platform/RandomAccessFile.h"

namespace {

// The size of each read from an entry. The byte limits are checked once a
// read, and a read that meets damaged data gives none of its bytes, so the
// size decides which comes first in an entry that is both too large and
// damaged further on: a larger one would take such an archive, with a
// warning, where this one refuses it.
const size_t ChunkSize = 8192;

// minizip reads the archive through these: the directory in small pieces and
// the entries in chunks, hopping between the two. The stdio functions it
// uses by default seek and read again for every piece; positioned reads
// through a cache of blocks give the same bytes.
struct ArchiveStream
{
    Platform::RandomAccessFile file;
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK OpenArchive(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    // The stream was opened before minizip asked for it.
    return opaque;
}

uLong ZCALLBACK ReadArchive(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    std::size_t got = archive->file.ReadAt(archive->position, buffer, size);
    archive->position += got;
    return static_cast<uLong>(got);
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->position;
}

long ZCALLBACK SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        archive->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        archive->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        archive->position = archive->file.Size() + offset;
        return 0;
    default:
        return -1;
    }
}

int ZCALLBACK CloseArchive(voidpf, voidpf)
{
    return 0; // the stream closes its file when it goes
}

int ZCALLBACK ArchiveError(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->file.HasFailed() ? 1 : 0;
}

struct UnzipCloser
{
    void operator()(void* zip) const { unzClose(zip); }
};
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

// The entry that unzOpenCurrentFile opened; closed exactly once, and the
// result of the explicit close is what tells a CRC mismatch.
class OpenEntry
{
public:
    explicit OpenEntry(unzFile zip)
        : m_zip(zip)
        , m_open(unzOpenCurrentFile(zip) == UNZ_OK)
    {
    }
    ~OpenEntry()
    {
        if (m_open) {
            unzCloseCurrentFile(m_zip);
        }
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    bool IsOpen() const { return m_open; }
    int Close()
    {
        m_open = false;
        return unzCloseCurrentFile(m_zip);
    }

private:
    unzFile m_zip;
    bool m_open;
};

wxString Quote(const wxString& name)
{
    return "\"" + name + "\"";
}

// A name made only of "." and "/" names the extraction folder itself: nothing to do.
bool NamesTheFolderItself(const wxString& name)
{
    for (wxUniChar c : name) {
        if (c != '.' && c != '/') {
            return false;
        }
    }
    return !name.Contains("..");
}


// The raw name bytes of the current entry; empty when they cannot be read.
std::string CurrentEntryName(unzFile zip)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::string();
    }
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::string();
    }
    return std::string(buffer.data(), info.size_filename);
}

// Archives made by some Windows tools separate folders with "\" in every
// entry name; one name with "/" shows the archive follows the zip rule, and
// then a "\" is an ordinary character of a name.
class NameSeparators
{
public:
    void Note(const std::string& name)
    {
        m_slash = m_slash || name.find('/') != std::string::npos;
        m_backslash = m_backslash || name.find('\\') != std::string::npos;
    }
    bool OnlyBackslashes() const { return m_backslash && !m_slash; }

private:
    bool m_slash = false;
    bool m_backslash = false;
};

} // namespace

EpubExtractor::EpubExtractor(const wxString& archivePath, const wxString& targetFolder, const ExtractionLimits& limits)
    : m_archivePath(archivePath)
    , m_targetFolder(targetFolder)
    , m_limits(limits)
{
}

void EpubExtractor::Refuse(const wxString& reason)
{
    m_refusalReason = reason;
}

EpubExtractor::Result EpubExtractor::Extract()
{
    wxLogNull quiet; // every failure is reported through the warnings or the result
    ArchiveStream stream;
    if (!stream.file.Open(m_archivePath)) {
        return Result::NotOpened;
    }
    zlib_filefunc64_def functions{OpenArchive, ReadArchive, WriteArchive, TellArchive,
                                  SeekArchive, CloseArchive, ArchiveError, &stream};
    UnzipHandle zip(unzOpen2_64(m_archivePath.utf8_str().data(), &functions));
    if (!zip) {
        return Result::NotOpened;
    }
    m_madeFolders.clear();

    std::uint64_t size = stream.file.Size();
    m_byteLimit = m_limits.maxBytes;
    if (m_limits.maxRatio != 0 && size <= m_limits.maxBytes / m_limits.maxRatio) {
        m_byteLimit = size * m_limits.maxRatio;
    }
    // The ratio reason is the one to give when it is the tighter limit.
    bool ratioBinds = m_byteLimit < m_limits.maxBytes;

    // The central directory is walked once before anything is written: the
    // count it declares may be cut to 16 bits or simply wrong.
    unz_global_info64 info;
    bool tooMany = unzGetGlobalInfo64(zip.get(), &info) == UNZ_OK && info.number_entry > m_limits.maxEntries;
    std::uint64_t listed = 0;
    NameSeparators separators;
    for (int step = unzGoToFirstFile(zip.get()); !tooMany && step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        tooMany = ++listed > m_limits.maxEntries;
        separators.Note(CurrentEntryName(zip.get()));
    }
    m_backslashSeparators = separators.OnlyBackslashes();
    if (tooMany) {
        Refuse(wxString::Format("The archive holds more than %llu entries.",
                                static_cast<unsigned long long>(m_limits.maxEntries)));
        return Result::LimitExceeded;
    }

    std::uint64_t entries = 0;
    int step = unzGoToFirstFile(zip.get());
    while (step == UNZ_OK) {
        if (++entries > m_limits.maxEntries) {
            Refuse(wxString::Format("The archive holds more than %llu entries.",
                                    static_cast<unsigned long long>(m_limits.maxEntries)));
            return Result::LimitExceeded;
        }
        if (ExtractCurrentEntry(zip.get()) == EntryResult::Refused) {
            Refuse(ratioBinds ? wxString::Format("The archive unpacks to more than %llu times its own size.",
                                                 static_cast<unsigned long long>(m_limits.maxRatio))
                              : wxString::Format("The archive unpacks to more than %llu bytes.",
                                                 static_cast<unsigned long long>(m_limits.maxBytes)));
            return Result::LimitExceeded;
        }
        step = unzGoToNextFile(zip.get());
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        m_warnings.Add(entries == 0 ? wxString("The archive's list of entries is damaged; nothing could be extracted.")
                                    : wxString::Format("The archive's list of entries is damaged after entry %llu; "
                                                       "the entries after it were not extracted.",
                                                       static_cast<unsigned long long>(entries)));
    }
    return Result::Extracted;
}

EpubExtractor::EntryResult EpubExtractor::ExtractCurrentEntry(void* zip)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_warnings.Add("An archive entry could not be read and was not extracted.");
        return EntryResult::Done;
    }
    // Sized from the entry itself, so that no name is cut short.
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_warnings.Add("An archive entry could not be read and was not extracted.");
        return EntryResult::Done;
    }
    wxString name = DecodeZipEntryName(std::string(buffer.data(), info.size_filename));
    if (m_backslashSeparators) {
        name.Replace("\\", "/");
    }
    if (name.empty() || NamesTheFolderItself(name)) {
        return EntryResult::Done;
    }
    wxString relative;
    if (!ArchivePaths::NormaliseRelative(name, &relative)) {
        m_warnings.Add(
            wxString::Format("The archive entry %s points outside the book and was not extracted.", Quote(name)));
        return EntryResult::Done;
    }
    wxString target = m_targetFolder + "/" + relative;
    if (name.EndsWith("/")) {
        MakeFolders(target);
        return EntryResult::Done;
    }
    MakeFolders(target.BeforeLast('/'));
    return CopyEntryData(zip, name, target);
}

void EpubExtractor::MakeFolders(const wxString& path)
{
    // Most entries share a few folders: each is made (with its parents) once.
    if (m_madeFolders.count(path) != 0) {
        return;
    }
    if (Platform::MakeFolderPath(path, 0777)) {
        m_madeFolders.insert(path);
    }
}

EpubExtractor::EntryResult EpubExtractor::CopyEntryData(void* zip, const wxString& name, const wxString& target)
{
    const wxString damaged = wxString::Format("The archive entry %s is damaged and was not extracted.", Quote(name));
    OpenEntry entry(zip);
    if (!entry.IsOpen()) {
        m_warnings.Add(damaged);
        return EntryResult::Done;
    }
    bool written = false;
    {
        wxFile out;
        if (!out.Create(target, true)) {
            m_warnings.Add(
                wxString::Format("The archive entry %s could not be written and was not extracted.", Quote(name)));
            return EntryResult::Done;
        }
        std::vector<char> chunk(ChunkSize);
        for (;;) {
            int count = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()));
            if (count == 0) {
                written = true;
                break;
            }
            if (count < 0) {
                m_warnings.Add(damaged);
                break;
            }
            if (m_bytesWritten + static_cast<std::uint64_t>(count) > m_byteLimit) {
                out.Close();
                wxRemoveFile(target);
                return EntryResult::Refused;
            }
            if (out.Write(chunk.data(), static_cast<size_t>(count)) != static_cast<size_t>(count)) {
                m_warnings.Add(
                    wxString::Format("The archive entry %s could not be written and was not extracted.", Quote(name)));
                break;
            }
            m_bytesWritten += static_cast<std::uint64_t>(count);
        }
    }
    if (written && entry.Close() == UNZ_CRCERROR) {
        m_warnings.Add(damaged);
        written = false;
    }
    if (!written) {
        wxRemoveFile(target);
    }
    return EntryResult::Done;
}
