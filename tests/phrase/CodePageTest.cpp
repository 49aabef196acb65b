#include "uCodePage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

// glibc's own converter, the reference for the code page's table.
std::string IconvToUtf8(const std::string& cp1251) {
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "<no converter>";
    }
    std::string in = cp1251;
    std::string out(in.size() * 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        return "<iconv error " + std::to_string(errno) + ">";
    }
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(CodePage, EveryWindows1251ByteDecodesAsTheSystemDecodesIt) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        if (byte == 0x98) {
            EXPECT_EQ(Cp1251ToUtf8(one), "\xEF\xBF\xBD") << "unassigned: U+FFFD";
            EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), std::nullopt);
            continue;
        }
        const std::string utf8 = IconvToUtf8(one);
        EXPECT_EQ(Cp1251ToUtf8(one), utf8) << "byte " << byte;
        EXPECT_TRUE(IsValidUtf8(utf8));
        EXPECT_EQ(Utf8ToCp1251(utf8), one) << "byte " << byte;
    }
    EXPECT_EQ(Cp1251ToUtf8("\xCA\xEE\xF2 \xB8\xA8!"), "Кот ёЁ!");
    EXPECT_EQ(Utf8ToCp1251("Кот ёЁ!"), "\xCA\xEE\xF2 \xB8\xA8!");
    EXPECT_EQ(Utf8ToCp1251("日本"), std::nullopt) << "no such letters in the code page";
    EXPECT_EQ(Utf8ToCp1251("\xCA\xEE\xF2"), std::nullopt) << "not UTF-8";
}

TEST(CodePage, Utf8ValidityFollowsTheStandard) {
    struct TCase {
        std::string Bytes;
        bool Valid;
    };
    const TCase cases[] = {
        {"", true},
        {"plain ASCII, longer than a word of eight", true},
        {"Кот учёный", true},
        {"\xE2\x80\xA6", true},         // …
        {"\xF0\x9F\x98\x80", true},     // U+1F600
        {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
        {"\xEF\xBB\xBF[Config]", true}, // a byte-order mark is a character
        {"\xCA\xEE\xF2", false},        // Windows-1251
        {"\x80", false},                // a continuation alone
        {"\xD0", false},                // cut short at the end
        {"\xD0 ", false},               // cut short before a blank
        {"\xC0\x80", false},            // overlong NUL
        {"\xC1\xBF", false},            // overlong
        {"\xE0\x9F\xBF", false},        // overlong three-byte form
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF0\x8F\xBF\xBF", false},    // overlong four-byte form
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\xF5\x80\x80\x80", false},    // no such lead
        {"\xFF", false},                //
        {"ASCII before it: \xE0\xE1", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
    }
    EXPECT_FALSE(HasHighBytes("plain"));
    EXPECT_TRUE(HasHighBytes("\xA0"));
}
