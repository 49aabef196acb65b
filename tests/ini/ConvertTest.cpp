/*
 * Checks the string helpers of Uconvert.h against tables of inputs. StrToIntOrDefault runs once
 * per case of two parameterised suites, one decimal and one hexadecimal, and must give the case's
 * value or else the default it was passed. Trim is checked on its own.
 */
#include "Uconvert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TIntCase {
    std::string Text;
    std::optional<std::int32_t> Value; // nullopt: the text is no integer
};

// Makes gtest show a failing parameter as its text in quotes.
void PrintTo(const TIntCase& c, std::ostream* out) {
    *out << '"' << c.Text << '"';
}

class StrToIntOrDefaultTest : public testing::TestWithParam<TIntCase> {};

TEST_P(StrToIntOrDefaultTest, ConvertsOrFallsBack) {
    const TIntCase& c = GetParam();
    // Two different defaults tell a fallback from a value that equals the default.
    EXPECT_EQ(StrToIntOrDefault(c.Text, 99), c.Value.value_or(99));
    EXPECT_EQ(StrToIntOrDefault(c.Text, -99), c.Value.value_or(-99));
}

// A sign, leading zeros and leading blanks are taken. A tab before the digits, a blank after them,
// a second sign, or a value above 2147483647 or below -2147483648 gives the default.
INSTANTIATE_TEST_SUITE_P(
    IniDecimal, StrToIntOrDefaultTest,
    testing::Values(TIntCase{"12", 12}, TIntCase{"-7", -7}, TIntCase{"+7", 7}, TIntCase{"007", 7},
                    TIntCase{"08", 8}, TIntCase{"0", 0}, TIntCase{"-0", 0}, TIntCase{"   42", 42},
                    TIntCase{"000000000000000000012", 12}, TIntCase{"2147483647", 2147483647},
                    TIntCase{"-2147483648", -2147483647 - 1}, TIntCase{"2147483648", {}},
                    TIntCase{"-2147483649", {}}, TIntCase{"99999999999999999999", {}},
                    TIntCase{"1F", {}}, TIntCase{"12abc", {}}, TIntCase{"1.5", {}},
                    TIntCase{"1e3", {}}, TIntCase{"12 ", {}}, TIntCase{"\t12", {}},
                    TIntCase{"- 1", {}}, TIntCase{"--1", {}}, TIntCase{"-", {}}, TIntCase{"+", {}},
                    TIntCase{"", {}}, TIntCase{"   ", {}}));

// The prefixes are $, x, X, 0x and 0X. Up to 32 bits are read as two's complement, so $FFFFFFFF is
// -1 and $80000000 is the lowest int. Leading zeros may pad past eight digits, but a ninth
// significant digit or a sign before the prefix gives the default.
INSTANTIATE_TEST_SUITE_P(
    IniHexadecimal, StrToIntOrDefaultTest,
    testing::Values(TIntCase{"$1F", 31}, TIntCase{"x1F", 31}, TIntCase{"X1f", 31},
                    TIntCase{"0x1F", 31}, TIntCase{"0X1F", 31}, TIntCase{"  $10", 16},
                    TIntCase{"$FFFFFFFF", -1}, TIntCase{"$7FFFFFFF", 2147483647},
                    TIntCase{"$80000000", -2147483647 - 1}, TIntCase{"$00000000001F", 31},
                    TIntCase{"$100000000", {}}, TIntCase{"-$1", {}}, TIntCase{"+$1", {}},
                    TIntCase{"-0x1", {}}, TIntCase{"$", {}}, TIntCase{"0x", {}}, TIntCase{"x", {}},
                    TIntCase{"$G", {}}, TIntCase{"$-1", {}}, TIntCase{"$ 1", {}},
                    TIntCase{"$1F ", {}}, TIntCase{"00x1F", {}}, TIntCase{"0x0x1", {}},
                    TIntCase{"#1F", {}}, TIntCase{"h1F", {}}));

TEST(Trim, RemovesControlBytesAndBlanksOnlyAtTheEnds) {
    using namespace std::string_literals;
    // The s literal keeps the leading NUL in the string. Every byte shown here from 0x00 to 0x20
    // goes at both ends, while the blank inside stays.
    EXPECT_EQ(Trim("\x00\x01\t ab c \r\n\x1F "s), "ab c");
    EXPECT_EQ(Trim(" \x7F "), "\x7F");
    // Bytes from 0x80 up, the no-break space 0xA0 among them, stay.
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
    EXPECT_EQ(Trim("\x21"), "\x21");
    EXPECT_EQ(Trim(" \t\r\n"), "");
    EXPECT_EQ(Trim(""), "");
}

} // namespace
