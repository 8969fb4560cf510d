/*
 * Builds each problem line whole before one write and a flush; ReportIfFailed goes through Report,
 * so its lines look the same.
 */
#include "host/common/report.h"

#include <cstdio>
#include <string>

namespace host::common {

void Report(std::string_view message) {
    const std::string line = "vormlin: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool ReportIfFailed(const Result& result) {
    if (!result.Ok()) Report(result.Message());
    return result.Ok();
}

}  // namespace host::common
