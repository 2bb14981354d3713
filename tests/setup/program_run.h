// Runs a built program for a test: arguments, standard input, changes to the environment, and
// its outputs and exit code. A program still running after the time limit is killed.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillo::setup::testing {

struct ProgramRun {
    int exit_code = -1;  // -1: killed, or did not end normally
    std::string out;
    std::string err;
};

// A value of nullopt removes the variable.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const EnvironmentChanges& changes);

// The changes that make the setup library ask on the terminal: no display of any kind.
EnvironmentChanges WithoutDisplay();

}  // namespace quillo::setup::testing
