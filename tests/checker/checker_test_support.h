#pragma once
// What the checker's tests share: a fresh directory per test for the files
// they write, a small level that is right in every respect (so that a test
// changes one thing and looks for the one finding it earns), and a way to run
// the checker and read what it printed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/level_checker.h"
#include "host/common/system/posix_game_files.h"
#include "level_text.h"

namespace checkertest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vormlin-checker-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = path_ / name;
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path.string();
    }

private:
    fs::path path_;
};

struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;

    // Whether a line begins with `path`, a colon and `rest` (or, with an empty
    // path, contains `rest`).
    bool Has(const std::string& path, const std::string& rest) const {
        for (const std::string& line : lines) {
            if (path.empty() ? line.find(rest) != std::string::npos : line.rfind(path + ":" + rest, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    int Count(const std::string& part) const {
        int count = 0;
        for (const std::string& line : lines) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    std::string LastLine() const { return lines.empty() ? std::string() : lines.back(); }
};

inline CheckRun Check(const std::vector<std::string>& files, const checker::CheckOptions& options) {
    CheckRun run;
    std::ostringstream out;
    std::ostringstream err;
    host::common::PosixGameFiles gameFiles;
    run.status = checker::RunCheck(gameFiles, files, options, out, err);
    run.out = out.str();
    run.err = err.str();
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
}

inline CheckRun Check(const std::vector<std::string>& files, const std::string& solution = "") {
    checker::CheckOptions options;
    options.solutionPath = solution;
    return Check(files, options);
}

}  // namespace checkertest
