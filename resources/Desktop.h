#pragma once

// How the program meets the desktop: the id its desktop entry, metainfo, icons and MIME type
// are named after (reverse DNS of the credits' web host), and the sizes its icon is drawn in,
// each drawn at its size rather than scaled from another.
namespace Desktop {

inline constexpr char kAppId[] = "org.example.kv.Kvirlan";
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace Desktop
