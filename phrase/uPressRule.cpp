/*
 * Builds the section and key names a press asks for, writing every number as std::to_string does.
 */
#include "uPressRule.h"

std::string KindSectionName(std::int32_t kind) {
    return std::to_string(kind);
}

std::string SlotSectionName(std::int32_t kind, std::int32_t slot) {
    return std::to_string(kind) + '.' + std::to_string(slot);
}

std::string KeyOfIndex(std::uint32_t index) {
    // Index 2147483647 gives 2^31, which the cast wraps to -2147483648, so its key reads
    // "-2147483648".
    return std::to_string(static_cast<std::int32_t>(index + 1u));
}
