// The page's program: the same command line as the vormlin program (the page
// passes it) and the same driver (host/common/driver/program_driver.h), with the
// page's table of hosts: the headless host with its virtual clock and key
// script, which gives the same captures as a headless run of the vormlin
// program, or the browser host for a player. At the end the page is told the
// exit status; the text screen the game ended on goes to standard output as
// the program's does.

#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/driver/program_driver.h"
#include "host/common/program/exit_status.h"
#include "host/common/program/report.h"
#include "host/headless/headless_host.h"
#include "host/web/web_files.h"
#include "host/web/web_host.h"

namespace {

namespace common = host::common;

// clang-format off
EM_JS(void, PageEnded, (int status), { Module.page.ended(status); });
// clang-format on

common::Result NothingToPrepare(common::HostSetup&) { return common::Result::Done(); }

common::MadeHost MakePageHost(common::HostSetup& setup) {
    auto made = std::make_unique<host::web::WebHost>(setup.files);
    host::web::WebHost* page = made.get();
    return common::MadeHost{std::move(made), [page] { page->ShowFinal(); }};
}

constexpr common::HostChoice Hosts[] = {
    host::headless::HeadlessChoice,
    {"page", [](const common::CommandLine&) { return true; }, NothingToPrepare, MakePageHost, false},
};

}  // namespace

int main(int argc, char** argv) {
    host::web::WebGameFiles files;
    files.OnFailure(common::SaveFailureReporter());
    common::Program program{Hosts, files};
    program.answersItself = [](const common::CommandLine& options) -> std::optional<int> {
        if (!options.check && !options.userDir) return std::nullopt;
        common::Report("the page plays the game only: --check and --user-dir are the program's");
        return common::StatusCode(common::ExitStatus::UsageError);
    };
    // The page's standard output is no terminal: no colours.
    program.mirrorColours = common::MirrorColours::Plain;
    const int status = common::DriveProgram(argc, argv, program);
    PageEnded(status);
    return status;
}
