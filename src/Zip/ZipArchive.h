#pragma once

#include <cstdint>
#include <wx/string.h>

// The program's own zip writer, in C style: an archive is created, files
// from disk are added one by one (deflated, or stored), and closing writes
// the central directory. Every call stores its result code in ZipLastResult
// as well as returning it.

/// An archive being written. Opaque: made by ZipArchiveCreate, freed by ZipArchiveClose.
struct ZipHandle;

/// A zip result code; 0 is success.
using ZipResult = std::uint32_t;

constexpr ZipResult ZipOk = 0x00000000;
/// The archive file or a source file could not be opened, its information read, or its data read.
constexpr ZipResult ZipErrorOpen = 0x00000200;
/// A write came up short, or the compressor failed.
constexpr ZipResult ZipErrorWrite = 0x00000400;
/// A null handle, an empty (or overlong) entry name, a null source, or a password.
constexpr ZipResult ZipErrorArguments = 0x00010000;
/// The output failed earlier; the entry was not added.
constexpr ZipResult ZipErrorOutputFailed = 0x00040000;
/// The archive was already closed.
constexpr ZipResult ZipErrorClosed = 0x00050000;
/// The data written for a stored entry differ in length from the data read.
constexpr ZipResult ZipErrorStoredSize = 0x00060000;
/// The handle is not in writing mode.
constexpr ZipResult ZipErrorNotWriting = 0x00080000;
/// A size, an offset or the entry count does not fit the format's 32-bit and
/// 16-bit fields (4 GiB, 65535 entries); no ZIP64 records are written.
constexpr ZipResult ZipErrorTooLarge = 0x00090000;
/// A seek on the output was needed and failed.
constexpr ZipResult ZipErrorSeek = 0x02000000;
/// The compressor reported an error (callers see ZipErrorWrite).
constexpr ZipResult ZipErrorDeflate = 0x05000000;

/// The result of the last ZipArchiveCreate, ZipArchiveAddFile or ZipArchiveClose.
extern ZipResult ZipLastResult;

/// Creates (or truncates) the archive file. Null when it cannot be created
/// (ZipErrorOpen) or a password is given (ZipErrorArguments: entries are never encrypted).
ZipHandle* ZipArchiveCreate(const wxString& archivePath, const char* password);

/// Adds the source file as the next entry under the name ("/" separators,
/// taken as given). Deflated, unless plain is set (stored, no extra field)
/// or the name ends in a compressed-archive suffix (stored). A failed entry
/// is left out of the archive and the next entries are added as usual.
ZipResult ZipArchiveAddFile(ZipHandle* handle, const wxString& entryName, const wxString& sourcePath,
                            bool plain = false);

/// Writes the central directory, closes the file and frees the handle (also
/// on failure). Not ZipOk when the directory or the file could not be
/// finished, or the output had failed before.
ZipResult ZipArchiveClose(ZipHandle* handle);
