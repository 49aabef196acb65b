/*
 * Splits a path at its last '/', keeping the slash with the folder.
 */
#include "uFilePath.h"

std::string ExtractFilePath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
