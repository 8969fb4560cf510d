// The browser host's pacing, picture and sound, and the page's side of them.
//
// What the page (page/vormlin-page.js) provides, on the module's `page`:
//   rest(ms): a promise that settles after `ms` or at the page's next event
//     (a key, a click, the audio asking for samples), whichever comes first;
//   present(rgba, widthPx, heightPx): draws the screen;
//   audioRate(): the audio output's sample rate, 0 without one;
//   wakeAudio(): a tone was queued while the output was stopped;
//   holding(): whether the page holds the game on its picture (the start
//     gate stands: a rest that waits then ends only once it has gone);
//   heldMs(): how long the page has held the game so far, time that is not
//     the game's.
// What it calls here: the exported functions at the end of this file.

#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "console/console.h"
#include "host/common/screen/screen_capture.h"
#include "host/common/script/script.h"

namespace host::web {

namespace {

// clang-format off
EM_ASYNC_JS(int, PageRest, (double ms), { return await Module.page.rest(ms); });
EM_JS(void, PagePresent, (const std::uint8_t* rgba, int widthPx, int heightPx), {
    Module.page.present(HEAPU8.subarray(rgba, rgba + widthPx * heightPx * 4), widthPx, heightPx);
});
EM_JS(int, PageAudioRate, (), { return Module.page.audioRate(); });
EM_JS(void, PageWakeAudio, (), { Module.page.wakeAudio(); });
EM_JS(int, PageHolding, (), { return Module.page.holding() ? 1 : 0; });
EM_JS(double, PageHeldMs, (), { return Module.page.heldMs(); });
EM_JS(int, PageLocalHundredths, (), {
    const d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
});
// clang-format on

using common::NsPerMs;

// A busy game gives the browser control at least this often, so the page
// draws, sounds and takes keys meanwhile.
constexpr std::int64_t LongestBusyNs = 16 * NsPerMs;
// Frames no more often than the display refreshes.
constexpr std::int64_t FrameIntervalNs = 1000000000 / 60;
// The browser's timers end no sooner than asked, often a few milliseconds
// later: the last stretch of a timed wait is made in short yields.
constexpr std::int64_t TimerSlackNs = 4 * NsPerMs;

std::vector<std::uint8_t>& RgbaPixels() {
    static std::vector<std::uint8_t> pixels;
    return pixels;
}

}  // namespace

WebHost* WebHost::current_ = nullptr;

WebHost::WebHost(console::GameFiles& files)
    : files_(files),
      startMs_(emscripten_get_now()),
      startHundredths_(PageLocalHundredths()),
      loop_(*this, common::LoopTimings{0, 0, LongestBusyNs}) {
    const int rate = PageAudioRate();
    if (rate > 0) {
        synth_ = std::make_unique<common::ToneSynth>(rate);
        // The page asks for 1,024 samples at a time: the synthesiser runs one
        // buffer and 25 ms behind the game's clock (under 50 ms in all), so a
        // tone queued now sounds whole, after the same short delay, also when
        // the page's timers end the game's wait a little late.
        lagSamples_ = 1024 + rate / 40;
    }
    current_ = this;
}

WebHost::~WebHost() {
    if (current_ == this) current_ = nullptr;
}

std::int64_t WebHost::NowNs() {
    const auto ns = static_cast<std::int64_t>((emscripten_get_now() - startMs_ - heldMs_) * 1e6);
    return std::max<std::int64_t>(ns, 0);
}

void WebHost::PageKey(const std::string& name) { pendingKeys_.push_back(name); }

bool WebHost::DeliverKeys(console::Console& console) {
    const bool any = !pendingKeys_.empty() || !pendingPointers_.empty();
    for (; !pendingPointers_.empty(); pendingPointers_.pop_front()) console.Point(pendingPointers_.front());
    while (!pendingKeys_.empty()) {
        const std::optional<std::string> key = common::KeyTextForName(pendingKeys_.front());
        pendingKeys_.pop_front();
        if (!key) continue;
        if (key->empty()) {
            console.NotePress();
        } else {
            console.TypeKey(*key);
        }
    }
    return any;
}

bool WebHost::PresentPending(const console::Console& console) const {
    return !presentedOnce_ || console.ScreenVersion() != presentedVersion_;
}

void WebHost::Present(console::Console& console, std::int64_t nowNs, bool force) {
    if (!PresentPending(console) || (!force && nowNs < nextPresentNs_)) return;
    presentedVersion_ = console.ScreenVersion();
    presentedOnce_ = true;
    nextPresentNs_ = nowNs + FrameIntervalNs;
    if (console.Mode() == console::ScreenMode::WideMode) return;
    common::RenderIndexed(console, image_);
    std::vector<std::uint8_t>& rgba = RgbaPixels();
    rgba.resize(image_.pixels.size() * 4);
    std::size_t at = 0;
    for (const std::uint8_t index : image_.pixels) {
        const common::Rgb8& colour = image_.palette[index];
        rgba[at++] = colour.red;
        rgba[at++] = colour.green;
        rgba[at++] = colour.blue;
        rgba[at++] = 255;
    }
    PagePresent(rgba.data(), image_.widthPx, image_.heightPx);
}

bool WebHost::SleepUntil(console::Console& console, std::int64_t deadlineNs,
                         common::SleepPrecision precision) {
    std::int64_t remaining = deadlineNs - NowNs();
    // A timer ends a little late; the game's waits are timed to its tones.
    if (precision == common::SleepPrecision::ToTheMoment)
        remaining = remaining > TimerSlackNs ? remaining - TimerSlackNs : 0;
    // Held on its picture (a rest that waits, under the start gate), the
    // game shows the newest it has drawn.
    if (remaining > 0 && PageHolding()) Present(console, NowNs(), true);
    // The page's timers count whole milliseconds and may end a little early:
    // one more keeps a rest from ending just before its moment and resting again.
    PageRest(remaining > 0 ? static_cast<double>((remaining + NsPerMs - 1) / NsPerMs + 1) : 0.0);
    heldMs_ = PageHeldMs();
    return DeliverKeys(console);
}

void WebHost::SkipIdlePasses(console::Console&, const console::IdlePasses& passes) {
    loop_.SkipIdlePasses(passes);
}

void WebHost::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    console_ = &console;
    loop_.AfterCall(console, call, idle);
}

void WebHost::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    console_ = &console;
    loop_.WaitUntil(console, ns, end);
}

void WebHost::QueueTone(const console::ToneEvent& tone) {
    if (!synth_) return;
    synth_->Add(tone);
    if (tone.frequencyHz != 0) PageWakeAudio();
}

void WebHost::StopTones(std::int64_t atNs) {
    if (synth_) synth_->StopAt(atNs);
}

bool WebHost::FillAudio(std::int16_t* out, int count, int) {
    if (!synth_) {
        std::fill(out, out + count, std::int16_t{0});
        return false;
    }
    // The samples rendered now stand a fixed lag behind the game's clock; a
    // synthesiser that fell behind (the page was busy or hidden) is put back
    // on time while the speaker is silent, or after a long stall regardless.
    const std::int64_t target = synth_->FirstSampleAtOrAfter(NowNs()) - lagSamples_;
    const std::int64_t rendered = synth_->SamplesRendered();
    const auto wanted = static_cast<std::int64_t>(count);
    if (rendered < target - wanted) {
        if (synth_->SilentUntil(target) || rendered < target - synth_->SampleRateHz() / 5)
            synth_->SkipTo(target);
    } else if (rendered > target + synth_->SampleRateHz() / 1000 && synth_->SilentUntil(rendered + wanted)) {
        const auto early = static_cast<std::size_t>(std::min(rendered - target, wanted));
        std::fill(out, out + early, std::int16_t{0});
        synth_->Render(out + early, static_cast<std::size_t>(count) - early);
        return true;
    }
    synth_->Render(out, static_cast<std::size_t>(count));
    return !synth_->SilentUntil(std::numeric_limits<std::int64_t>::max());
}

bool WebHost::SaveScreenshot(const std::string& path) {
    return console_ != nullptr && common::WriteScreenPng(*console_, path).Ok();
}

std::string WebHost::CellsText() const {
    return console_ != nullptr ? common::ScreenCellsText(*console_) : std::string();
}

void WebHost::ShowFinal() {
    if (console_ != nullptr) Present(*console_, NowNs(), true);
}

}  // namespace host::web

// The page's calls into the host.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vormlin_web_key(const char* name) {
    if (host::web::WebHost* host = host::web::WebHost::Current()) host->PageKey(name);
}

// `action`: 0 a press, 1 a drag, 2 a release; the cell's row 1-25 and column 1-40.
EMSCRIPTEN_KEEPALIVE void vormlin_web_pointer(int action, int row, int column) {
    host::web::WebHost* host = host::web::WebHost::Current();
    if (host == nullptr || action < 0 || action > 2) return;
    host->PagePointer(console::PointerEvent{static_cast<console::PointerAction>(action), row, column});
}

EMSCRIPTEN_KEEPALIVE int vormlin_web_audio(std::int16_t* out, int count, int sampleRateHz) {
    host::web::WebHost* host = host::web::WebHost::Current();
    if (host == nullptr) {
        std::fill(out, out + count, std::int16_t{0});
        return 0;
    }
    return host->FillAudio(out, count, sampleRateHz) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int vormlin_web_screenshot(const char* path) {
    host::web::WebHost* host = host::web::WebHost::Current();
    return host != nullptr && host->SaveScreenshot(path) ? 1 : 0;
}

// The screen's characters (UTF-8), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vormlin_web_cells() {
    static std::string text;
    host::web::WebHost* host = host::web::WebHost::Current();
    text = host != nullptr ? host->CellsText() : std::string();
    return text.c_str();
}

}  // extern "C"
