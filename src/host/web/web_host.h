#pragma once
// The browser host: the game in a web page, on the page's real clock, with the
// keys the page hands over, the picture drawn on the page's canvas and the
// tones played through Web Audio. The game's loops block, so the host gives
// the browser control back wherever the game waits (Asyncify: the wasm stack
// is put aside and picked up again), and it rests there, woken by the page's
// next event or the moment it waits for, so a waiting game costs almost no
// processor time. Emscripten and the page (page/vormlin-page.js) only: the
// page's side of every call is named in web_host.cpp.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/game_files.h"
#include "console/host.h"
#include "host/common/pacing/real_clock_loop.h"
#include "host/common/screen/screen_render.h"
#include "host/common/sound/tone_synth.h"

namespace host::web {

class WebHost : public console::Host, private common::RealClockDevice {
public:
    // The game's files are `files`, which must outlive the host. The page has
    // made its audio output (or found none) before the host is made; it may
    // not sound before the player's first key.
    explicit WebHost(console::GameFiles& files);
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;
    ~WebHost() override;

    std::int64_t NowNs() override;
    std::int32_t StartHundredths() override { return startHundredths_; }
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override;
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override;
    // A waiting loop's passes that stay the same until a deadline let the page rest until it.
    void SkipIdlePasses(console::Console& console, const console::IdlePasses& passes) override;
    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    console::GameFiles& Files() override { return files_; }

    // From the page, between the game's steps: a key by its script name
    // (host/common/script/script.h; "SHIFT": a press without a character).
    void PageKey(const std::string& name);
    // From the page: the pointer over a cell of the 40x25 grid (host.h).
    void PagePointer(console::PointerEvent event) { pendingPointers_.push_back(event); }
    // From the page's audio output: fills `count` samples; false when the
    // speaker is at rest (nothing sounds now or later), so the page may stop
    // asking until the next tone.
    bool FillAudio(std::int16_t* out, int count, int sampleRateHz);
    // The screen as the page's screenshot button saves it: the indexed PNG of
    // a `shot`, written at `path`.
    bool SaveScreenshot(const std::string& path);
    // The characters the screen shows, as a headless `cells` capture writes
    // them (the page mirrors them as text); empty before the first screen.
    std::string CellsText() const;
    // Shows the last screen at once (the game has ended on it).
    void ShowFinal();

    // The one host of the page, for the page's calls; null while none runs.
    static WebHost* Current() { return current_; }

private:
    // The page's side of the real clock's loop (real_clock_loop.h).
    std::int64_t ClockNs() override { return NowNs(); }
    void PumpInput(console::Console& console) override { DeliverKeys(console); }
    bool PresentPending(const console::Console& console) const override;
    std::int64_t NextPresentNs() const override { return nextPresentNs_; }
    void MaybePresent(console::Console& console, std::int64_t nowNs) override {
        Present(console, nowNs, false);
    }
    // Gives the browser control until `deadlineNs` or its next event (at
    // once for a moment already past); true when a key came meanwhile.
    bool SleepUntil(console::Console& console, std::int64_t deadlineNs,
                    common::SleepPrecision precision) override;

    // Types the keys the page handed over; true when there were any.
    bool DeliverKeys(console::Console& console);
    void Present(console::Console& console, std::int64_t nowNs, bool force);

    static WebHost* current_;

    console::GameFiles& files_;
    const double startMs_;
    double heldMs_ = 0;  // the page's hold on the game's picture so far (page.heldMs())
    const std::int32_t startHundredths_;
    console::Console* console_ = nullptr;
    std::deque<std::string> pendingKeys_;
    std::deque<console::PointerEvent> pendingPointers_;

    common::IndexedScreen image_;
    std::uint64_t presentedVersion_ = 0;
    bool presentedOnce_ = false;
    std::int64_t nextPresentNs_ = 0;

    std::unique_ptr<common::ToneSynth> synth_;
    std::int64_t lagSamples_ = 0;

    common::RealClockLoop loop_;
};

}  // namespace host::web
