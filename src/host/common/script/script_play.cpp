/*
 * Carries out one script command at a time against a running console. Keys and pointer events go
 * straight into the console, while captures become files and the two ending actions leave by an
 * exception. A capture passes through three stages: its path is checked under the place's rule,
 * the candidate name is compared with the game's own files, and only then is anything opened for
 * writing. Refusals and system errors come back as a failed Result that names the path as the
 * script wrote it.
 */
#include "host/common/script/script_play.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/common/screen/screen_capture.h"

namespace host::common::inline script {

namespace {

namespace fs = std::filesystem;

// The most names tried for a capture made new, "x.png" to "x-9999.png".
constexpr int MostFreeNames = 9999;

// An empty directory means the current one, so the joins and the containment check below have a
// real path to work on.
std::string BaseDir(const CapturePlace& place) { return place.dir.empty() ? std::string(".") : place.dir; }

// The path of a capture inside the place's directory; failed with why there is none.
ResultOf<std::string> InsidePath(const CapturePlace& place, const std::string& path) {
    const fs::path given(path);
    if (given.is_absolute())
        return Result::Failed("an absolute path; a capture goes inside the directory the run started in");
    // Normalizing folds inner ".." steps first, so "a/../x.png" becomes "x.png" and passes, while
    // "a/../../x.png" becomes "../x.png" and is refused.
    const fs::path normal = given.lexically_normal();
    if (normal.empty() || *normal.begin() == "..")
        return Result::Failed("it leads out of the directory the run started in");
    const std::string full = (fs::path(BaseDir(place)) / normal).string();
    // The check above sees only the text of the path; this one compares where both paths really
    // lead, since a directory inside the base may be a link to somewhere else.
    if (!IsWithin(ReachedPath(full), ReachedPath(BaseDir(place))))
        return Result::Failed("a link leads out of the directory the run started in");
    return full;
}

// The file name alone, for a capture made new in the place's directory.
ResultOf<std::string> NewByNamePath(const CapturePlace& place, const std::string& path) {
    // The backslash is refused along with the slash, although it is an ordinary character in a
    // POSIX file name.
    if (path.empty() || path == "." || path == ".." || path.find_first_of("/\\") != std::string::npos)
        return Result::Failed(
            "a replay's capture is a file name alone, written into the screenshot directory");
    return (fs::path(BaseDir(place)) / path).string();
}

// "x.png", "x-2.png", "x-3.png", ...
std::string NumberedName(const std::string& path, int number) {
    // Only the last extension is kept apart: number 2 turns "a.tar.gz" into "a.tar-2.gz".
    if (number == 1) return path;
    const fs::path given(path);
    fs::path numbered = given.parent_path() / given.stem();
    numbered += "-" + std::to_string(number);
    numbered += given.extension();
    return numbered.string();
}

// Gives the reason for a refusal, or an empty text when nothing stands against writing; without a
// list of own files there is nothing to compare with.
std::string OwnFileReplaced(const CapturePlace& place, const std::string& path) {
    if (place.ownFiles == nullptr) return {};
    const std::string own = place.ownFiles->Replaced(path);
    return own.empty() ? own : "it would replace the game's own file '" + own + "'";
}

// Writes `text` to `path`: over a file there, or only as a new file (failed
// with EEXIST when one is there).
Result WriteText(const std::string& path, const std::string& text, bool onlyNew) {
    const auto failed = [&](int error) { return Result::Failed("cannot write '" + path + "'", error); };
    // Never waiting: a FIFO without a reader fails instead.
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (onlyNew ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return failed(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal that arrives before any byte is written is no failure; the same piece is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk. The error is
            // saved before close, which may change errno.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return failed(error);
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on closing, so success is not claimed before
    // this.
    if (::close(fd) != 0) return failed(errno);
    return Result::Done();
}

Result WriteCapture(const console::Console& console, const ScriptCommand& command,
                    const CapturePlace& place) {
    const auto refused = [&](const std::string& why) {
        return Result::Failed("the capture '" + command.path + "' is not written: " + why);
    };
    const auto failed = [&](int error) {
        return Result::Failed("cannot write '" + command.path + "'", error);
    };
    const bool onlyNew = place.rule == CapturePlace::Rule::NewByName;
    const ResultOf<std::string> path =
        onlyNew ? NewByNamePath(place, command.path) : InsidePath(place, command.path);
    if (!path.Ok()) return refused(path.Failure().Message());
    const bool shot = command.action == ScriptAction::Shot;
    const std::string text = shot ? std::string() : ScreenCellsText(console);
    // With NewByName the names are tried in turn until one can be created; otherwise the single
    // pass uses the path as given.
    for (int number = 1; number <= (onlyNew ? MostFreeNames : 1); ++number) {
        const std::string candidate = NumberedName(path.Value(), number);
        if (const std::string own = OwnFileReplaced(place, candidate); !own.empty()) return refused(own);
        const Result written = !shot     ? WriteText(candidate, text, onlyNew)
                               : onlyNew ? CreateScreenPng(console, candidate)
                                         : WriteScreenPng(console, candidate);
        if (written.Ok()) return written;
        // The attempt to create the file is itself the test for a free name, so a file that
        // appears in the meantime just moves the loop on to the next number.
        if (onlyNew && written.SystemError() == EEXIST) continue;
        return failed(written.SystemError());
    }
    return refused("no free name for it in the screenshot directory");
}

}  // namespace

Result CarryOutScriptCommand(console::Console& console, const ScriptCommand& command,
                             const CapturePlace& place) {
    switch (command.action) {
        case ScriptAction::Keys:
            for (const std::string& key : command.keys) {
                if (key.empty()) {
                    console.NotePress();
                } else {
                    console.TypeKey(key);
                }
            }
            break;
        case ScriptAction::Shot:
        case ScriptAction::Cells:
            return WriteCapture(console, command, place);
        case ScriptAction::Pointer:
            console.Point(command.pointer);
            break;
        case ScriptAction::Quit:
        case ScriptAction::End:
            // Quit and End do not return a Result: the caller has to let this exception end the
            // run.
            throw console::ProgramEnd{0};
    }
    return Result::Done();
}

}  // namespace host::common::script
