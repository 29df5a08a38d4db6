/*
 * Writes a zip archive front to back. AddEntry opens a source file and writes a local header with
 * provisional sizes. It streams the data, stored or raw-deflated, through the m_pending buffer,
 * then rewrites that header in place with the CRC and final sizes and keeps a CentralRecord. Close
 * emits one central header per kept record plus the end record. m_bytesWritten is the archive
 * length, the offset of the next header, and m_flushed is what the file holds. A failure that
 * leaves the file out of step with the count is latched in m_lastResult, after which AddEntry
 * refuses and Close reports it.
 */
#include "Zip/ZipWriter.h"

#include <cstring>
#include <limits>
#include <zlib.h>

#include "Platform/FileSystem.h"

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t EndRecordSignature = 0x06054B50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndRecordSize = 22;

constexpr std::uint16_t VersionMadeBy = 0x0B17;
constexpr std::uint16_t VersionNeeded = 20;
constexpr std::uint16_t FlagMaximumCompression = 0x0002;
constexpr std::uint16_t FlagSizesFollow = 0x0008;
constexpr std::uint16_t FlagUtf8Name = 0x0800;
constexpr std::uint16_t MethodStored = 0;
constexpr std::uint16_t MethodDeflated = 8;

// With AllTimesPresent, these form the "UT" extra field; the flag bits say which times the local
// field carries.
constexpr std::uint16_t ExtendedTimestampTag = 0x5455;
constexpr std::uint8_t AllTimesPresent = 7;

constexpr int CompressionLevel = 8;
constexpr int RawDeflateWindowBits = -15; // negative: no zlib or gzip wrapper
constexpr int DeflateMemoryLevel = 8;     // a hash of 15 bits

constexpr std::uint64_t Max32 = 0xFFFFFFFFu;
// The entry counts and name length are 16-bit fields in the headers.
constexpr std::size_t MaxEntries = 0xFFFF;
constexpr std::size_t MaxNameBytes = 0xFFFF;
// Pending output is passed to the file once it reaches 1 MiB.
constexpr std::size_t OutputBlock = std::size_t(1) << 20;

/// A record's fixed part, built little-endian.
template <std::size_t Size>
class RecordBytes
{
public:
    void U16(std::uint32_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    const unsigned char* Data() const { return m_bytes.data(); }
    std::size_t Length() const { return m_used; }

private:
    void Put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            // Least significant byte first, so U32(LocalHeaderSignature) emits 50 4B 03 04.
            m_bytes[m_used++] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

    std::array<unsigned char, Size> m_bytes{};
    std::size_t m_used = 0;
};

// Same little-endian order as RecordBytes, but into a growing string for variable-length extra
// fields.
void AppendU16(std::string& bytes, std::uint32_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8 & 0xFF);
}

void AppendU32(std::string& bytes, std::uint32_t value)
{
    AppendU16(bytes, value & 0xFFFF);
    AppendU16(bytes, value >> 16);
}

// The "UT" field stores 32-bit seconds; the format has no room for more.
std::uint32_t UnixTime32(std::int64_t seconds)
{
    return static_cast<std::uint32_t>(seconds);
}

// 17 bytes in all: tag, data length 13 (one flag byte plus three 4-byte times), then modification,
// access and creation times.
std::string LocalExtraField(const ZipFileInfo& info)
{
    std::string field;
    AppendU16(field, ExtendedTimestampTag);
    AppendU16(field, 13);
    field += static_cast<char>(AllTimesPresent);
    AppendU32(field, UnixTime32(info.modificationTime));
    AppendU32(field, UnixTime32(info.accessTime));
    AppendU32(field, UnixTime32(info.creationTime));
    return field;
}

// 9 bytes: the central copy keeps the flag byte but only the modification time, hence data length
// 5.
std::string CentralExtraField(const ZipFileInfo& info)
{
    std::string field;
    AppendU16(field, ExtendedTimestampTag);
    AppendU16(field, 5);
    field += static_cast<char>(AllTimesPresent);
    AppendU32(field, UnixTime32(info.modificationTime));
    return field;
}

// Decides the UTF-8 name flag: a pure ASCII name reads the same in either encoding and leaves the
// flag clear.
bool HasNonAsciiByte(const std::string& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

} // namespace

// Deleter of m_deflate: releases zlib's internal state, then the struct allocated in DeflateData.
void ZipWriter::DeflateEnd::operator()(z_stream_s* stream) const
{
    deflateEnd(stream);
    delete stream;
}

ZipWriter::FileHandle& ZipWriter::FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        // Closes the descriptor already held so that assignment does not leak it; the self-check
        // keeps a self-move from closing the only copy.
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool ZipWriter::FileHandle::Close()
{
    if (m_fd < 0) {
        return true;
    }
    // The field is cleared before closing, so the destructor or a second Close never closes the
    // same number again, even after a failed close.
    int fd = m_fd;
    m_fd = -1;
    return Platform::CloseFile(fd);
}

std::unique_ptr<ZipWriter> ZipWriter::Create(const wxString& archivePath, ZipResult& result)
{
    FileHandle output(Platform::OpenForWriting(archivePath));
    if (!output) {
        result = ZipErrorOpen;
        return nullptr;
    }
    result = ZipOk;
    return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(output)));
}

ZipWriter::ZipWriter(FileHandle output)
    : m_output(std::move(output))
{
    // Reserved up front so the buffer does not reallocate while filling towards the flush
    // threshold.
    m_pending.reserve(OutputBlock);
}

ZipWriter::~ZipWriter()
{
    // A writer dropped without Close leaves in the file what was written, as a closed stream would.
    Flush();
}

ZipResult ZipWriter::AddEntry(const wxString& entryName, const wxString& sourcePath, bool plain)
{
    // A latched failure blocks every later entry, since the next local header's offset would not
    // match the file.
    if (m_lastResult != ZipOk) {
        return ZipErrorOutputFailed;
    }
    if (m_closed) {
        return ZipErrorClosed;
    }
    // Names are kept whole: a shortened name would point the book's links nowhere.
    wxScopedCharBuffer nameBytes = entryName.utf8_str();
    // The limit applies to UTF-8 bytes, not characters: 40000 two-byte characters make 80000 bytes
    // and are refused.
    if (nameBytes.length() == 0 || nameBytes.length() > MaxNameBytes || sourcePath.empty()) {
        return ZipErrorArguments;
    }
    // Only entries that succeeded are in m_records, so failed entries do not use up the 65535.
    if (m_records.size() >= MaxEntries) {
        return ZipErrorTooLarge;
    }
    bool deflate = !plain && !IsPrecompressedName(entryName);

    Source source;
    ZipResult result = OpenSourceFile(sourcePath, source);
    if (result != ZipOk) {
        return result;
    }
    // A first size check from the status, before anything is written; WriteEntryData checks the
    // bytes actually read again.
    if (source.info.size > Max32) {
        return ZipErrorTooLarge;
    }

    CentralRecord record;
    record.name.assign(nameBytes.data(), nameBytes.length());
    std::uint16_t nameFlag = HasNonAsciiByte(record.name) ? FlagUtf8Name : 0;
    record.versionMadeBy = VersionMadeBy;
    record.versionNeeded = VersionNeeded;
    // Provisional values: CRC 0 and, for deflate, compressed size 0; the header is rewritten once
    // they are known.
    record.flags = FlagSizesFollow | nameFlag;
    record.method = deflate ? MethodDeflated : MethodStored;
    record.dosTimestamp = source.info.dosTimestamp;
    record.uncompressedSize = static_cast<std::uint32_t>(source.info.size);
    record.compressedSize = deflate ? 0 : record.uncompressedSize;
    record.externalAttributes = source.info.externalAttributes;
    // The cast holds because m_bytesWritten was checked against Max32 after the previous entry or
    // by ResyncWithOutput.
    record.localHeaderOffset = static_cast<std::uint32_t>(m_bytesWritten);
    if (!plain) {
        record.localExtra = LocalExtraField(source.info);
        record.centralExtra = CentralExtraField(source.info);
    }

    std::uint64_t compressed = 0;
    result = WriteLocalFileHeader(record);
    if (result == ZipOk) {
        // The header went through Write, not Append, so its length is counted here, only after it
        // was accepted.
        m_bytesWritten += LocalHeaderSize + record.name.size() + record.localExtra.size();
        result = WriteEntryData(deflate, source, compressed);
    }
    // The source is closed before the result is handled, so no path keeps its descriptor.
    source.file.Close();
    if (result != ZipOk) {
        // A failed entry's partial bytes stay in the file with no central record, so the entry is
        // left out while the archive stays readable.
        ResyncWithOutput();
        return result;
    }
    if (m_bytesWritten > Max32) {
        // The central directory could not be placed after this entry.
        m_lastResult = ZipErrorTooLarge;
        return ZipErrorTooLarge;
    }

    record.crc = source.crc;
    record.compressedSize = static_cast<std::uint32_t>(compressed);
    record.uncompressedSize = static_cast<std::uint32_t>(source.bytesRead);
    // The final flags drop FlagSizesFollow, because the rewritten header carries the real sizes
    // and no data descriptor follows.
    record.flags = (deflate ? FlagMaximumCompression : 0) | nameFlag;

    // The header is rewritten in place with the final values (same length).
    const std::string header = LocalFileHeader(record);
    if (WriteAt(record.localHeaderOffset, header.data(), header.size()) != ZipOk) {
        // The file no longer holds what the writer counted (its last bytes
        // may be missing): no later entry or close may pass for sound.
        m_lastResult = ZipErrorSeek;
        return ZipErrorSeek;
    }
    // Each entry reaches the file before the next is added, so that an
    // output that refuses its bytes is reported for the entry that met it
    // (as the seek back to the header did).
    if (Flush() != ZipOk) {
        m_lastResult = ZipErrorSeek;
        return ZipErrorSeek;
    }
    // Recorded only now, after the data and the rewritten header are in the file.
    m_records.push_back(std::move(record));
    return ZipOk;
}

ZipResult ZipWriter::WriteEntryData(bool deflate, Source& source, std::uint64_t& compressed)
{
    ZipResult result = deflate ? DeflateData(source, compressed) : StoreData(source, compressed);
    // The compressor's own code is reported as a write failure, as ZipArchive.h promises.
    if (result == ZipErrorDeflate) {
        return ZipErrorWrite;
    }
    if (result != ZipOk) {
        return result;
    }
    if (source.bytesRead > Max32 || compressed > Max32) {
        // The file grew past the format's limit while it was read.
        return ZipErrorTooLarge;
    }
    // A stored entry's data must be the bytes read, one for one, because its sizes are recorded as
    // equal.
    if (!deflate && compressed != source.bytesRead) {
        return ZipErrorStoredSize;
    }
    return ZipOk;
}

ZipResult ZipWriter::OpenSourceFile(const wxString& path, Source& source)
{
    // The open file's own status: one look-up, and of the very file read.
    // Only a regular file is opened: a pipe under a book file's name would
    // hold the save until something wrote to it.
    std::uint64_t size = 0;
    unsigned permissions = 0;
    // The size and permissions filled in here are not used; the status below supplies both.
    source.file = FileHandle(Platform::OpenRegularFileForReading(path, size, permissions));
    Platform::FileStatus status;
    if (!source.file || !Platform::GetFileStatus(source.file.Get(), status)) {
        return ZipErrorOpen;
    }
    FillFileAttributesAndTimes(status, path, source.info);
    return ZipOk;
}

ZipResult ZipWriter::ReadSource(Source& source, unsigned char* buffer, std::size_t capacity, std::size_t& got)
{
    long count = Platform::ReadFromFile(source.file.Get(), buffer, capacity);
    if (count < 0) {
        got = 0;
        return ZipErrorOpen;
    }
    got = static_cast<std::size_t>(count);
    // The CRC and byte count grow only by bytes actually read, so they describe exactly what was
    // stored or deflated.
    source.crc = Crc32Update(source.crc, buffer, got);
    source.bytesRead += got;
    return ZipOk;
}

ZipResult ZipWriter::StoreData(Source& source, std::uint64_t& compressed)
{
    for (;;) {
        std::size_t got = 0;
        ZipResult result = ReadSource(source, m_buffer.data(), m_buffer.size(), got);
        if (result != ZipOk) {
            return result;
        }
        // A read of 0 bytes is the end of the file; an empty source yields an entry with no data.
        if (got == 0) {
            return ZipOk;
        }
        result = Append(m_buffer.data(), got);
        if (result != ZipOk) {
            return result;
        }
        compressed += got;
    }
}

ZipResult ZipWriter::DeflateData(Source& source, std::uint64_t& compressed)
{
    // One stream is made on the first deflated entry and reset for later ones, so its allocation
    // is reused.
    if (!m_deflate) {
        // Zeroed, so that freeing a state that failed to initialise is harmless.
        std::unique_ptr<z_stream_s, DeflateEnd> stream(new z_stream{});
        if (deflateInit2(stream.get(), CompressionLevel, Z_DEFLATED, RawDeflateWindowBits, DeflateMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            return ZipErrorDeflate;
        }
        m_deflate = std::move(stream);
    } else if (deflateReset(m_deflate.get()) != Z_OK) {
        return ZipErrorDeflate;
    }
    z_stream* stream = m_deflate.get();
    int flush = Z_NO_FLUSH;
    do {
        std::size_t got = 0;
        ZipResult result = ReadSource(source, m_buffer.data(), m_buffer.size(), got);
        if (result != ZipOk) {
            return result;
        }
        // A read comes up short only at the end of the file (errors were caught above).
        flush = got < m_buffer.size() ? Z_FINISH : Z_NO_FLUSH;
        stream->next_in = m_buffer.data();
        stream->avail_in = static_cast<uInt>(got);
        // A completely filled output buffer may mean deflate has more to emit, so it is called
        // again until some room is left, which means the input is consumed or the stream finished.
        do {
            stream->next_out = m_deflateBuffer.data();
            stream->avail_out = static_cast<uInt>(m_deflateBuffer.size());
            // Z_BUF_ERROR only means no progress was possible with the buffers given and is not
            // fatal; only Z_STREAM_ERROR aborts.
            if (deflate(stream, flush) == Z_STREAM_ERROR) {
                return ZipErrorDeflate;
            }
            std::size_t produced = m_deflateBuffer.size() - stream->avail_out;
            result = Append(m_deflateBuffer.data(), produced);
            if (result != ZipOk) {
                return result;
            }
            compressed += produced;
        } while (stream->avail_out == 0);
    } while (flush != Z_FINISH);
    return ZipOk;
}

ZipResult ZipWriter::Write(const void* data, std::size_t size)
{
    if (size == 0) {
        return ZipOk;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Bytes are kept in m_pending even when the flush below fails, so a later Flush can still
    // deliver them.
    m_pending.insert(m_pending.end(), bytes, bytes + size);
    return m_pending.size() >= OutputBlock ? Flush() : ZipOk;
}

ZipResult ZipWriter::Flush()
{
    if (m_pending.empty()) {
        return ZipOk;
    }
    // m_flushed grows only after the whole buffer was written; on failure the buffer is kept
    // whole.
    if (!Platform::WriteToFile(m_output.Get(), m_pending.data(), m_pending.size())) {
        return ZipErrorWrite;
    }
    m_flushed += m_pending.size();
    m_pending.clear();
    return ZipOk;
}

ZipResult ZipWriter::Append(const void* data, std::size_t size)
{
    ZipResult result = Write(data, size);
    if (result == ZipOk) {
        // Only accepted bytes advance the archive length that later offsets are taken from.
        m_bytesWritten += size;
    }
    return result;
}

ZipResult ZipWriter::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    // The range must lie inside what was already written; comparing the size to the remainder
    // avoids overflowing offset + size.
    if (offset > m_flushed + m_pending.size() || size > m_flushed + m_pending.size() - offset) {
        return ZipErrorSeek;
    }
    // Here the whole range is still in the buffer and is patched in memory. A header at offset 100
    // after 1048600 bytes were flushed goes to the file instead.
    if (offset >= m_flushed) {
        std::memcpy(m_pending.data() + (offset - m_flushed), data, size);
        return ZipOk;
    }
    // Flushing first means the range lies wholly in the file, even if it straddled the buffer's
    // start, before the positional write.
    ZipResult result = Flush();
    if (result != ZipOk) {
        return result;
    }
    return Platform::WriteToFileAt(m_output.Get(), offset, data, size) ? ZipOk : ZipErrorWrite;
}

void ZipWriter::ResyncWithOutput()
{
    // What the buffer still holds goes to the file first; a flush that fails means the output itself failed.
    if (Flush() != ZipOk) {
        m_lastResult = ZipErrorSeek;
        return;
    }
    // m_flushed also counts bytes Write accepted but Append did not count, so it is the true
    // length, not m_bytesWritten.
    m_bytesWritten = m_flushed;
    if (m_bytesWritten > Max32) {
        m_lastResult = ZipErrorTooLarge;
    }
}

std::string ZipWriter::LocalFileHeader(const CentralRecord& record)
{
    RecordBytes<LocalHeaderSize> header;
    header.U32(LocalHeaderSignature);
    header.U16(record.versionNeeded);
    header.U16(record.flags);
    header.U16(record.method);
    // Zip headers store the time half before the date half.
    header.U16(record.dosTimestamp & 0xFFFF);
    header.U16(record.dosTimestamp >> 16);
    header.U32(record.crc);
    header.U32(record.compressedSize);
    header.U32(record.uncompressedSize);
    header.U16(static_cast<std::uint32_t>(record.name.size()));
    header.U16(static_cast<std::uint32_t>(record.localExtra.size()));
    std::string bytes(reinterpret_cast<const char*>(header.Data()), header.Length());
    bytes += record.name;
    bytes += record.localExtra;
    return bytes;
}

ZipResult ZipWriter::WriteLocalFileHeader(const CentralRecord& record)
{
    const std::string header = LocalFileHeader(record);
    return Write(header.data(), header.size());
}

ZipResult ZipWriter::WriteCentralFileHeader(const CentralRecord& record)
{
    RecordBytes<CentralHeaderSize> header;
    header.U32(CentralHeaderSignature);
    header.U16(record.versionMadeBy);
    header.U16(record.versionNeeded);
    header.U16(record.flags);
    header.U16(record.method);
    header.U16(record.dosTimestamp & 0xFFFF);
    header.U16(record.dosTimestamp >> 16);
    header.U32(record.crc);
    header.U32(record.compressedSize);
    header.U32(record.uncompressedSize);
    header.U16(static_cast<std::uint32_t>(record.name.size()));
    header.U16(static_cast<std::uint32_t>(record.centralExtra.size()));
    header.U16(0); // comment length
    header.U16(0); // disk number
    header.U16(0); // internal attributes: the data type is not detected
    header.U32(record.externalAttributes);
    header.U32(record.localHeaderOffset);
    ZipResult result = Append(header.Data(), header.Length());
    if (result == ZipOk) {
        result = Append(record.name.data(), record.name.size());
    }
    if (result == ZipOk) {
        result = Append(record.centralExtra.data(), record.centralExtra.size());
    }
    return result;
}

ZipResult ZipWriter::WriteEndOfCentralDirectory(std::uint64_t start, std::uint64_t size)
{
    if (start > Max32 || size > Max32) {
        return ZipErrorTooLarge;
    }
    // At most 65535 because AddEntry refuses more, so both 16-bit counts below hold it exactly.
    std::uint32_t entries = static_cast<std::uint32_t>(m_records.size());
    RecordBytes<EndRecordSize> record;
    record.U32(EndRecordSignature);
    record.U16(0); // this disk
    record.U16(0); // disk of the central directory
    record.U16(entries);
    record.U16(entries);
    record.U32(static_cast<std::uint32_t>(size));
    record.U32(static_cast<std::uint32_t>(start));
    record.U16(0); // comment length
    return Append(record.Data(), record.Length());
}

ZipResult ZipWriter::WriteCentralDirectory()
{
    // The central directory starts where the last entry ended; its size is what the headers
    // appended.
    std::uint64_t start = m_bytesWritten;
    ZipResult result = ZipOk;
    for (const CentralRecord& record : m_records) {
        result = WriteCentralFileHeader(record);
        if (result != ZipOk) {
            break;
        }
    }
    if (result == ZipOk) {
        result = WriteEndOfCentralDirectory(start, m_bytesWritten - start);
    }
    // Records are dropped whether or not the directory was written; Close does not try again.
    m_records.clear();
    return result;
}

ZipResult ZipWriter::Close()
{
    if (m_closed) {
        return ZipOk;
    }
    ZipResult result = WriteCentralDirectory();
    // Set before flushing, so AddEntry refuses from now on even when something below fails.
    m_closed = true;
    // A failure of the last flush or of the close means the archive's end never reached the disk.
    bool closedWell = Flush() == ZipOk;
    // Close is evaluated first so the file is closed even when the flush failed; the opposite
    // order would skip it.
    closedWell = m_output.Close() && closedWell;
    // A latched failure outranks the directory's own result, because the file's content was
    // already wrong.
    if (m_lastResult != ZipOk) {
        return m_lastResult;
    }
    if (result == ZipOk && !closedWell) {
        result = ZipErrorWrite;
    }
    return result;
}
