// The bytes of an open file: taken one at a time or in blocks across the
// buffer's refills, every byte value whole, a read that fails ending them, and
// no more read than the game's bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/game_files.h"

namespace {

using console::FileInput;
using namespace std::string_literals;

enum class Fault { None, Fails, Throws };

// A file given a few bytes at a time, through a buffer of `capacity` bytes,
// whose read after its last byte fails as `fault` says.
class ChunkedInput : public FileInput {
public:
    ChunkedInput(std::string bytes, std::size_t capacity, Fault fault)
        : FileInput(buffer_, capacity), bytes_(std::move(bytes)), fault_(fault) {}

    int fills = 0;
    int releases = 0;

protected:
    std::size_t Fill(char* to, std::size_t capacity) override {
        ++fills;
        if (given_ == bytes_.size()) {
            if (fault_ == Fault::Throws) throw std::runtime_error("the disk failed");
            if (fault_ == Fault::Fails) Fail();
            return 0;
        }
        const std::size_t n = std::min(capacity, bytes_.size() - given_);
        std::memcpy(to, bytes_.data() + given_, n);
        given_ += n;
        return n;
    }
    void Release() override { ++releases; }

private:
    char buffer_[16] = {};
    std::string bytes_;
    std::size_t given_ = 0;
    Fault fault_;
};

// Every byte of `in`, taken one at a time.
std::vector<int> TakeAll(FileInput& in) {
    std::vector<int> bytes;
    for (int c = in.Take(); c != FileInput::End; c = in.Take()) bytes.push_back(c);
    return bytes;
}

const std::string EveryKind = "a\0\x7f\x80\xff\r\n"s;
const std::vector<int> EveryKindValues = {'a', 0, 127, 128, 255, '\r', '\n'};

TEST(FileInput, GivesEveryByteAsItsValueFromZeroTo255) {
    // Given the same bytes held in memory and read from a file in chunks of
    // one, three and sixteen bytes
    for (const std::size_t capacity : {1u, 3u, 16u}) {
        ChunkedInput file(EveryKind, capacity, Fault::None);
        // When they are taken one at a time, Then each comes back whole, never negative
        EXPECT_EQ(file.Peek(), 'a') << capacity;
        EXPECT_EQ(file.Peek(), 'a') << capacity;
        EXPECT_EQ(TakeAll(file), EveryKindValues) << capacity;
        EXPECT_EQ(file.Peek(), FileInput::End) << capacity;
        EXPECT_FALSE(file.Failed()) << capacity;
    }
    console::TextInput text(EveryKind);
    EXPECT_EQ(TakeAll(text), EveryKindValues);
    EXPECT_EQ(text.Peek(), FileInput::End);
    EXPECT_FALSE(text.Failed());
}

TEST(FileInput, ReadsAndSkipsBlocksAcrossRefillsUpToTheEnd) {
    struct Step {
        enum Kind { Read, Skip, Take } kind;
        std::size_t count;
        std::string got;  // what Read copies, or the byte taken
        std::size_t there;
    };
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::vector<Step> steps = {
        {Step::Read, 5, "01234", 5},
        {Step::Skip, 10, "", 10},
        {Step::Take, 1, "f", 1},
        {Step::Read, 0, "", 0},
        {Step::Read, 12, "ghijklmnopqr", 12},
        {Step::Skip, 0, "", 0},
        {Step::Read, 100, "stuvwxyz", 8},  // past the end: what there was
        {Step::Read, 4, "", 0},
        {Step::Skip, 4, "", 0},
    };
    for (const std::size_t capacity : {1u, 7u, 16u}) {
        ChunkedInput file(bytes, capacity, Fault::None);
        console::TextInput text(bytes);
        for (FileInput* in : {static_cast<FileInput*>(&file), static_cast<FileInput*>(&text)}) {
            for (const Step& step : steps) {
                if (step.kind == Step::Read) {
                    std::string to(step.count, '?');
                    EXPECT_EQ(in->Read(to.data(), step.count), step.there) << capacity;
                    EXPECT_EQ(to.substr(0, step.there), step.got) << capacity;
                } else if (step.kind == Step::Skip) {
                    EXPECT_EQ(in->Skip(step.count), step.there) << capacity;
                } else {
                    EXPECT_EQ(in->Take(), step.got[0]) << capacity;
                }
            }
            EXPECT_FALSE(in->Failed());
        }
    }
}

TEST(FileInput, AReadThatFailsEndsTheBytesThereAndIsRemembered) {
    // Given a file whose read fails after four bytes, once by telling so and
    // once by throwing
    for (const Fault fault : {Fault::Fails, Fault::Throws}) {
        ChunkedInput file("abcd", 3, fault);
        // When it is read, Then the four bytes come and then the end, failed
        char to[8];
        EXPECT_EQ(file.Read(to, 2), 2u);
        EXPECT_FALSE(file.Failed());
        EXPECT_EQ(file.Skip(1), 1u);
        EXPECT_EQ(file.Take(), 'd');
        EXPECT_FALSE(file.Failed());
        EXPECT_EQ(file.Peek(), FileInput::End);
        EXPECT_TRUE(file.Failed());
        // And the failed read is never tried again
        const int fills = file.fills;
        EXPECT_EQ(file.Read(to, 8), 0u);
        EXPECT_EQ(file.Skip(8), 0u);
        EXPECT_EQ(file.Take(), FileInput::End);
        EXPECT_EQ(file.fills, fills);
        EXPECT_TRUE(file.Failed());
    }
}

TEST(FileInput, AFileAtItsEndIsNotAskedAgain) {
    ChunkedInput file("ab", 16, Fault::None);
    EXPECT_EQ(TakeAll(file).size(), 2u);
    EXPECT_EQ(file.Peek(), FileInput::End);
    EXPECT_EQ(file.Take(), FileInput::End);
    EXPECT_EQ(file.fills, 2);
}

TEST(FileInput, CloseLetsGoOfTheFileOnceAndEndsTheBytes) {
    // Given a file read only partly
    ChunkedInput file("abcdef", 4, Fault::None);
    EXPECT_EQ(file.Take(), 'a');
    // When it is closed, twice
    file.Close();
    file.Close();
    // Then it let go once, and the rest is never read
    EXPECT_EQ(file.releases, 1);
    EXPECT_EQ(file.Peek(), FileInput::End);
    char to[4];
    EXPECT_EQ(file.Read(to, 4), 0u);
    EXPECT_EQ(file.fills, 1);
    EXPECT_FALSE(file.Failed());
    // And a text held in memory closes the same way
    console::TextInput text("abc");
    text.Close();
    EXPECT_EQ(text.Take(), FileInput::End);
}

// A file of `size` bytes of 'x' that fills as much as it is asked for.
class EndlessInput : public FileInput {
public:
    explicit EndlessInput(std::uint64_t size) : FileInput(buffer_, sizeof buffer_), left_(size) {}

protected:
    std::size_t Fill(char* to, std::size_t capacity) override {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left_));
        std::memset(to, 'x', n);
        left_ -= n;
        return n;
    }

private:
    char buffer_[65536] = {};
    std::uint64_t left_;
};

TEST(FileInput, NoMoreThanTheBoundIsReadAndAFileBeyondItHasFailed) {
    constexpr std::uint64_t Bound = console::MaxGameFileBytes;
    struct Case {
        std::uint64_t size;
        std::uint64_t read;
        bool failed;
    };
    const Case cases[] = {
        {Bound - 1, Bound - 1, false},
        {Bound, Bound, false},
        {Bound + 1, Bound, true},
        {std::uint64_t{1} << 40, Bound, true},  // a sparse file of a terabyte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Given a file of that many bytes
        EndlessInput in(c.size);
        // When it is skipped through to its end, Then no more than the bound is read
        EXPECT_EQ(in.Skip(~std::uint64_t{0}), c.read);
        EXPECT_EQ(in.Failed(), c.failed);
        EXPECT_EQ(in.Take(), FileInput::End);
    }
    // A file read a byte at a time meets the bound at the same byte.
    EndlessInput bytes(Bound + 5);
    std::uint64_t taken = 0;
    while (bytes.Take() != FileInput::End) ++taken;
    EXPECT_EQ(taken, Bound);
    EXPECT_TRUE(bytes.Failed());
}

}  // namespace
