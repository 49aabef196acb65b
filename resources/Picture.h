#pragma once

#include <cstdint>

// The window's background picture, as the generator draws it and the window cuts it.
namespace Picture {

inline constexpr int kWidth = 270;
inline constexpr int kHeight = 350;

// The colour of the pixels the window cuts away, 0xRRGGBB: cyan, which nothing else in
// the picture may carry.
inline constexpr std::uint32_t kKeyRgb = 0x00FFFF;

} // namespace Picture
