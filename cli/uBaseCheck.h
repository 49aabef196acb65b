#pragma once

#include "Utcoolini.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TSeverity : std::uint8_t {
    Warning, // the base reads, but not as its author meant
    Error,   // the window shows or makes something broken: an unnamed kind, an empty piece
};

// One finding about a base, at a line of its file.
struct TDiagnostic {
    // 1-based, counting LFs, as editors number lines.
    std::int32_t Line = 1;
    TSeverity Severity = TSeverity::Error;
    // A stable name for scripts, such as "slot-missing"; the manual page lists them all.
    std::string Code;
    // What is wrong and what it does, in UTF-8 (the base's own texts decoded one by one).
    std::string Message;
};

// How the walk over the lines goes: Fast takes the common line (an alternative of a slot)
// by shortcuts that read up to 16 bytes from a line's start, within the padding the
// store's text promises; Plain sends every line through the general rules. Both give the
// same findings, which the tests compare over fuzzing corpora and generated bases.
enum class TCheckWalk : std::uint8_t { Fast, Plain };

// Receives the findings of a check one at a time.
using TDiagnosticSink = std::function<void(const TDiagnostic&)>;

// Findings of the walk held back at most, waiting for one at an earlier line that only
// the end of a slot (or of the walk, for mixed encodings) can tell. Past it the walk goes
// on silently to learn those, then walks again from where the output stands: a base full
// of findings costs a second walk, never memory by its findings.
inline constexpr std::size_t kMaxHeldFindings = std::size_t{1} << 16;

// Checks a loaded base: reads it as the window does (the catalogue, then every kind's
// press over a fresh store) to find what comes out broken, and walks its lines for what
// the reads pass over silently. Needs a store whose load succeeded (LoadStatus Loaded);
// moves its cursor. Gives sink the findings as they are known, in line order, those of
// one line in the order found. Its memory grows with the base's sections and lines (a
// few findings a section are kept until the walk reaches them), not with the findings of
// its lines; maxHeld is kMaxHeldFindings but where a test takes the second walk.
void CheckBase(TCoolIni& base, const TDiagnosticSink& sink, TCheckWalk walk = TCheckWalk::Fast,
               std::size_t maxHeld = kMaxHeldFindings);

// CheckBase's findings, all of them, in a vector.
std::vector<TDiagnostic> CheckBase(TCoolIni& base, TCheckWalk walk = TCheckWalk::Fast);

// True when the base's whole text is valid UTF-8; else its texts are Windows-1251. The
// store's own rule (TCoolIni::TextIsUtf8), by which it also matches names.
bool BaseIsUtf8(const TCoolIni& base);
