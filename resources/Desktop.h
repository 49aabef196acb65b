#pragma once

// How the program meets the desktop: the id its desktop entry, metainfo, icons and MIME type
// are named after (reverse DNS of the credits' web host), and the sizes its icon is drawn in,
// each drawn at its size rather than scaled from another.
namespace Desktop {

inline constexpr char kAppId[] = "org.example.kv.Kvirlan";
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The sizes the windows carry their icon in: those window managers draw a window's icon at
// (title bars, task bars, switchers). The larger ones are launcher art, which launchers take
// from the installed icon theme by the application's id; on X11 every size a window carries
// is converted and sent to the server before the window first shows, and the two largest
// would make up nine tenths of it.
inline constexpr int kLargestWindowIconSize = 64;

} // namespace Desktop
