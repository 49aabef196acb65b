/*
 * Runs the command-line interface on the process's arguments and standard streams, returning its
 * exit code.
 */
#include "uCli.h"

#include <unistd.h>

int main(int argc, char* argv[]) {
    TFdOutput out(STDOUT_FILENO);
    TFdOutput err(STDERR_FILENO);
    return RunCli(std::vector<std::string>(argv, argv + argc),
                  {ExecutablePath(), TDataEnvironment::FromProcess()}, out, err);
}
