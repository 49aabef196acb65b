/*
 * Reads one list section into a TParsedList without looking at any other section. ParseList makes
 * two passes over the key lines: the first gathers Forms=, since each value is split by the number
 * of forms; the second turns each "*" key into an alternative from its mark, switch and weight
 * tokens, then gives each of its texts to TTemplateSet::Add, which packs literals into one byte
 * string and keeps references as views. Each problem becomes a finding with its line, and the
 * findings are sorted by line at the end, merging the two passes.
 */
#include "uListSyntax.h"

#include "Uconvert.h"
#include "uClasses.h"
#include "uGrammarLimits.h"

#include <algorithm>

namespace {

// Any other byte, non-ASCII ones included, makes IsGrammarName false.
bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Folding never changes a length, so differing sizes settle the answer without the two copies.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldedName(a) == FoldedName(b);
}

// The weight a token writes, in hundredths: digits, then at most two decimals after a
// point, from 0.01 to 10000. False for any other token that starts with a digit.
bool ParseWeight(std::string_view token, std::uint32_t& hundredths) {
    const std::size_t point = token.find('.');
    const std::string_view whole = token.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view{} : token.substr(point + 1);
    // A trailing point such as "3." or a third decimal is refused; six whole digits reach 999999,
    // which the range test then refuses above 10000.
    if (whole.empty() || whole.size() > 6 ||
        (point != std::string_view::npos && decimals.empty()) || decimals.size() > 2) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    value *= 100;
    // scale goes 10 then 1, so the first decimal counts ten hundredths and the second one: "2.5"
    // gives 200 + 50 = 250, "2.05" gives 200 + 0 + 5 = 205.
    std::uint64_t scale = 10;
    for (const char c : decimals) {
        if (c < '0' || c > '9') {
            return false;
        }
        value += scale * static_cast<std::uint64_t>(c - '0');
        scale /= 10;
    }
    // Zero, as "0" or "0.00", is refused, as is anything above 10000; the largest, 1000000, fits
    // in 32 bits.
    if (value < 1 || value > 1000000) {
        return false;
    }
    hundredths = static_cast<std::uint32_t>(value);
    return true;
}

// The texts of a value in a list with forms: split at "|", the blanks next to each "|"
// dropped. A value without "|" is one text.
std::vector<std::string_view> SplitForms(std::string_view value) {
    std::vector<std::string_view> texts;
    std::size_t from = 0;
    // For "big | large|huge" the texts are "big", "large" and "huge"; the first text keeps its
    // leading blanks and the last its trailing ones, since only blanks next to a bar go, and an
    // empty value gives one empty text.
    for (;;) {
        const std::size_t bar = value.find('|', from);
        std::string_view text =
            value.substr(from, bar == std::string_view::npos ? value.size() - from : bar - from);
        if (from > 0) {
            while (!text.empty() && IsTrimmedByte(text.front())) {
                text.remove_prefix(1);
            }
        }
        if (bar != std::string_view::npos) {
            while (!text.empty() && IsTrimmedByte(text.back())) {
                text.remove_suffix(1);
            }
        }
        texts.push_back(text);
        if (bar == std::string_view::npos) {
            return texts;
        }
        from = bar + 1;
    }
}

} // namespace

bool IsGrammarName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), IsNameByte);
}

// Only ASCII capitals change, so other bytes compare as they stand and the length stays the same.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return folded;
}

// The name is everything after the first byte, so "@" alone gives an empty name, which
// IsGrammarName refuses.
std::string_view ListNameOf(std::string_view sectionName) {
    return !sectionName.empty() && sectionName.front() == '@' ? sectionName.substr(1)
                                                              : std::string_view{};
}

std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    // Runs of blanks make no empty part, so an empty or all-blank text gives an empty vector.
    while (i < text.size()) {
        while (i < text.size() && IsTrimmedByte(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !IsTrimmedByte(text[i])) {
            ++i;
        }
        if (i > start) {
            parts.push_back(text.substr(start, i - start));
        }
    }
    return parts;
}

// Every template gets Refs + 1 literals: one opens at the current end of Bytes, each reference
// closes it and opens the next, and finish closes the last.
bool TTemplateSet::Add(std::string_view text, std::uint32_t& index, TGrammarFinding* error) {
    TTemplate made;
    made.Lit = static_cast<std::uint32_t>(Lits.size());
    made.Ref = static_cast<std::uint32_t>(Refs.size());
    made.Source = text;
    index = static_cast<std::uint32_t>(Templates.size());
    TPiece literal{static_cast<std::uint32_t>(Bytes.size()), 0};
    const auto finish = [&] {
        literal.Length = static_cast<std::uint32_t>(Bytes.size()) - literal.Offset;
        Lits.push_back(literal);
        Templates.push_back(made);
    };
    // A failure still runs finish, so the template made so far is recorded and index and the later
    // templates' positions stay in step.
    const auto fail = [&](std::string_view piece, const char* why) {
        finish();
        if (error != nullptr) {
            error->Code = TFindingCode::BadReference;
            error->Name = std::string(piece);
            error->Detail = why;
        }
        return false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // "}}" stands for one "}"; any other "}" outside a reference is refused as lone.
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                Bytes += '}';
                i += 2;
                continue;
            }
            return fail(text.substr(i, 1), "lone");
        }
        if (c != '{') {
            // A run of plain bytes at once.
            const std::size_t next = std::min(text.find('{', i), text.find('}', i));
            const std::size_t end = next == std::string_view::npos ? text.size() : next;
            Bytes.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            Bytes += '{';
            i += 2;
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        const std::size_t nextOpen = text.find('{', i + 1);
        // A "{" before the closing "}" leaves this brace unclosed: "{a{b}" fails with the piece
        // "{a".
        if (close == std::string_view::npos || nextOpen < close) {
            return fail(text.substr(i, std::min(close, nextOpen) - i), "unclosed");
        }
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        const std::string_view whole = text.substr(i, close - i + 1);
        if (inside.empty()) {
            return fail(whole, "empty");
        }
        // Only the first colon splits: "{adj:pl:x}" has the form "pl:x", which IsGrammarName
        // refuses as a form.
        const std::size_t colon = inside.find(':');
        const std::string_view list = inside.substr(0, colon);
        const std::string_view form =
            colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
        if (!IsGrammarName(list)) {
            return fail(whole, "name");
        }
        if (colon != std::string_view::npos && !IsGrammarName(form)) {
            return fail(whole, "form");
        }
        // Closes the literal before the reference and opens the next at the same offset: "a{x}b"
        // gives literals "a" and "b" around one reference.
        literal.Length = static_cast<std::uint32_t>(Bytes.size()) - literal.Offset;
        Lits.push_back(literal);
        literal = {static_cast<std::uint32_t>(Bytes.size()), 0};
        Refs.push_back({list, form});
        ++made.Refs;
        i = close + 1;
    }
    finish();
    return true;
}

TParsedList ParseList(const TCoolIni& base, std::int32_t section) {
    TParsedList list;
    list.Section = section;
    list.Name = ListNameOf(base.SectionName(section));
    const TKeyListView keys = base.SectionKeys(section);
    // A key of -1 reports on the section's own line; only a refusing code marks the list Broken,
    // other findings are kept without it.
    const auto report = [&](std::int32_t key, TFindingCode code, std::string name,
                            std::string detail = {}, std::int64_t number = 0) {
        TGrammarFinding finding;
        finding.Line = key < 0 ? base.SectionLineNumber(section) : base.KeyLineNumber(section, key);
        finding.Code = code;
        finding.Name = std::move(name);
        finding.Detail = std::move(detail);
        finding.Number = number;
        list.Broken = list.Broken || FindingRefuses(code);
        list.Findings.push_back(std::move(finding));
    };
    const auto keyOf = [&](std::int32_t i) {
        // The key is the line up to its first "=", untrimmed; a line with no "=" is all key.
        const std::string_view line = keys.Strings(i);
        return line.substr(0, line.find('='));
    };
    // The forms first: the alternatives are split by them, wherever Forms= stands.
    for (std::int32_t i = 0; i < keys.Count(); ++i) {
        if (!AnsiSameText(Trim(keyOf(i)), "Forms")) {
            continue;
        }
        // Only the first Forms= is read; each later one is a DuplicateKey.
        if (list.FormsKey >= 0) {
            report(i, TFindingCode::DuplicateKey, "Forms");
            continue;
        }
        list.FormsKey = i;
        // Forms are compared folded, so "Sg" after "sg" is a duplicate; past kMaxForms one finding
        // is made and the rest of the line is dropped.
        for (const std::string_view form : SplitAtBlanks(ValueAsRead(keys.Strings(i)))) {
            if (!IsGrammarName(form)) {
                report(i, TFindingCode::BadName, std::string(form), "form");
            } else if (std::any_of(list.Forms.begin(), list.Forms.end(),
                                   [&](std::string_view seen) { return SameName(seen, form); })) {
                report(i, TFindingCode::DuplicateForm, std::string(form));
            } else if (list.Forms.size() == static_cast<std::size_t>(kMaxForms)) {
                report(i, TFindingCode::TooManyForms, std::string(form), {}, kMaxForms);
                break;
            } else {
                list.Forms.push_back(form);
            }
        }
    }
    for (std::int32_t i = 0; i < keys.Count(); ++i) {
        const std::string_view key = keyOf(i);
        if (key.empty() || key.front() != '*') {
            // Every Forms= line, the first or a repeat, was handled in the first pass and gets no
            // UnusedKey here.
            if (i != list.FormsKey && !AnsiSameText(Trim(key), "Forms")) {
                report(i, TFindingCode::UnusedKey, std::string(key),
                       std::string(base.SectionName(section)));
            }
            continue;
        }
        // Checked before the alternative is made, so exactly kMaxAlternatives are kept and one
        // finding marks the overflow.
        if (list.Alternatives.size() == static_cast<std::size_t>(kMaxAlternatives)) {
            report(i, TFindingCode::TooManyAlternatives, std::string(list.Name), {},
                   kMaxAlternatives);
            break;
        }
        TParsedAlternative alternative;
        alternative.Key = i;
        // Marks go to the list's shared vector, so this alternative's run starts at its current
        // end.
        alternative.Mark = static_cast<std::uint32_t>(list.Marks.size());
        bool weighted = false;
        // The "*" is dropped first; SplitAtBlanks gives no empty token, so token.front() always
        // has a byte.
        for (const std::string_view token : SplitAtBlanks(key.substr(1))) {
            const char sign = token.front();
            if (sign == '+' || sign == '?' || sign == '!') {
                // A bad mark name is reported and not kept, so MarkCount counts only the marks
                // kept.
                if (!IsGrammarName(token.substr(1))) {
                    report(i, TFindingCode::BadName, std::string(token.substr(1)), "mark");
                    continue;
                }
                list.Marks.push_back({sign, token.substr(1)});
                ++alternative.MarkCount;
            } else if (sign == '>') {
                if (!IsGrammarName(token.substr(1))) {
                    report(i, TFindingCode::BadName, std::string(token.substr(1)), "form");
                } else if (!alternative.Switch.empty()) {
                    report(i, TFindingCode::BadToken, std::string(token), "switch");
                } else {
                    alternative.Switch = token.substr(1);
                }
            } else if (sign >= '0' && sign <= '9') {
                // Any second weight is a BadToken; a bad first weight leaves Weight at 100 and
                // still counts as given.
                if (weighted) {
                    report(i, TFindingCode::BadToken, std::string(token), "weight");
                } else if (!ParseWeight(token, alternative.Weight)) {
                    report(i, TFindingCode::BadWeight, std::string(token));
                }
                weighted = true;
            } else {
                report(i, TFindingCode::BadToken, std::string(token));
            }
        }
        // Once the limit is crossed the sum stays at one past it, which is all the check after the
        // loop needs.
        list.WeightSum = std::min(list.WeightSum + alternative.Weight, kMaxWeightSum + 1);
        const std::string_view value = ValueAsRead(keys.Strings(i));
        const std::vector<std::string_view> texts =
            list.Forms.empty() ? std::vector<std::string_view>{value} : SplitForms(value);
        // One text serves every form, or there must be one per form: forms "sg pl" with the value
        // "a|b|c" give FormCount with Detail "3" and Number 2, and all three texts are still
        // added.
        if (texts.size() != 1 && texts.size() != list.Forms.size()) {
            report(i, TFindingCode::FormCount, std::string(list.Name), std::to_string(texts.size()),
                   static_cast<std::int64_t>(list.Forms.size()));
        }
        // Add records a template even when it fails, so this alternative's texts always fill
        // Templates[Text ... Text + Texts - 1].
        alternative.Text = static_cast<std::uint32_t>(list.Templates.Templates.size());
        for (const std::string_view text : texts) {
            std::uint32_t index = 0;
            TGrammarFinding error;
            if (!list.Templates.Add(text, index, &error)) {
                report(i, error.Code, std::move(error.Name), std::move(error.Detail));
            }
        }
        alternative.Texts = static_cast<std::uint32_t>(texts.size());
        list.Alternatives.push_back(alternative);
    }
    // Reported on the section's line once every alternative has added its weight.
    if (list.WeightSum > kMaxWeightSum) {
        report(-1, TFindingCode::WeightsTooLarge, std::string(list.Name), {}, kMaxWeightSum);
    }
    // Stable, so findings on one line keep the order they were found in while the forms pass and
    // the alternatives pass merge by line.
    std::stable_sort(
        list.Findings.begin(), list.Findings.end(),
        [](const TGrammarFinding& a, const TGrammarFinding& b) { return a.Line < b.Line; });
    return list;
}
