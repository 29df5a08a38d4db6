#pragma once

#include <cstdint>

namespace Platform {

/// The fields of one UUID, in the layout of its text form.
struct UuidFields
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};

/// A new random (version 4, RFC 4122 variant) UUID.
UuidFields NewRandomUuid();

} // namespace Platform
