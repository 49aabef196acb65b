/*
 * Holds the run-time switch that lets scans use AVX2 and the in-place CR compaction that the
 * scanner runs on lines holding a lone CR.
 */
#include "Utextscan.h"

namespace {

#if defined(KVIRLAN_HAVE_AVX2_SCAN)
bool WideScanAllowed = true;
#endif

} // namespace

void AllowWideTextScan([[maybe_unused]] bool allow) {
#if defined(KVIRLAN_HAVE_AVX2_SCAN)
    WideScanAllowed = allow;
#endif
}

#if defined(KVIRLAN_HAVE_AVX2_SCAN)
bool ScanDetail::UseAvx2() {
    // The processor check runs once and is cached, but the switch is read on every call, so
    // AllowWideTextScan takes effect at any time.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && WideScanAllowed;
}
#endif

std::size_t CompactCrs(char* line, std::size_t length) {
    char* out = line;
    const char* in = line;
    const char* end = line + length;
    while (in < end) {
        const auto* cr =
            static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
        const char* stop = cr != nullptr ? cr : end;
        std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        in = cr != nullptr ? cr + 1 : end;
    }
    const auto kept = static_cast<std::size_t>(out - line);
    // Refilling the tail keeps the line's length in its buffer: "a\rb" of length 3 becomes "ab\r",
    // and 2 is returned.
    std::memset(out, '\r', length - kept);
    return kept;
}
