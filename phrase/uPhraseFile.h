#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
    // The file's previous content could not be put back: it is kept in keptCopy.
    explicit EWriteError(std::string keptCopy)
        : std::runtime_error("Stream write error"), FKeptCopy(std::move(keptCopy)) {}

    // Where the previous content is kept when the file lost it; empty when the file
    // still holds it or was new.
    const std::string& KeptCopy() const { return FKeptCopy; }

private:
    std::string FKeptCopy;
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
// A symbolic link at `path` is followed to the file it names only where the kernel
// follows links with fs.protected_symlinks: not when it lies in a sticky folder that
// anyone may write, unless it belongs to this user or to the folder's owner.
// When the target exists and is writable but cannot be replaced (the folder refuses a
// new file to this user, or it is sticky and the file another user's), the text is
// written into the target itself. Then the previous content is first copied to the
// user's state folder ($XDG_STATE_HOME/kvirlan, by default ~/.local/state/kvirlan),
// room for the new text is reserved before any byte of the old one is overwritten,
// and a failure puts the previous content back; the copy is removed once the file
// holds either text whole. A save killed half-way leaves the copy behind.
// An existing target keeps its permission bits; one without any write bit is
// treated as read-only even for root. Throws EFCreateError (also when the copy cannot
// be made: then it names the copy) or EWriteError.
void SavePhraseFile(const std::string& path, const std::vector<std::string>& entries);
