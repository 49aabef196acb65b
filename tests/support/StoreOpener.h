#pragma once

#include "Utcoolini.h"

#include <string>

// The store's constructor options by name; the defaults are the way the program opens a base.
struct TStoreOptions {
    bool ReadOnly = true;
    bool ShowErrors = false;
    bool IgnoreCase = true;
};

// A store over path:  OpenStore(path)  or  OpenStore(path, {.ShowErrors = true}).
inline TCoolIni OpenStore(const std::string& path, TStoreOptions options = {}) {
    return TCoolIni(path, options.ReadOnly, options.ShowErrors, options.IgnoreCase);
}
