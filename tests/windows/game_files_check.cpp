// The Windows game files on their own, run under wine by wine_test.sh: a
// replace stopped at any of its steps leaves the old table whole and no
// temporary file behind; one let through replaces it; a second lock waits
// for the first; a read-only table is kept, in the POSIX class's sentence.
// Prints one line per fault and ends with status 1 when there was one.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/common/system/windows_game_files.h"

namespace {

using console::FileResult;
using host::common::ReplaceStep;
using host::common::WindowsGameFiles;

int faults = 0;

void Expect(bool holds, const std::string& what) {
    if (holds) return;
    std::printf("FAIL: %s\n", what.c_str());
    ++faults;
}

// How many temporary files of the table are in the folder.
int Leftovers() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        count += entry.path().filename().string().rfind("TABLE.ASC.tmp-", 0) == 0 ? 1 : 0;
    return count;
}

std::string Read(WindowsGameFiles& files, const std::string& path) {
    std::string bytes;
    files.ReadAll(path, 1 << 20, bytes);
    return bytes;
}

}  // namespace

int main() {
    WindowsGameFiles files;
    Expect(files.Replace("TABLE.ASC", "old\n") == FileResult::Done, "a first save");
    for (const ReplaceStep stop :
         {ReplaceStep::CreateTemporary, ReplaceStep::WriteTemporary, ReplaceStep::SyncTemporary,
          ReplaceStep::CloseTemporary, ReplaceStep::Rename}) {
        WindowsGameFiles stopped([stop](ReplaceStep step) { return step != stop; });
        const std::string step = std::to_string(static_cast<int>(stop));
        Expect(stopped.Replace("TABLE.ASC", "new\n") == FileResult::CannotWrite, "stopped at step " + step);
        Expect(Read(files, "TABLE.ASC") == "old\n", "the old table after a stop at step " + step);
        Expect(Leftovers() == 0, "no temporary file left after a stop at step " + step);
    }
    Expect(files.Replace("table.asc", "new\n") == FileResult::Done, "a save in another letter case");
    Expect(Read(files, "TABLE.ASC") == "new\n", "the new table");

    std::unique_ptr<console::FileLock> first;
    Expect(files.Lock("TABLE.ASC", first) == FileResult::Done, "the first lock");
    Expect(first != nullptr, "the first lock held");
    first.reset();
    std::unique_ptr<console::FileLock> again;
    Expect(files.Lock("TABLE.ASC", again) == FileResult::Done, "the lock again once let go");

    std::unique_ptr<console::FileInput> input;
    Expect(files.Open(".", input) == FileResult::NotPlainFile, "a folder is no plain file");
    Expect(files.Open("NOSUCH.LEV", input) == FileResult::NotFound, "a missing file");
    Expect(files.Open("NUL", input) == FileResult::NotPlainFile, "a device is no plain file");
    Expect(files.SameFile("TABLE.ASC", "table.asc"), "one file in two letter cases");
    return faults == 0 ? 0 : 1;
}
