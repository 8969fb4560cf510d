#pragma once
// What the fuzz targets share. Each target is one entry that takes the bytes of
// one input (a level index, a level file, a score file, a logo, a headless
// script, a command line, a settings file) and runs them through the game's own readers (or
// the level checker), then checks what came out. Built for libFuzzer, a target's file also defines
// LLVMFuzzerTestOneInput (VORMLIN_FUZZ_MAIN), and a failed check aborts so that
// the fuzzer keeps the input; in the replay tests the same entries run on the
// kept inputs without libFuzzer, and a failed check is reported to the test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

int LevelIndexInput(const std::uint8_t* data, std::size_t size);
int LevelFileInput(const std::uint8_t* data, std::size_t size);
int ScoreFileInput(const std::uint8_t* data, std::size_t size);
int LogoInput(const std::uint8_t* data, std::size_t size);
int ScriptInput(const std::uint8_t* data, std::size_t size);
int CommandTextInput(const std::uint8_t* data, std::size_t size);
int CheckerInput(const std::uint8_t* data, std::size_t size);
int SettingsInput(const std::uint8_t* data, std::size_t size);
int EditorLevelInput(const std::uint8_t* data, std::size_t size);
int LevelSetInput(const std::uint8_t* data, std::size_t size);

// Called for every failed check; the default prints it and aborts.
using FailureHandler = void (*)(const char* file, int line, const char* condition);
void SetFailureHandler(FailureHandler handler);
void Fail(const char* file, int line, const char* condition);

// A directory of this process's own for the files a target must write, made
// on first use (in memory where the system offers it) and removed at exit.
const std::string& ScratchDir();

// Writes `bytes` to `path`, replacing it; false when it cannot.
bool WriteFileBytes(const std::string& path, std::string_view bytes);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

#define FUZZ_CHECK(condition)                                           \
    do {                                                                \
        if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition); \
    } while (false)

#ifdef VORMLIN_FUZZ_MAIN
#define VORMLIN_FUZZ_TARGET(entry)                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return entry(data, size);                                                       \
    }
#else
#define VORMLIN_FUZZ_TARGET(entry)
#endif
