// Writes a generated dictionary base for the start-up timing: "large" is
// about 4.5 MB, "huge" about 45 MB (the shapes of the load benchmarks).
// Usage: make_base large|huge PATH
#include "BaseGenerator.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char* argv[]) {
    if (argc != 3 || (std::strcmp(argv[1], "large") != 0 && std::strcmp(argv[1], "huge") != 0)) {
        std::fprintf(stderr, "usage: %s large|huge PATH\n", argv[0]);
        return 2;
    }
    try {
        WriteBase(argv[2], std::strcmp(argv[1], "large") == 0 ? LargeBase : HugeBase);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
