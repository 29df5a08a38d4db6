#include "Platform/UuidGenerator.h"

#include <mutex>
#include <random>

namespace Platform {

UuidFields NewRandomUuid()
{
    // One engine seeded once from the system's entropy source; the lock keeps
    // two callers from drawing the same state.
    static std::mutex engineMutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t high;
    std::uint64_t low;
    {
        std::lock_guard<std::mutex> lock(engineMutex);
        high = engine();
        low = engine();
    }
    UuidFields uuid;
    uuid.data1 = static_cast<std::uint32_t>(high >> 32);
    uuid.data2 = static_cast<std::uint16_t>(high >> 16);
    uuid.data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) {
        uuid.data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    uuid.data4[0] = static_cast<std::uint8_t>((uuid.data4[0] & 0x3F) | 0x80);
    return uuid;
}

} // namespace Platform
