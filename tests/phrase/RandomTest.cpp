/*
 * Checks TRandomSource against fixed tables of seeds and draws. Each table row seeds a fresh
 * source, then compares its State() with the expected value and its next draws with the listed
 * ones. Further tests pin down four rules: seed 0 matches a default-built source, reseeding
 * restarts the sequence, Skip(n) lands where n draws would, and ClockSeed reads the system clock
 * in seconds. The last test checks that the user document prints the same rows and constants, so
 * the table and the document must change together.
 */
#include "uRandom.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// One contract row: the seed, the 64-bit state that SeedRandom leaves, and the first draws in
// order.
struct TDrawVector {
    std::uint32_t Seed;
    std::uint64_t StateAfterSeed;
    std::vector<std::int32_t> Draws;
};

// Worked out by hand from the published arithmetic; docs/random-source.md shows the same rows.
const std::vector<TDrawVector> kVectors = {
    {0u, 1u, {346, 13854878, 1621890440, 816282396, 1778554774}},
    {1u, 22695478u, {1410184549, 672584604, 1915668986, 576821944, 167078712}},
    {4294967295u, 4272271820u, {737319811, 1903449241, 1408188579, 100768176, 741577241}},
};

// Calls DrawRandom count times on the same source, so its state moves on by count draws; the
// skipping test uses this as the reference that Skip must reach.
std::vector<std::int32_t> Draw(TRandomSource& random, std::size_t count) {
    std::vector<std::int32_t> draws;
    for (std::size_t i = 0; i < count; ++i) {
        draws.push_back(random.DrawRandom());
    }
    return draws;
}

// Builds the Markdown row the document must hold, with single spaces around each cell: seed 1
// gives "| 1 | 1410184549 | 672584604 | 1915668986 | 576821944 | 167078712 |", matched as an exact
// substring, so other spacing in the document fails the test.
std::string DocRow(const TDrawVector& vector) {
    std::string row = "| " + std::to_string(vector.Seed) + " |";
    for (const std::int32_t draw : vector.Draws) {
        row += " " + std::to_string(draw) + " |";
    }
    return row;
}

} // namespace

// Each row gets a new source, so no state carries over from the row before.
TEST(RandomSource, SeededSequencesMatchTheContract) {
    for (const TDrawVector& vector : kVectors) {
        TRandomSource random;
        random.SeedRandom(vector.Seed);
        EXPECT_EQ(random.State(), vector.StateAfterSeed) << vector.Seed;
        EXPECT_EQ(Draw(random, vector.Draws.size()), vector.Draws) << vector.Seed;
    }
}

// The default state and SeedRandom(0) must both give state 1, and 50 draws from each must agree
// step for step and end in equal states.
TEST(RandomSource, SeedZeroEqualsTheUnseededState) {
    TRandomSource unseeded;
    EXPECT_EQ(unseeded.State(), 1u);
    TRandomSource seededZero;
    seededZero.SeedRandom(0);
    EXPECT_EQ(seededZero.State(), 1u);
    EXPECT_EQ(Draw(unseeded, 50), Draw(seededZero, 50));
    EXPECT_EQ(unseeded.State(), seededZero.State());
}

TEST(RandomSource, TopStateBitNeverReachesTheResult) {
    // From this seed the fifth draw leaves bit 63 of the state set.
    TRandomSource random;
    random.SeedRandom(2147483648u);
    EXPECT_EQ(Draw(random, 5),
              (std::vector<std::int32_t>{10356, 214275098, 588186959, 338795060, 454327977}));
    EXPECT_EQ(random.State(), 11174695840900092178u);
}

TEST(RandomSource, ReseedingRestartsTheSequence) {
    TRandomSource random;
    random.SeedRandom(1);
    const std::vector<std::int32_t> first = Draw(random, 3);
    random.SeedRandom(1);
    EXPECT_EQ(Draw(random, 3), first);
}

TEST(RandomSource, SkippingIsDrawingWithoutTheResults) {
    // The copy is taken after seeding, so both sources start from the same state; the count 0
    // requires Skip to leave that state unchanged.
    for (const std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull}) {
        TRandomSource drawn;
        drawn.SeedRandom(20061990u);
        TRandomSource skipped = drawn;
        Draw(drawn, draws);
        skipped.Skip(draws);
        EXPECT_EQ(skipped.State(), drawn.State()) << draws;
    }
    // 2^64 draws bring the state round to where it was.
    TRandomSource random;
    random.SeedRandom(7);
    const std::uint64_t seeded = random.State();
    // Two skips of 2^63 add up to 2^64: after the first the state must differ from the seeded one,
    // and after the second it must be back at it.
    random.Skip(std::uint64_t{1} << 63);
    EXPECT_NE(random.State(), seeded);
    random.Skip(std::uint64_t{1} << 63);
    EXPECT_EQ(random.State(), seeded);
}

// The seed must fall between two clock readings taken around the call; both readings are cut to 32
// bits the same way as the seed.
TEST(RandomSource, ClockSeedIsTheUnixTimeInSeconds) {
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::uint32_t seed = ClockSeed();
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    EXPECT_GE(seed, static_cast<std::uint32_t>(before));
    EXPECT_LE(seed, static_cast<std::uint32_t>(after));
}

TEST(RandomSource, UserDocumentShowsTheContractVectors) {
    // The path climbs from the test data directory to docs; an empty read stops the test before
    // any row is looked for.
    const std::string doc = ReadBytes(KVIRLAN_TEST_DATA "/../docs/random-source.md");
    ASSERT_FALSE(doc.empty());
    for (const TDrawVector& vector : kVectors) {
        EXPECT_NE(doc.find(DocRow(vector)), std::string::npos) << DocRow(vector);
    }
    for (const char* constant : {"22695477", "0x0000015A00004E35", "0x7FFFFFFF"}) {
        EXPECT_NE(doc.find(constant), std::string::npos) << constant;
    }
}
