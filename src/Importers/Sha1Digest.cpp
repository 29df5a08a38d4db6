#include "Importers/Sha1Digest.h"

#include <boost/uuid/detail/sha1.hpp>

std::array<unsigned char, 20> Sha1Digest(const std::string& bytes)
{
    boost::uuids::detail::sha1 sha;
    sha.process_bytes(bytes.data(), bytes.size());
    // This Boost hands the digest out as five 32-bit words.
    unsigned int words[5];
    sha.get_digest(words);
    std::array<unsigned char, 20> digest {};
    for (size_t i = 0; i < 5; ++i) {
        digest[i * 4] = static_cast<unsigned char>((words[i] >> 24) & 0xFF);
        digest[i * 4 + 1] = static_cast<unsigned char>((words[i] >> 16) & 0xFF);
        digest[i * 4 + 2] = static_cast<unsigned char>((words[i] >> 8) & 0xFF);
        digest[i * 4 + 3] = static_cast<unsigned char>(words[i] & 0xFF);
    }
    return digest;
}
