#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

#include "Zip/ZipArchive.h"
#include "Zip/ZipFileInfo.h"

struct z_stream_s;

/// Writes one zip archive into a file it creates: each entry's local header
/// and data as it is added, the central directory on Close. Behind the
/// C-style functions of ZipArchive.h; nothing else uses it.
class ZipWriter
{
public:
    /// A writer on a new (or truncated) archive file; null with ZipErrorOpen in `result`.
    static std::unique_ptr<ZipWriter> Create(const wxString& archivePath, ZipResult& result);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Adds the source file as the next entry; see ZipArchiveAddFile.
    ZipResult AddEntry(const wxString& entryName, const wxString& sourcePath, bool plain);
    /// Writes the central directory and closes the file; ZipOk when it was closed already.
    ZipResult Close();

    /// The size of the transfer buffers.
    static constexpr std::size_t BufferSize = 16384;

private:
    /// An open file's descriptor, closed when it goes.
    class FileHandle
    {
    public:
        FileHandle() = default;
        explicit FileHandle(int fd)
            : m_fd(fd)
        {
        }
        ~FileHandle() { Close(); }
        FileHandle(FileHandle&& other) noexcept
            : m_fd(other.m_fd)
        {
            other.m_fd = -1;
        }
        FileHandle& operator=(FileHandle&& other) noexcept;
        FileHandle(const FileHandle&) = delete;
        FileHandle& operator=(const FileHandle&) = delete;
        int Get() const { return m_fd; }
        explicit operator bool() const { return m_fd >= 0; }
        /// False when the system reports a failure.
        bool Close();

    private:
        int m_fd = -1;
    };

    struct DeflateEnd
    {
        void operator()(z_stream_s* stream) const;
    };

    /// The values of one entry's headers; kept for the central directory.
    struct CentralRecord
    {
        std::uint16_t versionMadeBy = 0;
        std::uint16_t versionNeeded = 0;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t dosTimestamp = 0;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
        std::uint32_t externalAttributes = 0;
        std::uint32_t localHeaderOffset = 0;
        std::string name;
        std::string localExtra;
        std::string centralExtra;
    };

    /// The source file of the entry being added.
    struct Source
    {
        FileHandle file;
        ZipFileInfo info;
        std::uint64_t bytesRead = 0;
        std::uint32_t crc = 0;
    };

    ZipWriter(FileHandle output);

    static ZipResult OpenSourceFile(const wxString& path, Source& source);
    static ZipResult ReadSource(Source& source, unsigned char* buffer, std::size_t capacity, std::size_t& got);
    ZipResult StoreData(Source& source, std::uint64_t& compressed);
    ZipResult DeflateData(Source& source, std::uint64_t& compressed);
    ZipResult WriteEntryData(bool deflate, Source& source, std::uint64_t& compressed);

    /// Writes at the end of the archive (through the output buffer).
    ZipResult Write(const void* data, std::size_t size);
    /// Writes at the end and counts the bytes into the archive's length.
    ZipResult Append(const void* data, std::size_t size);
    /// Writes over bytes already written at the offset from the archive's
    /// start: in the output buffer while they are still there, else in the file.
    ZipResult WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    /// Passes the output buffer to the file.
    ZipResult Flush();
    /// After an entry failed part-way: the archive's length becomes what the
    /// file really holds, so later entries' offsets stay right.
    void ResyncWithOutput();

    ZipResult WriteLocalFileHeader(const CentralRecord& record);
    /// The local header's bytes (fixed part, name, extra field).
    static std::string LocalFileHeader(const CentralRecord& record);
    ZipResult WriteCentralFileHeader(const CentralRecord& record);
    ZipResult WriteEndOfCentralDirectory(std::uint64_t start, std::uint64_t size);
    ZipResult WriteCentralDirectory();

    // Archives always start a file of their own, so offsets in the archive are file offsets.
    FileHandle m_output;
    // The bytes after the first m_flushed ones, not yet in the file: entries
    // are written in large blocks, and a local header rewritten while it is
    // still here costs no system call.
    std::vector<unsigned char> m_pending;
    std::uint64_t m_flushed = 0;
    ZipResult m_lastResult = ZipOk;
    std::uint64_t m_bytesWritten = 0;
    bool m_closed = false;
    std::unique_ptr<z_stream_s, DeflateEnd> m_deflate;
    std::vector<CentralRecord> m_records;
    std::array<unsigned char, BufferSize> m_buffer{};
    std::array<unsigned char, BufferSize> m_deflateBuffer{};
};
