// A level set packed for a link and unpacked again: the bundled set round
// trip, the link's letters, and parcels from strangers refused with a reason.

#include "host/common/levels/level_set.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "host/common/levels/level_link.h"
#include "host/common/system/posix_game_files.h"

namespace {

using host::common::LevelSet;
using host::common::PackLevelSet;
using host::common::UnpackLevelSet;

// Takes the bundled level set through a link and back, then hands made-up parcels to
// UnpackLevelSet and pins the exact refusal message for each. UnBase64Url and Inflate are the
// test's own decoders, applied in that order to undo what ExportLink did, and the outcome must
// equal PackLevelSet of the same files. Index and File build the parcel text for the refusal
// table.
const std::string DataDir = VORMLIN_SOURCE_DATA_DIR;

std::string Inflate(const std::string& deflated) {
    z_stream stream{};
    // Negative window bits ask zlib for raw deflate with a 32 KiB window, so a stream with a zlib
    // header or checksum trailer would not pass here.
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    // The output must fit these 4 MiB whole, because inflate is called just once and the buffer
    // never grows.
    std::string out(4u << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END comes back only when the stream's own end was reached, so cut-off input or a
    // full buffer fails here.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// Gathers six bits a letter and gives out a byte whenever eight are there. Each letter must be in
// the alphabet, which the caller checks beforehand.
std::string UnBase64Url(const std::string& text) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        value = (value << 6) | static_cast<unsigned>(letters.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // For "Zg", 25 and 32 make the twelve bits 1632; shifted right by 4 that is 102, 'f',
            // and the four bits left over are dropped as filling.
            bytes += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return bytes;
}

TEST(LevelSet, TheBundledSetTravelsWholeInAFewKilobytes) {
    host::common::PosixGameFiles files;
    // The path is spelled in lower case here and in upper case for ExportLink below; the set names
    // its index in upper case all the same.
    const LevelSet set = host::common::ReadLevelSet(files, DataDir + "/nvlevels.li");
    ASSERT_TRUE(set.result.Ok()) << set.result.Message();
    // Stops the test on a wrong count, since the lines below index into the files.
    ASSERT_EQ(set.files.size(), 13u);
    EXPECT_EQ(set.files[0].name, "NVLEVELS.LI");
    EXPECT_EQ(set.files[1].name, "ARENA01.LEV");

    std::string link;
    ASSERT_TRUE(
        host::common::ExportLink(files, DataDir + "/NVLEVELS.LI", "https://example.org/play/?x=1#old", link)
            .Ok());
    // The query stays, while the old fragment "#old" gives way to the levels.
    const std::string prefix = "https://example.org/play/?x=1#levels=";
    // Must be an ASSERT: on a link shorter than the prefix the next substr would throw.
    ASSERT_EQ(link.substr(0, prefix.size()), prefix);
    const std::string letters = link.substr(prefix.size());
    EXPECT_LT(letters.size(), 4096u);
    EXPECT_EQ(letters.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    const std::string parcel = Inflate(UnBase64Url(letters));
    EXPECT_EQ(parcel, PackLevelSet(set.files));
    const LevelSet back = UnpackLevelSet(parcel);
    ASSERT_TRUE(back.result.Ok()) << back.result.Message();
    ASSERT_EQ(back.files.size(), set.files.size());
    for (std::size_t i = 0; i < set.files.size(); ++i) EXPECT_EQ(back.files[i].bytes, set.files[i].bytes);
}

// One, two and three bytes give two, three and four letters, with no '=' to fill up the group.
TEST(LevelSet, Base64UrlHasNoPadding) {
    EXPECT_EQ(host::common::Base64Url(""), "");
    EXPECT_EQ(host::common::Base64Url("f"), "Zg");
    EXPECT_EQ(host::common::Base64Url("fo"), "Zm8");
    EXPECT_EQ(host::common::Base64Url("foo"), "Zm9v");
    // The bits regroup as 62, 63 and 60, which reaches both letters that differ from plain Base64:
    // '-' and '_'.
    EXPECT_EQ(host::common::Base64Url("\xfb\xff"), "-_8");
}

// The count is passed apart from the names, not taken from them.
std::string Index(int count, const std::string& names) { return std::to_string(count) + "\r\n" + names; }
// File("B.LEV", "x") gives "1 B.LEV", a newline, then "x"; the length counts the bytes alone.
std::string File(const std::string& name, const std::string& bytes) {
    return std::to_string(bytes.size()) + ' ' + name + '\n' + bytes;
}

TEST(LevelSet, ParcelsFromStrangersAreRefusedWithTheirReason) {
    const std::string header = host::common::LevelSetHeader;
    std::string manyNames;
    std::string manyFiles;
    // 65 is one level over the limit of 64. With all the files present the parcel fails on its
    // file count; with the index alone it gets as far as the index's own limit.
    for (int i = 0; i < 65; ++i) {
        const std::string name = "L" + std::to_string(i) + ".LEV";
        manyNames += name + "\r\n";
        manyFiles += File(name, "x");
    }
    // Fills the size limit by itself, so the header in front takes the parcel over it.
    const std::string big(host::common::MaxLevelSetBytes, 'x');
    struct Case {
        std::string parcel;
        std::string reason;
    };
    // The cases with hand-written lengths break the framing: "5 A.LI" promises five bytes where
    // three follow and is cut short, while a length that is no number, negative or too big is
    // damage.
    const Case cases[] = {
        {"", "this is no Vormlin level set"},
        {"VORMLIN-LEVELS 2\n", "this is no Vormlin level set"},
        {header, "the level set holds no index"},
        {header + "5 A.LI\n1\r\n", "the level set is cut short"},
        {header + "x A.LI\n", "the level set is damaged"},
        {header + "-1 A.LI\n", "the level set is damaged"},
        {header + "99999999999999999999999 A.LI\n", "the level set is damaged"},
        {header + "3 A.LI", "the level set is damaged"},
        {header + "3 ../A.LI\n1\r\n", "the level set holds a file name that is not plain"},
        {header + "3 A\x1b]0;x.LI\n1\r\n", "the level set holds a file name that is not plain"},
        {header + File("A.LI", Index(1, "B.LEV\r\n")) + File("B.LEV", "x") + File("b.lev", "x"),
         "the level set holds b.lev twice"},
        {header + File("A.LI", Index(1, "B.LEV\r\n")),
         "the level set's files are not the ones its index names"},
        {header + File("A.LI", Index(1, "B.LEV\r\n")) + File("C.LEV", "x"),
         "the level set's files are not the ones its index names"},
        {header + File("A.LI", Index(1, "..\\B.LEV\r\n")) + File("B.LEV", "x"),
         "the index names a file outside its own folder"},
        {header + "3 A.LI\n0\r\n", "the index names no level file"},
        {header + File("A.LI", Index(65, manyNames)) + manyFiles,
         "the level set holds more files than 64 levels need"},
        {header + File("A.LI", Index(65, manyNames)),
         "the index names 65 levels: a shared set holds at most 64"},
        {header + File("A.LI", Index(1, "NVLEVELS.LI\r\n")) + File("NVLEVELS.LI", "x"),
         "the index names an index (NVLEVELS.LI) as a level"},
        {header + big, "the level set is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        const LevelSet set = UnpackLevelSet(c.parcel);
        EXPECT_FALSE(set.result.Ok()) << c.reason;
        EXPECT_EQ(set.result.Message(), c.reason);
        // A refused parcel leaves no files behind, even when some were well formed before the
        // fault.
        EXPECT_TRUE(set.files.empty());
    }
}

}  // namespace
