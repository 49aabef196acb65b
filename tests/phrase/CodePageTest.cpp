/*
 * Checks the code page helpers against independent references. glibc's iconv decodes each
 * Windows-1251 byte. A slow decoder judges UTF-8 validity on random texts. Fixed tables cover
 * validity, TextBytesOf classification and the escaping done by ReadablePath.
 */
#include "uCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <random>
#include <string>

namespace {

// glibc's own converter, the reference for the code page's table.
std::string IconvToUtf8(const std::string& cp1251) {
    // iconv_open returns (iconv_t)-1 when the pair is unsupported. A marker string then makes the
    // comparison fail with a readable message instead of using a bad handle.
    const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "<no converter>";
    }
    std::string in = cp1251;
    // One character per input byte, at most four UTF-8 bytes each, so this buffer cannot run out.
    std::string out(in.size() * 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    // iconv advances both pointers and lowers both counts. What is left in outLeft is the unused
    // tail, trimmed below.
    const std::size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // On failure iconv returns (size_t)-1 and errno gives the reason, which goes into the text.
    if (result == static_cast<std::size_t>(-1)) {
        return "<iconv error " + std::to_string(errno) + ">";
    }
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-8 validity the slow way: each form decoded to its code point and judged.
bool PlainUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4, and anything else is a lone continuation or an impossible lead. For
        // example 0xD0 >> 5 is 6, so its length is 2.
        const std::size_t length = lead < 0x80       ? 1
                                   : lead >> 5 == 6  ? 2
                                   : lead >> 4 == 14 ? 3
                                   : lead >> 3 == 30 ? 4
                                                     : 0;
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        // The mask keeps only the lead's payload bits: 0x1F for length 2, 0x0F for length 3 and
        // 0x07 for length 4.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // These are the smallest code points each length may carry, so anything below is overlong.
        // C0 80 decodes to 0, which is below 0x80.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // F5 80 80 80 has a length-4 lead but decodes to 0x140000, which is above 0x10FFFF, so it
        // is rejected here.
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

TEST(CodePage, Utf8ValidityAgreesWithThePlainDecodingOnRandomTexts) {
    // Russian text with now and then a stray byte, a longer form or one cut short,
    // at every place in the sixteen-byte steps of the check.
    const std::string pieces[] = {"a",
                                  " ",
                                  "Кот",
                                  "ё",
                                  "\xE2\x80\xA6",
                                  "\xF0\x9F\x98\x80",
                                  "\xD0",
                                  "\x80",
                                  "\xC0",
                                  "\xED\xA0\x80",
                                  "\xE0\x80",
                                  "\xFF",
                                  "\xF4\x90\x80\x80",
                                  "\xCA\xEE\xF2"};
    // A fixed seed keeps the 20000 texts the same on every run.
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i) {
            // One piece in twenty comes from indices 4 to 13 (odd or broken bytes); the rest come
            // from the four plain pieces.
            const bool rare = std::uniform_int_distribution<int>(0, 19)(random) == 0;
            text += pieces[std::uniform_int_distribution<std::size_t>(rare ? 4 : 0,
                                                                      rare ? 13 : 3)(random)];
        }
        const bool plain = PlainUtf8(text);
        ASSERT_EQ(IsValidUtf8(text), plain) << text;
        // Only valid texts are classified: any byte of 0x80 or above means Utf8, otherwise Ascii.
        if (plain) {
            const bool high = std::any_of(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x80;
            });
            ASSERT_EQ(TextBytesOf(text), high ? TTextBytes::Utf8 : TTextBytes::Ascii) << text;
        }
    }
}

TEST(CodePage, EveryWindows1251ByteDecodesAsTheSystemDecodesIt) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // 0x98 has no character in this code page. It decodes to U+FFFD, and U+FFFD does not
        // encode back.
        if (byte == 0x98) {
            EXPECT_EQ(Cp1251ToUtf8(one), "\xEF\xBF\xBD") << "unassigned: U+FFFD";
            EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), std::nullopt);
            continue;
        }
        const std::string utf8 = IconvToUtf8(one);
        EXPECT_EQ(Cp1251ToUtf8(one), utf8) << "byte " << byte;
        EXPECT_TRUE(IsValidUtf8(utf8));
        // Every other byte must survive the round trip through UTF-8 unchanged.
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
    // "\xD0 " checks that a lead followed by a non-continuation byte is refused even when bytes
    // remain after it.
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
    EXPECT_EQ(TextBytesOf("plain"), TTextBytes::Ascii);
    EXPECT_EQ(TextBytesOf("plain and Кот"), TTextBytes::Utf8);
    // Bytes of 0x80 and above that are not valid UTF-8 are classed as Other.
    EXPECT_EQ(TextBytesOf("plain and \xCA\xEE\xF2"), TTextBytes::Other);
}

TEST(CodePage, ReadablePathKeepsCharactersAndEscapesEveryOtherByte) {
    struct TCase {
        std::string Bytes;
        std::string Shown;
    };
    const TCase cases[] = {
        {"/home/u/base.kvl", "/home/u/base.kvl"},
        {"/home/u/Кот учёный/base.kvl", "/home/u/Кот учёный/base.kvl"},
        {"/home/\xE2\x80\xA6/\xF0\x9F\x98\x80", "/home/…/😀"},
        {"/home/\xCA\xEE\xF2/base.kvl", "/home/\\xCA\\xEE\\xF2/base.kvl"}, // Windows-1251
        {"\xD0", "\\xD0"},                                                 // cut short
        {"\xD0\xD0\x9A", "\\xD0К"},            // a lead before a whole letter
        {"\xC0\x80", "\\xC0\\x80"},            // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},   // a surrogate
        {"a\tb\nc\x7F", "a\\x09b\\x0Ac\\x7F"}, // control characters
        {"a\\xb", "a\\xb"},                    // a backslash stays as typed
        {"", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReadablePath(c.Bytes), c.Shown) << c.Shown;
        // Whatever the input, the shown form must itself be valid UTF-8.
        EXPECT_TRUE(IsValidUtf8(ReadablePath(c.Bytes))) << c.Shown;
    }
}
