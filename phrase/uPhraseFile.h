#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The file could not be created or replaced; the message names the full path.
class EFCreateError : public std::runtime_error {
public:
    explicit EFCreateError(const std::string& fileName)
        : std::runtime_error("Cannot create file " + fileName) {}
};

// Not every byte of the text reached the file.
class EWriteError : public std::runtime_error {
public:
    EWriteError() : std::runtime_error("Stream write error") {}
};

// Writes all of `bytes` to the open descriptor `fd`; false when any part could not be written.
using TPhraseWriteProc = bool (*)(int fd, std::string_view bytes);

// Replaces the step that writes the file's bytes, so that a write failing part-way can be
// staged without a full disk; null brings back the real one. Returns the step it replaces.
TPhraseWriteProc SetPhraseWriteProc(TPhraseWriteProc proc);

// Replaces (or creates) `path` with every entry's bytes, each followed by CR LF.
// The new text goes to a temporary file beside the target and is renamed over it
// only once written and synced, so a failure leaves the previous file untouched.
// The temporary has no name until it is complete where the filesystem allows it;
// named ones that killed saves left behind are removed by the next save.
// When the folder refuses a new file to this user but the target exists and is
// writable, the text is written into the target itself (truncated first).
// An existing target keeps its permission bits; one without any write bit is
// treated as read-only even for root. Throws EFCreateError or EWriteError.
void SavePhraseFile(const std::string& path, const std::vector<std::string>& entries);
