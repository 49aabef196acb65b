/*
 * Reads a phrase kind slot by slot, and the catalogue of kind names, through plain TCoolIni reads;
 * each file overload opens a store with the default options and hands it to the store overload.
 */
#include "LiteralPhrase.h"

#include "Utcoolini.h"
#include "uPhrases.h"

#include <algorithm>

std::string LiteralPhrase(const std::string& baseFile, std::int32_t kind, TRandomSource& random,
                          std::int32_t maxSlots, std::int32_t* slotCount) {
    TCoolIni ini = OpenStore(baseFile);
    return LiteralPhrase(ini, kind, random, maxSlots, slotCount);
}

std::string LiteralPhrase(TCoolIni& ini, std::int32_t kind, TRandomSource& random,
                          std::int32_t maxSlots, std::int32_t* slotCount) {
    // Only the first read follows the reset; later reads go on from wherever that one left the
    // cursor.
    ini.ResetCursor();
    const std::int32_t slots = ini.ReadInteger(std::to_string(kind), "Count", 0);
    if (slotCount != nullptr) {
        *slotCount = slots;
    }
    std::string phrase;
    // std::min bounds the loop, so a slot count of 0 or below gives an empty phrase.
    for (std::int32_t slot = 1; slot <= std::min(slots, maxSlots); ++slot) {
        const std::string section = std::to_string(kind) + "." + std::to_string(slot);
        const std::int32_t count = ini.ReadInteger(section, "Count", 0);
        // Draws only for a nonzero count; a count of 0 draws nothing and reads key "1".
        const std::int32_t index = count != 0 ? random.DrawRandom() % count : 0;
        // index + 1 as a 32-bit sum, which wraps for the count -2147483648.
        const auto key = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
        phrase += ini.ReadString(section, std::to_string(key), "");
    }
    return phrase;
}

std::vector<std::string> LiteralNames(const std::string& baseFile, std::int32_t maxKinds,
                                      std::int32_t* kindCount) {
    TCoolIni ini = OpenStore(baseFile);
    return LiteralNames(ini, maxKinds, kindCount);
}

std::vector<std::string> LiteralNames(TCoolIni& ini, std::int32_t maxKinds,
                                      std::int32_t* kindCount) {
    ini.ResetCursor();
    const std::int32_t kinds = ini.ReadInteger("Config", "Count", 0);
    if (kindCount != nullptr) {
        *kindCount = kinds;
    }
    std::vector<std::string> names;
    for (std::int32_t kind = 1; kind <= std::min(kinds, maxKinds); ++kind) {
        // Reads key "name" of each numbered kind section; a missing key gives kNoName.
        names.push_back(ini.ReadString(std::to_string(kind), "name", kNoName));
    }
    return names;
}
