#pragma once

// Who made the program and its dictionary, as the main window credits them. Invented people
// and reserved example domains; UTF-8. The link labels add "http://" and "mailto:" themselves,
// so the host and the addresses are given bare.
//
// Keep them short: the labels sit beside the face at an 11-pixel sans and grow to the right.

namespace Credits {

inline constexpr char kAuthor[] = "Фома Кукушкин";
inline constexpr char kDictionaryAuthor[] = "Агафья Ватрушкина";
inline constexpr char kWebHost[] = "kv.example.org";
inline constexpr char kAuthorMail[] = "foma@example.org";
inline constexpr char kDictionaryMail[] = "ag@example.org";

} // namespace Credits
