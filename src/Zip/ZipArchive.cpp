/*
 * Puts a C-style interface on ZipWriter: ZipArchiveCreate returns a heap ZipHandle that owns the
 * writer, ZipArchiveAddFile forwards entries to it, and ZipArchiveClose finishes the archive and
 * frees the handle. Every call writes its outcome to the global ZipLastResult before returning it,
 * so it is shared by all handles and holds only the latest call's result.
 */
#include "Zip/ZipArchive.h"

#include <memory>

#include "Zip/ZipWriter.h"

namespace {

constexpr std::int32_t ZipModeWriting = 2;

} // namespace

struct ZipHandle
{
    // Set when the handle is made and not changed anywhere here; both later calls check it before
    // touching the writer.
    std::int32_t mode = ZipModeWriting;
    std::unique_ptr<ZipWriter> writer;
};

// A plain global with no locking, so concurrent archives overwrite each other's last result.
ZipResult ZipLastResult = ZipOk;

ZipHandle* ZipArchiveCreate(const wxString& archivePath, const char* password)
{
    if (password != nullptr) {
        // Entries are never encrypted; an archive asked to be protected is refused rather than written open.
        ZipLastResult = ZipErrorArguments;
        return nullptr;
    }
    ZipResult result = ZipOk;
    std::unique_ptr<ZipWriter> writer = ZipWriter::Create(archivePath, result);
    ZipLastResult = result;
    if (!writer) {
        return nullptr;
    }
    auto handle = std::make_unique<ZipHandle>();
    handle->writer = std::move(writer);
    // The caller owns the handle until ZipArchiveClose.
    return handle.release();
}

ZipResult ZipArchiveAddFile(ZipHandle* handle, const wxString& entryName, const wxString& sourcePath, bool plain)
{
    if (handle == nullptr) {
        ZipLastResult = ZipErrorArguments;
    } else if (handle->mode != ZipModeWriting) {
        ZipLastResult = ZipErrorNotWriting;
    } else {
        ZipLastResult = handle->writer->AddEntry(entryName, sourcePath, plain);
    }
    return ZipLastResult;
}

ZipResult ZipArchiveClose(ZipHandle* handle)
{
    // Taking ownership first frees the handle, and with it the writer and its file, on every path,
    // including when Close fails.
    std::unique_ptr<ZipHandle> owned(handle);
    if (!owned) {
        ZipLastResult = ZipErrorArguments;
    } else if (owned->mode != ZipModeWriting) {
        ZipLastResult = ZipErrorNotWriting;
    } else {
        ZipLastResult = owned->writer->Close();
    }
    return ZipLastResult;
}
