#pragma once
// The one seam between the game and the machine. The console (and through it the
// whole game) reaches time, input, the display, the speaker and the game's files
// only through this interface; host/sdl implements it with a real window and
// sound, host/headless with a virtual clock, scripted keys and captures. Nothing
// here knows of SDL.
//
// Contract, call by call:
// - The console calls AfterCall right after it has its answer for a clock reading
//   or a keyboard poll. That is where a host delivers typed keys
//   (Console::TypeKey, Console::NotePress), shows the screen when it changed, and
//   moves time on: the headless host by exactly 1 ms, the window host by letting
//   real time pass (it sleeps a little when `idle` says the game found nothing
//   to do, so a waiting game costs almost no processor time).
// - A host with a pointer (a mouse, a touch screen, a terminal that reports
//   its mouse) delivers it in the same places as keys, as cells of the 40x25
//   grid (Console::Point): a Press where the button or finger goes down, a
//   Drag each time it moves onto another cell while down, a Release where it
//   comes up, with rows 1-25 and columns 1-40 counted as the screen's cells
//   (a position outside the picture is taken to the nearest cell). Only the
//   main button counts. The level editor reads them with Console::PollPointer
//   (the hosts report the pointer only to it, so that a click never counts in
//   the game); a Press also counts as a press for the waits.
// - WaitUntil is called when the game must wait (a tone still sounding, a
//   counting pause). The host keeps delivering input and showing the screen
//   meanwhile; the headless host jumps its virtual clock to the moment.
// - QueueTone hands over each tone in the order the game plays them, already
//   timed: tones follow each other back to back on the run's clock.
// - Files hands over the game's files (game_files.h). The game reads and
//   writes its files only through it, from the first file it opens to the end
//   of the run, so the host must keep it alive as long as itself. It never
//   ends the program and never waits, but for a save's lock that another
//   game holds (a few seconds at most); a file that fails is the game's
//   failure trap's business, not the host's, which may tell the player why.
// - SkipIdlePasses is called when a waiting loop of the game has just made a
//   pass that the passes after it would only repeat (IdleLoop, console.h): no
//   key, nothing changed, the clock read within one tick. A host may move its
//   clock on over as many whole passes as it can while every clock reading
//   they take would give the same value and nothing of its own (a key, a
//   capture, the end of the run) would have happened during them; the game
//   then goes on as though it had made them. The default lets the passes run.
//   A loop that names the clock reading up to which its passes stay the same
//   (IdleLoop::PassDoneUntil) lets a host that cannot move its clock on sleep
//   until then instead of until the next tick (outcomeHoldsUntilNs).
// - Any of these calls but Files may end the program (the window was closed,
//   the script said quit or ran out) by throwing console::ProgramEnd; the game
//   never catches it.

#include <cstdint>

namespace console {

class Console;
class GameFiles;

// One tone of the speaker, timed on the run's clock (NowNs).
struct ToneEvent {
    std::int64_t startNs = 0;
    std::int64_t lengthNs = 0;
    int frequencyHz = 0;  // 0: a silent tone of the same length
};

enum class HostCall { ClockRead, KeyPoll };

// What may end a wait besides its time: nothing, or any key press.
enum class WaitEnd { AtTime, AtTimeOrPress };

// What one of the passes a waiting loop would repeat asks of the host.
struct IdlePasses {
    // Clock readings and keyboard polls of one pass, each followed by AfterCall.
    int callsPerPass = 0;
    // Which of those calls (counted from 0) is the pass's last clock reading;
    // -1 when the pass does not read the clock.
    int lastReadingCall = -1;
    // Clock readings taken before this moment give the value the passes need.
    std::int64_t readingHoldsUntilNs = 0;
    // Passes begun before this moment all do the same thing again, whatever
    // the clock reads in them (the loop keeps its readings, but they decide
    // nothing before then); at least readingHoldsUntilNs.
    std::int64_t outcomeHoldsUntilNs = 0;
};

// Thrown by a host to end the program at once with the given status.
struct ProgramEnd {
    int status = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Nanoseconds since the run started, never decreasing. Reading it moves nothing.
    virtual std::int64_t NowNs() = 0;

    // The time of day, in hundredths of a second since midnight, at which the
    // run started (NowNs() == 0).
    virtual std::int32_t StartHundredths() = 0;

    // See the contract above. `idle` is true for a keyboard poll that found no key.
    virtual void AfterCall(Console& console, HostCall call, bool idle) = 0;

    // Returns once NowNs() >= ns or, with WaitEnd::AtTimeOrPress, as soon as a key
    // is pressed (Console::PressCount() goes up) before then.
    virtual void WaitUntil(Console& console, std::int64_t ns, WaitEnd end) = 0;

    // A tone to be sounded. Silent tones (frequency 0) are handed over too.
    virtual void QueueTone(const ToneEvent& tone) = 0;

    // The speaker stops at once: every tone not yet finished at `atNs` is cut there.
    virtual void StopTones(std::int64_t atNs) = 0;

    // See the contract above.
    virtual void SkipIdlePasses(Console&, const IdlePasses&) {}

    // The game's files. See the contract above.
    virtual GameFiles& Files() = 0;
};

}  // namespace console
