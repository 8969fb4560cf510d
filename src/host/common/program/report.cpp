#include "host/common/program/report.h"

#include <cstdio>
#include <string>

#include "console/shown_text.h"

namespace host::common::inline program {

void Report(std::string_view message) {
    // Names and lines from outside the program are in the message: no control
    // byte of theirs reaches the terminal.
    const std::string line = "vormlin: " + console::EscapedText(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::function<void(const std::string&)> SaveFailureReporter() {
    return [said = std::string()](const std::string& why) mutable {
        if (why == said) return;
        said = why;
        Report("the scores could not be saved: " + why + "; the table is kept until the program ends");
    };
}

bool ReportIfFailed(const Result& result) {
    if (!result.Ok()) Report(result.Text());
    return result.Ok();
}

}  // namespace host::common::program
