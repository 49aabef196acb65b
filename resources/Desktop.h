#pragma once

// How the program meets the desktop: the id its desktop entry, metainfo and icons are named
// after (reverse DNS of the credits' web host), and the sizes its icon is drawn in, each from
// the one drawing rather than scaled from another size.
namespace Desktop {

inline constexpr char kAppId[] = "org.example.kv.Kvirlan";
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace Desktop
