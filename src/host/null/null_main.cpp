// The null host's program, vormlin-null: the shared command line and driver
// (host/common/driver/program_driver.h) with a table of one host, which plays a
// fixed list of keys through the title's pages and leaves by the exit banner
// (written to standard output, as the vormlin program writes it).

#include <memory>
#include <string>
#include <vector>

#include "host/common/driver/program_driver.h"
#include "host/common/program/report.h"
#include "host/null/null_host.h"
#ifdef _WIN32
#include "host/common/system/windows_game_files.h"
#else
#include "host/common/system/posix_game_files.h"
#endif

namespace {

namespace common = host::common;

common::Result NothingToPrepare(common::HostSetup&) { return common::Result::Done(); }

common::MadeHost MakeNullHost(common::HostSetup& setup) {
    // The information's two pages, the credits, and Escape on the menu.
    std::vector<std::string> keys = {"I", "D", "SPACE", "C", "SPACE", "ESC"};
    return common::MadeHost{std::make_unique<host::null::NullHost>(std::move(keys), setup.files)};
}

constexpr common::HostChoice Hosts[] = {
    {"null", [](const common::CommandLine&) { return true; }, NothingToPrepare, MakeNullHost, false},
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    common::WindowsGameFiles files;
#else
    common::PosixGameFiles files;
#endif
    files.OnFailure(common::SaveFailureReporter());
    const common::Program program(Hosts, files);
    return common::DriveProgram(argc, argv, program);
}
