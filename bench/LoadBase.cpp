// Opens the base named by its argument as kvirlan-cli opens one, and does nothing else: the
// process against which count_bench times kvirlan-cli's commands as processes.
#include "uPhrases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const TCoolIni base = OpenBase(argv[1]);
    return base.SectionCount() > 0 ? 0 : 1;
}
