#pragma once

#include <string>

// The directory part of a path, up to and including its last '/'; empty when it has none.
std::string ExtractFilePath(const std::string& path);
