#pragma once
// Game files whose reads fail midway, as on a failing disk: the real files on
// the disk, except that the stream of every file opened fails after a chosen
// number of bytes, either as the game's own files fail (the stream ends and
// goes bad) or as the standard file streams of the library do (the buffer
// throws). Header-only, like the rest of tests/support/.

#include <ios>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/game_files.h"
#include "host/common/posix_game_files.h"

namespace testsupport {

enum class ReadFault { GoesBad, Throws };

class FailingFiles : public host::common::PosixGameFiles {
public:
    FailingFiles(std::size_t failAfterBytes, ReadFault fault)
        : failAfterBytes_(failAfterBytes), fault_(fault) {}

    console::FileResult Open(const std::string& path, std::unique_ptr<std::istream>& file) override {
        std::string bytes;
        const console::FileResult read = ReadAll(path, 1 << 24, bytes);
        file.reset();
        if (read != console::FileResult::Done) return read;
        file = std::make_unique<FailingStream>(bytes.substr(0, failAfterBytes_), fault_);
        ++opened;
        return console::FileResult::Done;
    }

    int opened = 0;

private:
    class FailingStream : public std::istream {
    public:
        FailingStream(std::string bytes, ReadFault fault)
            : std::istream(nullptr), buffer_(std::move(bytes), fault, *this) {
            rdbuf(&buffer_);
        }

    private:
        class Buffer : public std::streambuf {
        public:
            Buffer(std::string bytes, ReadFault fault, std::istream& owner)
                : bytes_(std::move(bytes)), fault_(fault), owner_(owner) {
                setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
            }

        protected:
            int_type underflow() override {
                if (fault_ == ReadFault::Throws) throw std::ios_base::failure("error reading the file");
                owner_.setstate(std::ios::badbit);
                return traits_type::eof();
            }

        private:
            std::string bytes_;
            ReadFault fault_;
            std::istream& owner_;
        };
        Buffer buffer_;
    };

    std::size_t failAfterBytes_;
    ReadFault fault_;
};

}  // namespace testsupport
