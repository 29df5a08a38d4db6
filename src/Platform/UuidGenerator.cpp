#include "Platform/UuidGenerator.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace Platform {

UuidFields NewRandomUuid()
{
    // Every UUID draws its 122 random bits afresh from the system's entropy
    // source (getrandom): a seeded engine would fix a whole run's UUIDs by
    // its seed, and two runs with one seed would make the same ones.
    boost::uuids::random_generator_pure generator;
    const boost::uuids::uuid drawn = generator();
    UuidFields uuid;
    uuid.data1 = static_cast<std::uint32_t>(drawn.data[0]) << 24 | static_cast<std::uint32_t>(drawn.data[1]) << 16 |
        static_cast<std::uint32_t>(drawn.data[2]) << 8 | drawn.data[3];
    uuid.data2 = static_cast<std::uint16_t>(drawn.data[4] << 8 | drawn.data[5]);
    uuid.data3 = static_cast<std::uint16_t>(drawn.data[6] << 8 | drawn.data[7]);
    for (int i = 0; i < 8; ++i) {
        uuid.data4[i] = drawn.data[8 + i];
    }
    return uuid;
}

} // namespace Platform
