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

std::string BaseDir(const CapturePlace& place) { return place.dir.empty() ? std::string(".") : place.dir; }

// The path of a capture inside the place's directory; `why` says why there is none.
std::string InsidePath(const CapturePlace& place, const std::string& path, std::string& why) {
    const fs::path given(path);
    if (given.is_absolute()) {
        why = "an absolute path; a capture goes inside the directory the run started in";
        return {};
    }
    const fs::path normal = given.lexically_normal();
    if (normal.empty() || *normal.begin() == "..") {
        why = "it leads out of the directory the run started in";
        return {};
    }
    const std::string full = (fs::path(BaseDir(place)) / normal).string();
    if (!IsWithin(ReachedPath(full), ReachedPath(BaseDir(place)))) {
        why = "a link leads out of the directory the run started in";
        return {};
    }
    return full;
}

// The file name alone, for a capture made new in the place's directory.
std::string NewByNamePath(const CapturePlace& place, const std::string& path, std::string& why) {
    if (path.empty() || path == "." || path == ".." || path.find_first_of("/\\") != std::string::npos) {
        why = "a replay's capture is a file name alone, written into the screenshot directory";
        return {};
    }
    return (fs::path(BaseDir(place)) / path).string();
}

// "x.png", "x-2.png", "x-3.png", ...
std::string NumberedName(const std::string& path, int number) {
    if (number == 1) return path;
    const fs::path given(path);
    fs::path numbered = given.parent_path() / given.stem();
    numbered += "-" + std::to_string(number);
    numbered += given.extension();
    return numbered.string();
}

std::string OwnFileReplaced(const CapturePlace& place, const std::string& path) {
    if (place.ownFiles == nullptr) return {};
    const std::string own = place.ownFiles->Replaced(path);
    return own.empty() ? own : "it would replace the game's own file '" + own + "'";
}

// Writes `text` to `path`: over a file there, or only as a new file.
bool WriteText(const std::string& path, const std::string& text, bool onlyNew, int& error) {
    // Never waiting: a FIFO without a reader fails instead.
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (onlyNew ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

Result WriteCapture(const console::Console& console, const ScriptCommand& command,
                    const CapturePlace& place) {
    const auto refused = [&](const std::string& why) {
        return Result::Failed("the capture '" + command.path + "' is not written: " + why);
    };
    const auto failed = [&](int error) {
        return Result::Failed("cannot write '" + command.path + "'", error);
    };
    std::string why;
    const bool onlyNew = place.rule == CapturePlace::Rule::NewByName;
    const std::string path =
        onlyNew ? NewByNamePath(place, command.path, why) : InsidePath(place, command.path, why);
    if (path.empty()) return refused(why);
    const bool shot = command.action == ScriptAction::Shot;
    const std::string text = shot ? std::string() : ScreenCellsText(console);
    for (int number = 1; number <= (onlyNew ? MostFreeNames : 1); ++number) {
        const std::string candidate = NumberedName(path, number);
        if (const std::string own = OwnFileReplaced(place, candidate); !own.empty()) return refused(own);
        int error = 0;
        if (shot) {
            if (!onlyNew) {
                const Result written = WriteScreenPng(console, candidate);
                return written.Ok() ? written : failed(written.SystemError());
            }
            errno = 0;
            const NewPng made = CreateScreenPng(console, candidate);
            if (made == NewPng::Exists) continue;
            if (made == NewPng::Failed) return failed(errno);
            return Result::Done();
        }
        if (WriteText(candidate, text, onlyNew, error)) return Result::Done();
        if (onlyNew && error == EEXIST) continue;
        return failed(error);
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
            throw console::ProgramEnd{0};
    }
    return Result::Done();
}

}  // namespace host::common::script
