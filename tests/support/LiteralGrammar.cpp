/*
 * Expands a phrase kind by reading its section's Phrase, Form and Marks keys and then walking the
 * phrase text. Plain characters are copied, and doubled braces give one brace. Each {name} or
 * {name:form} picks one weighted alternative from the section "@name" and expands that
 * alternative's text in turn. Expand and Choose call each other, sharing the current form string
 * by reference and a set of marks that lives for one TLiteral, so a mark set by an earlier choice
 * can allow or forbid later ones. Each Choose call draws exactly one random number, even when no
 * alternative is allowed.
 */
#include "LiteralGrammar.h"

#include "Uconvert.h"
#include "uClasses.h"

#include <set>
#include <string_view>
#include <vector>

namespace {

// Folds only ASCII A-Z; other bytes, UTF-8 letters included, pass through unchanged, so non-ASCII
// names must match byte for byte.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Splits on runs of bytes 0x00-0x20, and the views point into `text`, so that text must outlive
// them; e.g. "  a\tbc " gives "a" and "bc", and an all-blank text gives none.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) <= 0x20) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 0x20) {
            ++i;
        }
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

// One '*' key of a list section: Weight is in hundredths (100 means 1.00), then the marks it sets,
// needs and forbids, an optional form to switch to, and either one text or one text per form.
struct TAlternative {
    std::uint64_t Weight = 100;
    std::vector<std::string> Sets, Needs, Forbids;
    std::string Switch;
    std::vector<std::string> Texts;
};

class TLiteral {
public:
    TLiteral(TCoolIni& base, TRandomSource& random) : FBase(base), FRandom(random) {}

    // The store's cursor is put back before each read, so every read starts its search from the
    // same place whatever earlier reads did; the kind's Marks seed FMarks before expansion.
    std::string Phrase(std::int32_t kind) {
        const std::string section = std::to_string(kind);
        FBase.ResetCursor();
        const std::string phrase = FBase.ReadString(section, "Phrase", "");
        FBase.ResetCursor();
        std::string form = Lower(FBase.ReadString(section, "Form", ""));
        FBase.ResetCursor();
        const std::string marks = FBase.ReadString(section, "Marks", "");
        for (const std::string_view mark : Words(marks)) {
            FMarks.insert(Lower(mark));
        }
        std::string out;
        Expand(phrase, form, out);
        return out;
    }

private:
    // The first section named "@" + name, as names are matched.
    std::int32_t ListSection(std::string_view name) const {
        // Scans in section order, so the first of several matching "@name" sections wins; both
        // sides fold ASCII case only, and -1 means no match.
        for (std::int32_t i = 0; i < FBase.SectionCount(); ++i) {
            const std::string_view section = FBase.SectionName(i);
            if (!section.empty() && section[0] == '@' && Lower(section.substr(1)) == Lower(name)) {
                return i;
            }
        }
        return -1;
    }

    // `form` belongs to the caller: a '>' switch in a chosen alternative changes it for the rest
    // of this text and up the chain, while {name:form} works on a local copy and leaves the
    // caller's form untouched.
    void Expand(std::string_view text, std::string& form, std::string& out) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "{{" and "}}" each emit one brace and skip the second; a lone "}" falls through and
            // is copied as is.
            if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() &&
                text[i + 1] == text[i]) {
                out += text[i++];
                continue;
            }
            if (text[i] != '{') {
                out += text[i];
                continue;
            }
            // The reference ends at the first '}' after its '{', so references cannot nest; e.g.
            // "{a:gen}" gives the name "a" and the form "gen".
            const std::size_t close = text.find('}', i);
            const std::string_view inside = text.substr(i + 1, close - i - 1);
            i = close;
            const std::size_t colon = inside.find(':');
            if (colon == std::string_view::npos) {
                Choose(inside, form, out);
            } else {
                // Lowercased so it can be compared with the lowercased Forms list.
                std::string inner = Lower(inside.substr(colon + 1));
                Choose(inside.substr(0, colon), inner, out);
            }
        }
    }

    // Makes two passes over the section's key lines: the first takes a "Forms" key (trimmed,
    // case-insensitive) as the list of form names, and the second turns each key starting with '*'
    // into an alternative.
    void Choose(std::string_view name, std::string& form, std::string& out) {
        const std::int32_t section = ListSection(name);
        const TKeyListView keys = FBase.SectionKeys(section);
        std::vector<std::string> forms;
        std::vector<TAlternative> allowed;
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            const std::string_view line = keys.Strings(i);
            const std::string_view key = Trim(line.substr(0, line.find('=')));
            // Once a Forms key has yielded words, any later Forms key is ignored.
            if (forms.empty() && AnsiSameText(key, "Forms")) {
                for (const std::string_view f : Words(ValueAsRead(line))) {
                    forms.push_back(Lower(f));
                }
            }
        }
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            const std::string_view line = keys.Strings(i);
            const std::string_view key = line.substr(0, line.find('='));
            if (key.empty() || key[0] != '*') {
                continue;
            }
            TAlternative alternative;
            // Each blank-separated token after '*' is classed by its first character; e.g. the key
            // "*+a ?b !c >gen 2.5" sets a, needs b, forbids c, switches to gen and has weight 250.
            for (const std::string_view token : Words(key.substr(1))) {
                const std::string rest = Lower(token.substr(1));
                switch (token[0]) {
                case '+':
                    alternative.Sets.push_back(rest);
                    break;
                case '?':
                    alternative.Needs.push_back(rest);
                    break;
                case '!':
                    alternative.Forbids.push_back(rest);
                    break;
                case '>':
                    alternative.Switch = rest;
                    break;
                default: {
                    // Hundredths: the digits with the point taken out, two decimals made up.
                    const std::size_t point = token.find('.');
                    std::string digits(token.substr(0, point));
                    std::string decimals =
                        point == std::string_view::npos ? "" : std::string(token.substr(point + 1));
                    // resize both pads and cuts, so "3" gives 300, "0.75" gives 75 and "1.234"
                    // gives 123.
                    decimals.resize(2, '0');
                    alternative.Weight = std::stoull(digits + decimals);
                }
                }
            }
            const std::string_view value = ValueAsRead(line);
            // Without a Forms list the whole value is one text. With one, the value is split at
            // each '|', and each piece is trimmed only on a side next to a bar, so blanks at the
            // value's very start and end stay.
            if (forms.empty()) {
                alternative.Texts.emplace_back(value);
            } else {
                std::size_t from = 0;
                for (;;) {
                    const std::size_t bar = value.find('|', from);
                    std::string_view text = value.substr(
                        from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
                    while (from > 0 && !text.empty() &&
                           static_cast<unsigned char>(text[0]) <= 0x20) {
                        text.remove_prefix(1);
                    }
                    while (bar != std::string_view::npos && !text.empty() &&
                           static_cast<unsigned char>(text.back()) <= 0x20) {
                        text.remove_suffix(1);
                    }
                    alternative.Texts.emplace_back(text);
                    if (bar == std::string_view::npos) {
                        break;
                    }
                    from = bar + 1;
                }
            }
            // 1. Allowed: every ? mark set, every ! mark unset.
            bool ok = true;
            for (const std::string& mark : alternative.Needs) {
                ok = ok && FMarks.count(mark) != 0;
            }
            for (const std::string& mark : alternative.Forbids) {
                ok = ok && FMarks.count(mark) == 0;
            }
            if (ok) {
                allowed.push_back(alternative);
            }
        }
        // 2. Exactly one draw.
        const auto r = static_cast<std::uint64_t>(FRandom.DrawRandom());
        // With nothing allowed, the reference expands to nothing, but its draw is already spent.
        if (allowed.empty()) {
            return;
        }
        // 3. t = r mod W; the first whose running sum exceeds t.
        std::uint64_t total = 0;
        for (const TAlternative& alternative : allowed) {
            total += alternative.Weight;
        }
        // E.g. weights 100, 250 and 50 give a total of 400; r = 1234 gives t = 34, and of the
        // running sums 100, 350 and 400 the first already exceeds 34, so the first alternative is
        // picked; since t < total, some sum always exceeds t.
        const std::uint64_t t = r % total;
        std::uint64_t sum = 0;
        const TAlternative* picked = nullptr;
        for (const TAlternative& alternative : allowed) {
            sum += alternative.Weight;
            if (sum > t) {
                picked = &alternative;
                break;
            }
        }
        // 4. Marks, text in the current form, the switch, the references.
        for (const std::string& mark : picked->Sets) {
            FMarks.insert(mark);
        }
        std::size_t position = 0;
        // The last entry equal to the current form wins; a form not in the list, or an empty list,
        // leaves position 0.
        for (std::size_t f = 0; f < forms.size(); ++f) {
            if (forms[f] == form) {
                position = f;
            }
        }
        // A single text serves every form; otherwise the form's position picks among the split
        // texts.
        const std::string text =
            picked->Texts.size() == 1 ? picked->Texts[0] : picked->Texts[position];
        // The switch takes effect before the chosen text expands, so that text's own references,
        // and what follows in the caller's text, see the new form.
        if (!picked->Switch.empty()) {
            form = picked->Switch;
        }
        Expand(text, form, out);
    }

    TCoolIni& FBase;
    TRandomSource& FRandom;
    // Once any choice sets a mark, it stays set for every later choice in the same phrase.
    std::set<std::string> FMarks;
};

} // namespace

// A fresh TLiteral per call, so marks never carry over from one phrase to the next.
std::string LiteralGrammarPhrase(TCoolIni& base, std::int32_t kind, TRandomSource& random) {
    return TLiteral(base, random).Phrase(kind);
}
