#pragma once
// The program-wide failure trap. Once in force, a failed file, console or
// arithmetic operation never stops the game: its failure code is kept in
// `fileError` and the game goes on with the next step. Inside one of the game's
// shared routines (the text helpers, the drawing, the enemy, the sound effects,
// the level and score files, ...) a failure abandons the rest of that routine,
// and of every shared routine it was called from, and the game goes on after
// the outermost call.
//
// How it is built: every shared routine runs its body through Shared(). A
// failing operation calls Fail(); outside any shared routine Fail() only records
// the code and returns, so the caller skips the failed step; inside one it
// throws RoutineAbandoned, which the outermost Shared() catches. Nothing else
// in the game throws or catches it. A step that the routine itself already
// steps around (the logo file that cannot be read, whose hold and wipe still
// follow) calls Record(): the code is kept the same way, and nothing is
// abandoned. No code outside the trap writes `fileError`.

#include <optional>
#include <type_traits>
#include <utility>

namespace console {

// Failure codes the game can meet.
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int FileNotFound = 53;
constexpr int InputPastEnd = 62;
constexpr int PathFileAccessError = 75;

struct RoutineAbandoned {};

class ErrorTrap {
public:
    // The last failure code; 0 while nothing has failed.
    float fileError = 0;

    void Fail(int code) {
        Record(code);
        if (sharedDepth_ > 0) throw RoutineAbandoned{};
    }

    // Keeps the failure code of a step that was skipped and lets the routine go
    // on with its next step, inside a shared routine as well as outside.
    void Record(int code) { fileError = static_cast<float>(code); }

    bool InsideSharedRoutine() const { return sharedDepth_ > 0; }

    // Runs a shared routine's body. Returns its result, or nothing when a
    // failure abandoned it.
    template <class Body>
    auto Shared(Body&& body) {
        using Result = std::invoke_result_t<Body>;
        DepthGuard guard(sharedDepth_);
        if constexpr (std::is_void_v<Result>) {
            try {
                body();
            } catch (const RoutineAbandoned&) {
                if (sharedDepth_ > 1) throw;
            }
        } else {
            try {
                return std::optional<Result>(body());
            } catch (const RoutineAbandoned&) {
                if (sharedDepth_ > 1) throw;
            }
            return std::optional<Result>();
        }
    }

private:
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
        ~DepthGuard() { --depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        int& depth_;
    };

    int sharedDepth_ = 0;
};

}  // namespace console
