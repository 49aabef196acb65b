#pragma once

// Who made the program and its dictionary, as the main window credits them. Invented people
// and reserved example domains; UTF-8. The link labels add "http://" and "mailto:" themselves,
// so the host and the addresses are given bare.
//
// Keep them short: the labels sit beside the face at an 11-pixel sans and grow to the right.

namespace Credits {

inline constexpr char author[] = "Фома Кукушкин";
inline constexpr char dictionaryAuthor[] = "Агафья Ватрушкина";
inline constexpr char webHost[] = "kv.example.org";
inline constexpr char authorMail[] = "foma@example.org";
inline constexpr char dictionaryMail[] = "ag@example.org";

} // namespace Credits
