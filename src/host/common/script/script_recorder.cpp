#include "host/common/script/script_recorder.h"

#include <algorithm>
#include <cerrno>

#include "host/common/script/script.h"

namespace host::common::inline script {

namespace {

// After the game's own end a recording lets it run on this long before its
// `quit`, so that a replay, too, ends with the game and not by the script.
constexpr std::int64_t RunOnAfterOwnEndNs = 1000000000;

// The failure with errno's reason, or `otherwise` when the system gave none.
Result Failure(const char* otherwise) {
    if (errno != 0) return Result::Failed("cannot write the recording", errno);
    return Result::Failed(std::string("cannot write the recording: ") + otherwise);
}

}  // namespace

ScriptRecorder::ScriptRecorder(const std::string& path, const std::string& shownPath,
                               std::int32_t startHundredths, const std::string& commandText) {
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        outcome_ = Failure("cannot create it");
        return;
    }
    const std::string clock = ClockTimeText(startHundredths);
    const std::string switches = commandText.empty() ? "" : ' ' + commandText;
    Line("# A game played in the window of vormlin, recorded as its key script.");
    Line(std::string(RecordedClockComment) + clock);
    Line("# Replay it in a directory holding the files the game started with (level index,");
    Line("# level files, score file), headless or in a window:");
    Line("#   vormlin --headless --script " + shownPath + " --clock " + clock + switches);
    Line("#   vormlin --replay " + shownPath + switches);
}

ScriptRecorder::~ScriptRecorder() {
    if (file_ != nullptr) std::fclose(file_);
}

void ScriptRecorder::Key(std::int64_t atNs, const std::string& key) {
    if (finished_) return;
    WaitUntil(atNs);
    const auto name = ScriptNameForKey(key);
    // Every key the window types has a name; anything else is said, not typed.
    Line(name ? "key " + *name : "# a key without a name in the script");
}

void ScriptRecorder::Shot(std::int64_t atNs, const std::string& name) {
    if (finished_) return;
    WaitUntil(atNs);
    Line("shot " + name);
}

void ScriptRecorder::Pointer(std::int64_t atNs, const console::PointerEvent& event) {
    if (finished_) return;
    WaitUntil(atNs);
    const char* action = event.action == console::PointerAction::Press  ? "press"
                         : event.action == console::PointerAction::Drag ? "drag"
                                                                        : "release";
    Line(std::string("pointer ") + action + " " + std::to_string(event.row) + " " +
         std::to_string(event.column));
}

void ScriptRecorder::Finish(std::int64_t atNs, bool endedByItself) {
    if (finished_) return;
    WaitUntil(endedByItself ? atNs + RunOnAfterOwnEndNs : atNs);
    Line(endedByItself ? "# the game ended by itself before this" : "# the window was closed here");
    Line("quit");
    finished_ = true;
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0 && outcome_.Ok())
            outcome_ = Result::Failed("cannot write the recording", errno);
        file_ = nullptr;
    }
}

void ScriptRecorder::WaitUntil(std::int64_t atNs) {
    // One wait line goes up to a day.
    while (atNs > cursorNs_) {
        const std::int64_t step = std::min(atNs - cursorNs_, MaxWaitNs);
        Line("wait " + ScriptSeconds(step));
        cursorNs_ += step;
    }
}

void ScriptRecorder::Line(const std::string& text) {
    if (file_ == nullptr || !outcome_.Ok()) return;
    errno = 0;
    // Each line reaches the file at once: a run cut short keeps its script.
    if (std::fputs(text.c_str(), file_) == EOF || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) {
        outcome_ = Failure("cannot write it");
    }
}

}  // namespace host::common::script
