/*
 * Reads zip archives back for tests in two ways. ReadEntries goes through minizip, opening each
 * entry in central-directory order, inflating its data and noting whether the CRC check passed
 * when the entry was closed. The other functions parse raw bytes. ReadEndRecord takes the last 22
 * bytes. ReadCentralDirectory walks the central headers from the end record's directory offset,
 * following each header's next field. ReadLocalHeader can then be aimed at a header's
 * localHeaderOffset. ReferenceCrc32 gives an independent checksum to compare with the stored CRCs.
 */
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <string>
#include <vector>
#include <wx/string.h>

// Reading archives back in tests: by minizip (as any reader would) and by
// the raw bytes of their records.
namespace ZipReadBack {

/// One entry as minizip reports it, with its data inflated and CRC-checked.
struct Entry
{
    std::string name;
    std::string data;
    std::uint32_t crc = 0;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t extraLength = 0;
    // Stays false both when the entry could not be opened and when the close reports a mismatch.
    bool crcMatched = false;
};

/// Every entry in central-directory order; fails the test when the archive cannot be opened.
inline std::vector<Entry> ReadEntries(const wxString& archivePath)
{
    std::vector<Entry> entries;
    unzFile archive = unzOpen64(archivePath.utf8_str().data());
    EXPECT_NE(archive, nullptr) << archivePath.utf8_string();
    if (archive == nullptr) {
        return entries;
    }
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[1024];
        // A failure stops the walk, so the entries after it are not returned.
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ADD_FAILURE() << "unreadable entry information";
            break;
        }
        Entry entry;
        entry.name = name;
        // minizip's fields are unsigned long, which may be 64 bits wide, so they are narrowed to
        // the 32-bit fields of Entry.
        entry.crc = static_cast<std::uint32_t>(info.crc);
        entry.flags = static_cast<std::uint32_t>(info.flag);
        entry.method = static_cast<std::uint32_t>(info.compression_method);
        entry.compressedSize = info.compressed_size;
        entry.uncompressedSize = info.uncompressed_size;
        entry.externalAttributes = static_cast<std::uint32_t>(info.external_fa);
        entry.extraLength = static_cast<std::uint32_t>(info.size_file_extra);
        // If the entry cannot be opened it is still pushed, with empty data and crcMatched false.
        if (unzOpenCurrentFile(archive) == UNZ_OK) {
            char buffer[4096];
            // The loop ends when minizip returns 0 at the end of the data or a negative error
            // code; after an error, data holds only the bytes read up to that point.
            for (int got = unzReadCurrentFile(archive, buffer, sizeof buffer); got > 0;
                 got = unzReadCurrentFile(archive, buffer, sizeof buffer)) {
                entry.data.append(buffer, static_cast<size_t>(got));
            }
            // minizip compares the CRC of what it inflated when the entry is closed.
            entry.crcMatched = unzCloseCurrentFile(archive) == UNZ_OK;
        }
        entries.push_back(entry);
    }
    unzClose(archive);
    return entries;
}

/// The entry names in order.
inline std::vector<std::string> EntryNames(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const Entry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

inline std::uint32_t U16(const std::string& bytes, size_t offset)
{
    // Checks that both bytes exist: with a 10-byte string, offset 8 reads bytes 8 and 9, while
    // offset 9 fails and yields 0.
    if (offset + 2 > bytes.size()) {
        ADD_FAILURE() << "read past the end at " << offset;
        return 0;
    }
    // Each char is cast to uint8_t first so that bytes above 0x7F do not sign-extend. The value is
    // little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint8_t>(bytes[offset]) | static_cast<std::uint8_t>(bytes[offset + 1]) << 8;
}

inline std::uint32_t U32(const std::string& bytes, size_t offset)
{
    // Combines two little-endian halves, low half first: bytes 78 56 34 12 give 0x12345678. A half
    // that runs past the end reports a failure and counts as 0.
    return U16(bytes, offset) | U16(bytes, offset + 2) << 16;
}

/// The local header's fields, read from the raw bytes at its offset.
struct LocalHeader
{
    std::uint32_t signature, versionNeeded, flags, method, time, date, crc, compressedSize, uncompressedSize;
    std::uint32_t nameLength, extraLength;
    std::string name, extra;
    size_t dataOffset;
};

inline LocalHeader ReadLocalHeader(const std::string& bytes, size_t offset)
{
    // Value-initialised, so any field whose read fails stays 0.
    LocalHeader header{};
    header.signature = U32(bytes, offset);
    header.versionNeeded = U16(bytes, offset + 4);
    header.flags = U16(bytes, offset + 6);
    header.method = U16(bytes, offset + 8);
    header.time = U16(bytes, offset + 10);
    header.date = U16(bytes, offset + 12);
    header.crc = U32(bytes, offset + 14);
    header.compressedSize = U32(bytes, offset + 18);
    header.uncompressedSize = U32(bytes, offset + 22);
    header.nameLength = U16(bytes, offset + 26);
    header.extraLength = U16(bytes, offset + 28);
    header.name = bytes.substr(offset + 30, header.nameLength);
    header.extra = bytes.substr(offset + 30 + header.nameLength, header.extraLength);
    // The stored data begins after the 30 fixed bytes, the name and the extra field. For a header
    // at offset 0 with an 8-byte name and no extra field, data starts at 38.
    header.dataOffset = offset + 30 + header.nameLength + header.extraLength;
    return header;
}

/// A central-directory header's fields, read from the raw bytes at its offset.
struct CentralHeader
{
    std::uint32_t signature, versionMadeBy, versionNeeded, flags, method, time, date, crc;
    std::uint32_t compressedSize, uncompressedSize, nameLength, extraLength, commentLength;
    std::uint32_t disk, internalAttributes, externalAttributes, localHeaderOffset;
    std::string name, extra;
    size_t next;
};

inline CentralHeader ReadCentralHeader(const std::string& bytes, size_t offset)
{
    CentralHeader header{};
    header.signature = U32(bytes, offset);
    header.versionMadeBy = U16(bytes, offset + 4);
    header.versionNeeded = U16(bytes, offset + 6);
    header.flags = U16(bytes, offset + 8);
    header.method = U16(bytes, offset + 10);
    header.time = U16(bytes, offset + 12);
    header.date = U16(bytes, offset + 14);
    header.crc = U32(bytes, offset + 16);
    header.compressedSize = U32(bytes, offset + 20);
    header.uncompressedSize = U32(bytes, offset + 24);
    header.nameLength = U16(bytes, offset + 28);
    header.extraLength = U16(bytes, offset + 30);
    header.commentLength = U16(bytes, offset + 32);
    header.disk = U16(bytes, offset + 34);
    header.internalAttributes = U16(bytes, offset + 36);
    header.externalAttributes = U32(bytes, offset + 38);
    header.localHeaderOffset = U32(bytes, offset + 42);
    header.name = bytes.substr(offset + 46, header.nameLength);
    header.extra = bytes.substr(offset + 46 + header.nameLength, header.extraLength);
    // The comment is skipped without being kept, but it still counts toward the next header's
    // position. For offset 100 with an 8-byte name, a 4-byte extra field and no comment, the next
    // header is at 158.
    header.next = offset + 46 + header.nameLength + header.extraLength + header.commentLength;
    return header;
}

/// The end record, taken as the archive's last 22 bytes (no archive comment is ever written).
struct EndRecord
{
    std::uint32_t signature, disk, directoryDisk, entriesOnDisk, entries, directorySize, directoryOffset;
    std::uint32_t commentLength;
};

inline EndRecord ReadEndRecord(const std::string& bytes)
{
    EndRecord record{};
    if (bytes.size() < 22) {
        ADD_FAILURE() << "archive shorter than an end record";
        return record;
    }
    // The fixed end record is 22 bytes, so it starts exactly 22 bytes before the end only when the
    // archive has no comment.
    size_t offset = bytes.size() - 22;
    record.signature = U32(bytes, offset);
    record.disk = U16(bytes, offset + 4);
    record.directoryDisk = U16(bytes, offset + 6);
    record.entriesOnDisk = U16(bytes, offset + 8);
    record.entries = U16(bytes, offset + 10);
    record.directorySize = U32(bytes, offset + 12);
    record.directoryOffset = U32(bytes, offset + 16);
    record.commentLength = U16(bytes, offset + 20);
    return record;
}

/// Every central header, in order, found from the end record.
inline std::vector<CentralHeader> ReadCentralDirectory(const std::string& bytes)
{
    std::vector<CentralHeader> headers;
    EndRecord end = ReadEndRecord(bytes);
    // Headers are read one after another from the directory offset, once for each entry the end
    // record counts. If the end record could not be read, that count is 0 and the result is empty.
    size_t offset = end.directoryOffset;
    for (std::uint32_t i = 0; i < end.entries; ++i) {
        headers.push_back(ReadCentralHeader(bytes, offset));
        offset = headers.back().next;
    }
    return headers;
}

/// The CRC-32 computed bit by bit, independent of the writer's table.
inline std::uint32_t ReferenceCrc32(const std::string& bytes)
{
    // This is the standard zip CRC-32: it starts at all ones, uses the reflected polynomial
    // 0xEDB88320 and complements the result. An empty string gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // For each bit, the value shifts right and, if the bit shifted out was set, is XORed
            // with the polynomial. Here shifts bind tighter than XOR, and the conditional operator
            // binds loosest.
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

} // namespace ZipReadBack
