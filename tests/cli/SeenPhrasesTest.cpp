/*
 * Checks that TSeenPhrases reports each distinct phrase as new exactly once while thousands of
 * inserts make it grow, under the real string hash and two hashes that collide on purpose. The set
 * is given only origins and asks a callback for each phrase's text, so the test also checks that
 * it asks only for origins already inserted, and that it does ask.
 */
#include "uSeenPhrases.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint64_t StringHash(std::string_view phrase) {
    return std::hash<std::string_view>{}(phrase);
}

// Every phrase in one place with one tag: each comparison is made byte for byte.
std::uint64_t SameHash(std::string_view /*phrase*/) {
    return 42;
}

// Places spread, tags all alike.
std::uint64_t SameTag(std::string_view phrase) {
    // Keeps the upper bits of the real hash and forces the low 16 bits to 7, so 0x12345678 becomes
    // 0x12340007.
    return (StringHash(phrase) & ~std::uint64_t{0xFFFF}) | 7;
}

} // namespace

TEST(SeenPhrases, KeepsEveryDifferentPhraseOnceThroughManyGrowths) {
    struct TCase {
        const char* Name;
        TSeenPhrases::THash Hash;
        int Inserts;
        int Different;
    };
    const TCase cases[] = {
        {"the real hash", nullptr, 30000, 9000},
        {"one hash for all", &SameHash, 1500, 500},
        {"one tag for all", &SameTag, 30000, 9000},
    };
    for (const TCase& c : cases) {
        // Origin i is phrases[i]; the same text comes back every Different inserts.
        std::vector<std::string> phrases;
        std::uint64_t asked = 0;
        bool askedAhead = false;
        TSeenPhrases seen(
            [&](std::uint64_t origin) {
                ++asked;
                askedAhead = askedAhead || origin >= phrases.size();
                return std::string_view(phrases.at(origin));
            },
            c.Hash);
        std::set<std::string> expected;
        for (int i = 0; i < c.Inserts; ++i) {
            const std::string phrase = "phrase " + std::to_string(i % c.Different);
            phrases.push_back(phrase);
            // The origin is the index of the phrase just pushed. Insert must report a phrase as
            // new exactly when std::set::insert does.
            const bool added = seen.Insert(phrases.back(), phrases.size() - 1);
            ASSERT_EQ(added, expected.insert(phrase).second) << c.Name << ": " << phrase;
        }
        EXPECT_EQ(seen.Size(), static_cast<std::size_t>(c.Different)) << c.Name;
        EXPECT_FALSE(askedAhead) << c.Name << ": an origin never inserted was made";
        EXPECT_GT(asked, 0u) << c.Name << ": phrases are made again to grow and compare";
    }
}
