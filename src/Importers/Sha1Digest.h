#pragma once

#include <array>
#include <string>

/// The 20-byte SHA-1 digest of the bytes, most significant byte of each word first.
std::array<unsigned char, 20> Sha1Digest(const std::string& bytes);
