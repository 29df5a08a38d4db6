/*
 * Formats the platform's random UUID fields as lower-case hex: eight digits, two groups of four,
 * then eight bytes at two digits each.
 */
#include "Util/Uuid.h"

#include "Platform/UuidGenerator.h"

wxString NewUuidString()
{
    Platform::UuidFields uuid = Platform::NewRandomUuid();
    return wxString::Format("%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                            static_cast<unsigned long>(uuid.data1), uuid.data2, uuid.data3,
                            uuid.data4[0], uuid.data4[1], uuid.data4[2], uuid.data4[3],
                            uuid.data4[4], uuid.data4[5], uuid.data4[6], uuid.data4[7]);
}
