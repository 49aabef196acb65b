/*
 * Builds the ordered list of places where the base may lie and picks the first that exists. The
 * XDG variables are read from a TDataEnvironment instead of the process, so callers can supply
 * their own. BasePlaces collects the candidates, FindBase tests them with FileExists in that
 * order, and MissingBaseReport lists the same Searched places when none exists. ExecutablePath
 * reads /proc/self/exe into a buffer that grows as needed.
 */
#include "uBaseLocation.h"

#include "Ufileutils.h"
#include "uCodePage.h"
#include "uFilePath.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

constexpr char kDefaultDataHome[] = ".local/share";
constexpr char kDefaultDataDirs[] = "/usr/local/share:/usr/share";
// A path longer than this is not one the kernel hands out for an executable.
constexpr std::size_t kMaxExePath = 1 << 16;

std::string Variable(const char* name) {
    // An unset variable reads as empty, so unset and empty behave alike.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// `folder` + "/" + `name`, without doubling a delimiter the folder already ends with.
std::string Join(std::string folder, std::string_view name) {
    // The folder is never empty here: every caller passes an absolute path or a Join result, both
    // starting with '/'.
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder.append(name);
}

// The absolute folders of a ':'-separated list, in order.
std::vector<std::string> AbsoluteFolders(std::string_view list) {
    std::vector<std::string> folders;
    while (true) {
        // When there is no ':', npos makes substr take the rest, so the last folder is read too:
        // "/a:rel::/b" gives /a and /b, dropping the relative and empty entries.
        const std::size_t colon = list.find(':');
        const std::string_view folder = list.substr(0, colon);
        if (IsAbsolute(folder)) {
            folders.emplace_back(folder);
        }
        if (colon == std::string_view::npos) {
            return folders;
        }
        list.remove_prefix(colon + 1);
    }
}

std::string BaseUnder(const std::string& dataFolder) {
    return Join(Join(dataFolder, kDataFolder), kBaseName);
}

} // namespace

TDataEnvironment TDataEnvironment::FromProcess() {
    return {Variable("HOME"), Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS")};
}

std::string ExecutablePath() {
    // The buffer starts at 256 bytes and doubles (512, 1024 and so on) until it passes
    // kMaxExePath, when the path is given up as empty.
    std::string path(256, '\0');
    while (path.size() <= kMaxExePath) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        // readlink returns a byte count and writes no terminating null; a count that fills the
        // whole buffer may be truncated, so only a shorter one is accepted.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        // The link may have been cut short: ask again with more room.
        path.resize(path.size() * 2);
    }
    return {};
}

std::vector<std::string> BasePlaces(const std::string& exeName, const TDataEnvironment& env) {
    // An exeName without '/' gives a bare "base.kvl", relative to the working directory.
    std::vector<std::string> places = {ExtractFilePath(exeName) + kBaseName};

    // A relative XDG_DATA_HOME counts as unset: with HOME "/home/u" and no usable data home, the
    // place is /home/u/.local/share/kvirlan/base.kvl.
    std::string dataHome = IsAbsolute(env.DataHome) ? env.DataHome : "";
    if (dataHome.empty() && IsAbsolute(env.Home)) {
        dataHome = Join(env.Home, kDefaultDataHome);
    }
    if (!dataHome.empty()) {
        places.push_back(BaseUnder(dataHome));
    }

    std::vector<std::string> dataDirs = AbsoluteFolders(env.DataDirs);
    // The defaults apply only when no absolute folder is left: "rel:other" falls back to
    // /usr/local/share and /usr/share.
    if (dataDirs.empty()) {
        dataDirs = AbsoluteFolders(kDefaultDataDirs);
    }
    for (const std::string& folder : dataDirs) {
        places.push_back(BaseUnder(folder));
    }

    // A folder named twice is looked at once, where it first comes.
    std::vector<std::string> unique;
    for (std::string& place : places) {
        // std::find checks only the places already kept, so a duplicate keeps the rank of its
        // first appearance; places is moved from and not read again.
        if (std::find(unique.begin(), unique.end(), place) == unique.end()) {
            unique.push_back(std::move(place));
        }
    }
    return unique;
}

TBaseLocation FindBase(const std::string& exeName, const TDataEnvironment& env) {
    TBaseLocation location;
    location.Searched = BasePlaces(exeName, env);
    const auto found = std::find_if(location.Searched.begin(), location.Searched.end(),
                                    [](const std::string& place) { return FileExists(place); });
    location.Found = found != location.Searched.end();
    // Without a base the place beside the executable stands, as a portable copy expects.
    location.File = location.Found ? *found : location.Searched.front();
    // True when nothing was found, or when the hit is the first place, the one beside the
    // executable.
    location.BesideExecutable = !location.Found || found == location.Searched.begin();
    return location;
}

std::string MissingBaseReport(const TBaseLocation& location, const char* program) {
    std::string report = std::string(program) + ": no " + kBaseName + " found; looked for it in:\n";
    for (const std::string& place : location.Searched) {
        report += "  " + ReadablePath(place) + "\n";
    }
    return report;
}
