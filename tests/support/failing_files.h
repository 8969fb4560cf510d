#pragma once
// Game files whose reads fail midway, as on a failing disk: the real files on
// the disk, except that every file opened fails after a chosen number of
// bytes, either as the game's own files fail (the input ends, failed) or by
// a reader that throws. Header-only, like the rest of tests/support/.

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/game_files.h"
#include "host/common/system/posix_game_files.h"

namespace testsupport {

enum class ReadFault { GoesBad, Throws };

class FailingFiles : public host::common::PosixGameFiles {
public:
    FailingFiles(std::size_t failAfterBytes, ReadFault fault)
        : failAfterBytes_(failAfterBytes), fault_(fault) {}

    console::FileResult Open(const std::string& path, std::unique_ptr<console::FileInput>& file) override {
        std::string bytes;
        const console::FileResult read = ReadAll(path, 1 << 24, bytes);
        file.reset();
        if (read != console::FileResult::Done) return read;
        file = std::make_unique<FailingInput>(bytes.substr(0, failAfterBytes_), fault_);
        ++opened;
        return console::FileResult::Done;
    }

    int opened = 0;

private:
    // The bytes a few at a time, then the fault.
    class FailingInput : public console::FileInput {
    public:
        FailingInput(std::string bytes, ReadFault fault)
            : console::FileInput(buffer_, sizeof buffer_), bytes_(std::move(bytes)), fault_(fault) {}

    protected:
        std::size_t Fill(char* to, std::size_t capacity) override {
            if (given_ == bytes_.size()) {
                if (fault_ == ReadFault::Throws) throw std::runtime_error("error reading the file");
                Fail();
                return 0;
            }
            const std::size_t n = std::min(capacity, bytes_.size() - given_);
            std::memcpy(to, bytes_.data() + given_, n);
            given_ += n;
            return n;
        }

    private:
        char buffer_[7];
        std::string bytes_;
        std::size_t given_ = 0;
        ReadFault fault_;
    };

    std::size_t failAfterBytes_;
    ReadFault fault_;
};

}  // namespace testsupport
