// For ./bench: the memory a headless key script takes once it is read, without
// the program around it. Reads the script as the headless host does and prints
// what the parsed commands hold by their own count, the heap they hold once
// read (from malloc's own figures), and how much the program's resident
// memory grew while it was read, at its peak (VmHWM) and at the end (VmRSS).
//
//   script_memory SCRIPT

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/common/script/script.h"

namespace {

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
std::size_t StatusBytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    std::size_t kib = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0) kib = std::strtoull(line + length, nullptr, 10);
    }
    std::fclose(status);
    return kib * 1024;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: script_memory SCRIPT\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = StatusBytes("VmRSS:");
    const auto loaded = host::common::LoadScript(path);
    const std::size_t heapAfter = HeapInUse();
    const std::size_t residentAfter = StatusBytes("VmRSS:");
    const std::size_t residentPeak = StatusBytes("VmHWM:");
    if (!loaded.Ok()) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], loaded.Failure().Line(),
                     loaded.Failure().Text().c_str());
        return 1;
    }
    const host::common::Script& script = loaded.Value();
    std::printf("commands %zu\nparsed_bytes %zu\nheld_bytes %zu\ngrown_bytes %zu\npeak_bytes %zu\n",
                script.commands.size(), script.commands.MemoryBytes(), heapAfter - heapBefore,
                residentAfter - residentBefore, residentPeak - residentBefore);
    return 0;
}
