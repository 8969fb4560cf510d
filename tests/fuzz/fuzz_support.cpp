/*
 * Failed checks go through one replaceable handler, and control goes back to the target when that
 * handler returns. The scratch directory's path stays empty until the directory exists, so later
 * calls return the stored path and the exit handler knows what to remove.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

void AbortOnFailure(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

FailureHandler failureHandler = AbortOnFailure;

std::string scratchDir;

void RemoveScratchDir() {
    std::error_code ignored;
    if (!scratchDir.empty()) std::filesystem::remove_all(scratchDir, ignored);
}

}  // namespace

void SetFailureHandler(FailureHandler handler) {
    failureHandler = handler != nullptr ? handler : AbortOnFailure;
}

void Fail(const char* file, int line, const char* condition) { failureHandler(file, line, condition); }

const std::string& ScratchDir() {
    if (!scratchDir.empty()) return scratchDir;
    namespace fs = std::filesystem;
    std::error_code error;
    // Targets write a file for every input: memory is much faster than a disk.
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path();
    const fs::path dir = base / ("vormlin-fuzz-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. The next call sets error
    // anew, so only a failure to create the directory aborts.
    fs::remove_all(dir, error);
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "cannot make the scratch directory %s: %s\n", dir.c_str(),
                     error.message().c_str());
        std::abort();
    }
    scratchDir = dir.string();
    std::atexit(RemoveScratchDir);
    return scratchDir;
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // catches buffered bytes that fail to flush.
    return std::fclose(file) == 0 && written;
}

}  // namespace fuzz
