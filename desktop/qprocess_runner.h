#pragma once

#include "desktop/package_handoff.h"

namespace deskferry {

// Runs the installer through QProcess: an argument list, never a shell command line.
class QProcessRunner : public InstallerRunner {
  public:
    int Run(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& folder) override;
};

}  // namespace deskferry
