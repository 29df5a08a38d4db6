/*
 * Hashes the whole string in one pass with nettle's SHA-1 context: init, a single update over its
 * bytes, then the 20-byte digest.
 */
#include "Importers/Sha1Digest.h"

#include <cstdint>
#include <nettle/sha1.h>

std::array<unsigned char, 20> Sha1Digest(const std::string& bytes)
{
    static_assert(SHA1_DIGEST_SIZE == 20, "SHA-1 gives 20 bytes");
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<unsigned char, 20> digest {};
    sha1_digest(&context, digest.size(), digest.data());
    return digest;
}
