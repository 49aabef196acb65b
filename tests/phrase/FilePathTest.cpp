/*
 * Checks that ExtractFilePath keeps everything through the last slash, giving an empty string when
 * there is none.
 */
#include "uFilePath.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtractFilePath, KeepsTheTrailingDelimiter) {
    EXPECT_EQ(ExtractFilePath("/opt/kvirlan/kvirlan"), "/opt/kvirlan/");
    EXPECT_EQ(ExtractFilePath("/kvirlan"), "/");
    EXPECT_EQ(ExtractFilePath("kvirlan"), "");
}

} // namespace
