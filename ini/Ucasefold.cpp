/*
 * Compares and folds names under a chosen folding, and decides a text's folding lazily from its
 * encoding.
 */
#include "Ucasefold.h"

#include "Uutf8.h"

bool SameText(std::string_view a, std::string_view b, TCaseFolding folding) {
    if (a.size() != b.size()) {
        return false;
    }
    // Cp1251 folds each byte alone, so one table lookup per byte is enough; the sizes are already
    // known to match.
    if (folding == TCaseFolding::Cp1251) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (kAnsiFoldTable[static_cast<unsigned char>(a[i])] !=
                kAnsiFoldTable[static_cast<unsigned char>(b[i])]) {
                return false;
            }
        }
        return true;
    }
    // Equal bytes may still fold apart (D0 before Р and before а): the forms are compared.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldedByte(a, i, folding) != FoldedByte(b, i, folding)) {
            return false;
        }
    }
    return true;
}

std::string FoldText(std::string_view text, TCaseFolding folding) {
    std::string folded(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        folded[i] = static_cast<char>(FoldedByte(text, i, folding));
    }
    return folded;
}

// The first call checks the whole text for valid UTF-8 and caches the answer in the mutable
// fields. A default-built object starts already decided as Cp1251.
TCaseFolding TTextFolding::Folding() const {
    if (!FDecided) {
        FFolding = IsValidUtf8(FText) ? TCaseFolding::Utf8 : TCaseFolding::Cp1251;
        FDecided = true;
    }
    return FFolding;
}
