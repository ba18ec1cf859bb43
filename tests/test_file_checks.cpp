// Data files that SDL and its libraries would mishandle, made here byte by byte: sound
// headers SDL 1.2's converter cannot take, lengths past the file or over the memory budget,
// pictures whose headers give huge sides, and things that are not regular files (a FIFO, a
// folder, a device). Each is refused with its one load report line, its slot stays empty,
// nothing blocks and the process does not grow.
#include <spritefw/sound.h>
#include <spritefw/sprite_base.h>
#include "report/report_internal.h"
#include "sound/sound_state_internal.h"
#include "text/text_state_internal.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Bytes beyond the value's eight are zero.
char ByteOf(std::uint64_t value, int i)
{
    // Shifting a 64-bit value by 64 or more is undefined, so i is tested first. The 12-byte and
    // 24-byte runs of zeros in OggVorbis and BmpHeader depend on this.
    return i < 8 ? static_cast<char>((value >> (8 * i)) & 0xff) : '\0';
}

void PutLe(std::string &out, std::uint64_t value, int bytes)
{
    // Lowest byte first: 0x010a in 2 bytes becomes 0a 01. A value wider than the field loses its
    // high bytes without a word, so the caller keeps to the field's range.
    for (int i = 0; i < bytes; i++)
        out += ByteOf(value, i);
}

void PutBe(std::string &out, std::uint64_t value, int bytes)
{
    // Counting down puts the highest byte first: 17 in 2 bytes becomes 00 11.
    for (int i = bytes - 1; i >= 0; i--)
        out += ByteOf(value, i);
}

// The defaults describe a well-formed file, so a case changes just the field it is about. The two
// lengths are separate so that a header can promise more data than the file holds.
struct WavHeader {
    int tag = 1, channels = 1, rate = 11025, bits = 8;
    std::uint32_t dataLength = 64; // as the header says
    std::size_t dataWritten = 64;  // as the file holds
};

std::string Wav(const WavHeader &h)
{
    std::string out = "RIFF";
    // The 36 bytes are "WAVE" (4), the format chunk with its head (8 + 16) and the head of the
    // data chunk (8). The RIFF size leaves out its own 8 bytes, so a default file of 44 + 64 = 108
    // bytes says 100.
    PutLe(out, 36 + h.dataLength, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, static_cast<std::uint64_t>(h.tag), 2);
    PutLe(out, static_cast<std::uint64_t>(h.channels), 2);
    PutLe(out, static_cast<std::uint64_t>(h.rate), 4);
    // A sample takes at least one byte here, and 12 bits round down to one. With 0 channels the
    // frame size and the byte rate both come out as 0, so such a header is consistently wrong.
    const int frameBytes = h.channels * (h.bits / 8 > 0 ? h.bits / 8 : 1);
    PutLe(out, static_cast<std::uint64_t>(h.rate) * static_cast<std::uint64_t>(frameBytes), 4);
    PutLe(out, static_cast<std::uint64_t>(frameBytes), 2);
    PutLe(out, static_cast<std::uint64_t>(h.bits), 2);
    out += "data";
    PutLe(out, h.dataLength, 4);
    // 0x80 is the middle of the unsigned 8-bit range, which is silence.
    return out + std::string(h.dataWritten, '\x80');
}

// An AIFF of 8-bit mono frames; the rate as an 80-bit extended float of a whole number.
std::string Aiff(int channels, std::uint32_t rate, std::uint32_t frames, std::size_t dataBytes)
{
    std::string comm = "COMM";
    // 18 is 2 for the channels, 4 for the frames, 2 for the sample size and 10 for the rate.
    PutBe(comm, 18, 4);
    PutBe(comm, static_cast<std::uint64_t>(channels), 2);
    PutBe(comm, frames, 4);
    PutBe(comm, 8, 2);
    int exponent = 0;
    // Finds the position of the highest set bit. For 11025 it stops at 13, since 8192 <= 11025 <
    // 16384. A rate of 0 has no such bit and is written as ten zero bytes.
    while (rate != 0 && (rate >> exponent) > 1)
        exponent++;
    PutBe(comm, rate == 0 ? 0 : static_cast<std::uint64_t>(16383 + exponent), 2);
    // The extended format stores its leading 1 explicitly, so the rate is moved up until that bit
    // is bit 63. For 11025 the shift is 50 and the biased exponent is 16383 + 13 = 16396.
    PutBe(comm, rate == 0 ? 0 : static_cast<std::uint64_t>(rate) << (63 - exponent), 8);
    std::string ssnd = "SSND";
    // The 8 extra bytes are the offset and block size fields, both zero, that stand before the
    // samples. Chunks of odd length would need a pad byte, which is not added, so dataBytes should
    // be even.
    PutBe(ssnd, 8 + dataBytes, 4);
    PutBe(ssnd, 0, 8);
    ssnd += std::string(dataBytes, '\0');
    std::string out = "FORM";
    PutBe(out, 4 + comm.size() + ssnd.size(), 4);
    return out + "AIFF" + comm + ssnd;
}

std::string Svx(std::uint32_t rate, std::uint32_t samples, std::size_t bodyBytes)
{
    std::string vhdr = "VHDR";
    // 20 is 4 for the sample count, 8 left zero, 2 for the rate, 2 for the octave and compression
    // bytes and 4 for the volume. The rate has 16 bits, so 65535 is the highest that fits.
    PutBe(vhdr, 20, 4);
    PutBe(vhdr, samples, 4);
    PutBe(vhdr, 0, 8);
    PutBe(vhdr, rate, 2);
    // The length is given because the second byte is zero and would otherwise end the string.
    vhdr += std::string("\x01\x00", 2);
    PutBe(vhdr, 0x10000, 4);
    std::string body = "BODY";
    PutBe(body, bodyBytes, 4);
    body += std::string(bodyBytes, '\0');
    std::string out = "FORM";
    PutBe(out, 4 + vhdr.size() + body.size(), 4);
    return out + "8SVX" + vhdr + body;
}

std::string VocStart()
{
    std::string out("Creative Voice File\x1a", 20);
    // The first block starts at byte 26: 20 bytes of signature and three 2-byte fields.
    PutLe(out, 26, 2);
    PutLe(out, 0x010a, 2);
    // A check on the version before it: the complement of 0x010a plus 0x1234, cut to 16 bits, is
    // 0x1129.
    PutLe(out, 0x1129, 2);
    return out;
}

// One block of type 9: rate, bits, channels, 8-bit unsigned samples.
std::string VocNewFormat(std::uint32_t rate, int bits, int channels, std::size_t samples)
{
    std::string out = VocStart();
    out += '\x09';
    // The block length has three bytes and covers the 12 bytes of fields that follow (4 + 1 + 1 +
    // 2 + 4) and the samples.
    PutLe(out, 12 + samples, 3);
    PutLe(out, rate, 4);
    out += static_cast<char>(bits);
    out += static_cast<char>(channels);
    PutLe(out, 0, 2);
    PutLe(out, 0, 4);
    out += std::string(samples, '\x80');
    // A block of type 0 ends the file. It is added as a char, because an empty string literal
    // would add nothing.
    return out + '\0';
}

// Silence blocks of 65536 frames each: 6 bytes of file per 64 KiB of sound.
std::string VocSilence(int blocks)
{
    std::string out = VocStart();
    for (int i = 0; i < blocks; i++) {
        out += '\x03';
        PutLe(out, 3, 3);
        // The count is stored less one, so 0xffff stands for 65536 frames.
        PutLe(out, 0xffff, 2);
        // The rate byte is 256 - 1000000 / rate: 0xa6 is 166, and 1000000 / 90 gives 11111.
        out += static_cast<char>(0xa6); // 11111 Hz
    }
    return out + '\0';
}

// The first page of an Ogg stream holding a Vorbis identification header.
std::string OggVorbis(int channels, std::uint32_t rate)
{
    std::string packet = "\x01vorbis";
    PutLe(packet, 0, 4);
    packet += static_cast<char>(channels);
    PutLe(packet, rate, 4);
    PutLe(packet, 0, 12);
    packet += '\xb8';
    packet += '\x01';
    std::string out = "OggS";
    out += '\0';
    out += '\x02';
    PutLe(out, 0, 8);
    PutLe(out, 1, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    out += '\x01';
    // One length byte is enough for a packet shorter than 255 bytes. This one has 30: 7 + 4 + 1 +
    // 4 + 12 + 2.
    out += static_cast<char>(packet.size());
    return out + packet;
}

std::string PngHeader(std::uint32_t width, std::uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    PutBe(out, 13, 4);
    out += "IHDR";
    PutBe(out, width, 4);
    PutBe(out, height, 4);
    // 8 bits a channel, RGB without alpha. The explicit length keeps the zero bytes.
    out += std::string("\x08\x02\x00\x00\x00", 5);
    PutBe(out, 0, 4); // the CRC, not looked at before the size
    PutBe(out, 2, 4);
    out += "IDAT";
    // The image data is just the two-byte zlib header. The file has no pixels, so what the tests
    // see comes from the sizes in the header.
    out += std::string("\x78\x9c", 2);
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
    out += "IEND";
    PutBe(out, 0, 4);
    return out;
}

std::string GifHeader(std::uint32_t width, std::uint32_t height)
{
    std::string out = "GIF89a";
    PutLe(out, width, 2);
    PutLe(out, height, 2);
    // No global colour table, and the trailer follows at once: the file has a screen size but no
    // image.
    out += std::string("\x00\x00\x00", 3);
    return out + ';';
}

std::string JpegHeader(std::uint32_t width, std::uint32_t height)
{
    std::string out("\xff\xd8\xff\xc0", 4);
    // The segment length counts itself: 2 + 1 for the precision + 4 for the sides + 1 for the
    // component count + 3 x 3 for the components = 17. The height comes before the width, unlike
    // in the other formats here.
    PutBe(out, 17, 2);
    out += '\x08';
    PutBe(out, height, 2);
    PutBe(out, width, 2);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return out + std::string("\xff\xd9", 2);
}

std::string BmpHeader(std::int32_t width, std::int32_t height)
{
    std::string out = "BM";
    // 54 is the 14-byte file header and the 40-byte info header. The file ends there, so it is
    // also the offset of the pixels that never come.
    PutLe(out, 54, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 24);
    return out;
}

// How a case's file is made in the working directory under the name "file".
enum Make { BYTES, SPARSE_GIB, FIFO, FOLDER, DEVICE };

struct FileCase {
    // Also the last part of the test's name, so it must be unique in its list and hold nothing but
    // letters, digits and underscores.
    const char *name;
    Make make;
    std::string bytes;  // the file's bytes (for SPARSE_GIB, its header)
    const char *reason; // the report's reason, the part after "): "; null: it loads
};

// GoogleTest finds this by its name and prints the case's name in messages, instead of a dump of
// the struct's bytes.
void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

// The ASSERT macros return from the function, so it must be void. A failure here, called from
// SetUp, still keeps the test body from running.
void MakeFile(const FileCase &c, const ScopedTempDir &dir)
{
    const std::string path = dir.path() + "/file";
    switch (c.make) {
    case BYTES:
        dir.write("file", c.bytes);
        break;
    case SPARSE_GIB: {
        // The header is written first, then the file is stretched; the added part is a hole that
        // reads as zeros.
        dir.write("file", c.bytes);
        // 1 GiB on paper, a few KiB on disk.
        ASSERT_EQ(truncate(path.c_str(), std::int64_t{1} << 30), 0);
        break;
    }
    // Nobody writes to this FIFO, so a plain open for reading would block and hang the test.
    case FIFO:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case FOLDER:
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        break;
    // /dev/zero has no end, so reading it whole would never finish. Going through a link means the
    // type that counts is the target's, not the link's.
    case DEVICE:
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        break;
    }
}

// The peak never falls, so a buffer that was decoded and freed again still counts. A difference of
// two readings shows just what went above the earlier peak.
long PeakKib()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// More than this on top of what the process had means a file was decoded after all.
constexpr long GROWTH_LIMIT_KIB = 96 * 1024;

// The tests compare the whole report text, so these must match the framework's wording exactly.
// The cases keep pointers into them, which is why they live as long as the program.
const std::string NOT_REGULAR = "not a regular file (a FIFO, a device or a folder)";
const std::string BAD_RATE = "sound rate outside 2000 to 192000 Hz";
const std::string BAD_CHANNELS = "sound of no or more than two channels";

// Takes the header by value, so the caller's stays as it was. It reaches the int fields only; the
// two lengths are set directly.
WavHeader With(WavHeader h, int WavHeader::*field, int value)
{
    h.*field = value;
    return h;
}

std::vector<FileCase> SoundCases()
{
    const WavHeader good;
    WavHeader pastEnd;
    pastEnd.dataLength = 100000;
    WavHeader gib;
    // With the 44 header bytes this is exactly 1 GiB, the size MakeFile stretches the file to, so
    // the header and the file agree and the size alone is at fault.
    gib.dataLength = (1u << 30) - 44;
    gib.dataWritten = 0;
    WavHeader gibStereo = gib;
    gibStereo.channels = 2;
    gibStereo.bits = 16;
    gibStereo.rate = 22050;
    // The rate cases sit next to the limits: 1999 is refused and 2000 loads, and 192001 is one too
    // many. The cuts fall on chunk ends: 36 bytes of WAV stop before "data", 38 bytes of AIFF
    // before "SSND". The 4000 silence blocks stand for 262,144,000 frames, far over 8 MiB, in a
    // file of under 30 KB.
    return {
        {"Wav8BitMonoAt100Hz", BYTES, Wav(With(good, &WavHeader::rate, 100)), BAD_RATE.c_str()},
        {"Wav8BitMonoAt1999Hz", BYTES, Wav(With(good, &WavHeader::rate, 1999)), BAD_RATE.c_str()},
        {"WavAt0Hz", BYTES, Wav(With(good, &WavHeader::rate, 0)), BAD_RATE.c_str()},
        {"WavAt192001Hz", BYTES, Wav(With(good, &WavHeader::rate, 192001)), BAD_RATE.c_str()},
        {"WavOf0Channels", BYTES, Wav(With(good, &WavHeader::channels, 0)), BAD_CHANNELS.c_str()},
        {"WavOf3Channels", BYTES, Wav(With(good, &WavHeader::channels, 3)), BAD_CHANNELS.c_str()},
        {"WavOf12BitSamples", BYTES, Wav(With(good, &WavHeader::bits, 12)), "WAV of a sample size other than 8 or 16 bits"},
        {"WavDataPastTheEnd", BYTES, Wav(pastEnd), "WAV chunk runs past the end of the file"},
        {"SparseGibWav8BitMono", SPARSE_GIB, Wav(gib), "sound file larger than the 8 MiB an effect may take"},
        {"SparseGibWav16BitStereo", SPARSE_GIB, Wav(gibStereo), "sound file larger than the 8 MiB an effect may take"},
        {"WavWithoutDataChunk", BYTES, Wav(good).substr(0, 36), "WAV without a format or a data chunk"},
        {"WavWithoutFormatChunk", BYTES, std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20),
         "WAV without a format or a data chunk"},
        {"AiffWithoutSoundChunk", BYTES, Aiff(1, 11025, 0, 0).substr(0, 38), "AIFF without an SSND chunk"},
        {"AiffAt100Hz", BYTES, Aiff(1, 100, 64, 64), BAD_RATE.c_str()},
        {"AiffOf0Channels", BYTES, Aiff(0, 11025, 64, 64), BAD_CHANNELS.c_str()},
        {"AiffLongerThanItsData", BYTES, Aiff(1, 11025, 1u << 30, 64), "AIFF sound longer than its data"},
        {"SvxAt0Hz", BYTES, Svx(0, 64, 64), BAD_RATE.c_str()},
        {"SvxLongerThanItsData", BYTES, Svx(8000, 1u << 28, 64), "8SVX sound longer than its data"},
        {"VocAt100Hz", BYTES, VocNewFormat(100, 8, 1, 64), BAD_RATE.c_str()},
        {"VocOf0Channels", BYTES, VocNewFormat(11025, 8, 0, 64), BAD_CHANNELS.c_str()},
        {"VocOfSilenceBlocks", BYTES, VocSilence(4000), "sound larger than the 8 MiB an effect may take decoded"},
        {"OggVorbisAt100Hz", BYTES, OggVorbis(1, 100), BAD_RATE.c_str()},
        {"OggVorbisOf0Channels", BYTES, OggVorbis(0, 22050), BAD_CHANNELS.c_str()},
        {"Fifo", FIFO, "", NOT_REGULAR.c_str()},
        {"Folder", FOLDER, "", NOT_REGULAR.c_str()},
        {"Device", DEVICE, "", NOT_REGULAR.c_str()},
        {"GoodWav", BYTES, Wav(good), nullptr},
        {"GoodWavAt2000Hz", BYTES, Wav(With(good, &WavHeader::rate, 2000)), nullptr},
        {"GoodAiff", BYTES, Aiff(1, 11025, 64, 64), nullptr},
    };
}

class SoundFileCheck : public testing::TestWithParam<FileCase> {
protected:
    void SetUp() override
    {
        // The cases share the name "file" and a failure is told once, so each test starts with the
        // reports cleared.
        Report_Reset();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        MakeFile(GetParam(), dir);
    }
    void TearDown() override { SDL_Quit(); }
    // Made before SetUp and destroyed after TearDown, so SDL has shut down before the folder goes.
    ScopedTempDir dir;
};

TEST_P(SoundFileCheck, AnEffectIsRefusedWithOneLineAndItsSlotStaysEmpty)
{
    const FileCase &c = GetParam();
    // An S line fills an effect slot: file goes to slot 5, which is looked at below.
    dir.write("sounddat.lst", "S005 file\n");
    // Effects load inside Sound_Init, so the first reading comes before it.
    const long before = PeakKib();
    CaptureStderr();
    Sound_Init();
    const std::string err = GetCapturedStderr();
    // One bad file must not turn the sound off as a whole.
    ASSERT_EQ(Sound_State()->ready, 1);
    // Both sides are bools: the slot is filled exactly when the case expects no reason.
    EXPECT_EQ(Sound_State()->seChunks[5] != nullptr, c.reason == nullptr) << err;
    // Playing the slot must be harmless even when it is empty.
    Sound_PlaySE(5);
    Sound_Quit();
    EXPECT_LT(PeakKib() - before, GROWTH_LIMIT_KIB);
    if (c.reason == nullptr) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(err, "spritefw: cannot load sound effect \"file\" (working directory " + dir.path() + "): " + c.reason +
                       "\n");
}

TEST_P(SoundFileCheck, MusicIsRefusedWithOneLineAndNothingPlays)
{
    const FileCase &c = GetParam();
    // Music streams from its file: its length is not held to an effect's budget.
    const bool streamed = c.make == SPARSE_GIB || std::string(c.name) == "VocOfSilenceBlocks";
    dir.write("sounddat.lst", "M003 file\n");
    Sound_Init();
    ASSERT_EQ(Sound_State()->ready, 1);
    // Music is opened when it is played, not in Sound_Init, so here the reading and the capture
    // start after the sound is up.
    const long before = PeakKib();
    CaptureStderr();
    Sound_PlayMusic(3);
    const std::string err = GetCapturedStderr();
    // Taken while the sound is still open; the checks come after Sound_Quit.
    const bool plays = Sound_State()->music != nullptr;
    Sound_Quit();
    EXPECT_LT(PeakKib() - before, GROWTH_LIMIT_KIB);
    if (c.reason == nullptr || streamed)
        return; // the mixer decides on those; whatever it says, it said it once
    EXPECT_FALSE(plays);
    EXPECT_EQ(err, "spritefw: cannot load music \"file\" (working directory " + dir.path() + "): " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFileCheck, testing::ValuesIn(SoundCases()),
                         [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST(SoundFileCheckMusic, AMissingMusicFileIsToldLikeAMissingEffect)
{
    ScopedTempDir dir;
    Report_Reset();
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // The music line comes first in the list, yet the effect is reported first, because effects
    // load in Sound_Init and music waits for the play call.
    dir.write("sounddat.lst", "M000 gone.ogg\nS000 gone.wav\n");
    CaptureStderr();
    Sound_Init();
    Sound_PlayMusic(0);
    Sound_PlayMusicOnce(0); // told once
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(Sound_State()->music, nullptr);
    Sound_Quit();
    SDL_Quit();
    const std::string where = " (working directory " + dir.path() + "): ";
    EXPECT_EQ(err, "spritefw: cannot load sound effect \"gone.wav\"" + where +
                       "Couldn't open gone.wav: No such file or directory\n"
                       "spritefw: cannot load music \"gone.ogg\"" + where +
                       "Couldn't open gone.ogg: No such file or directory\n");
}

// 2048 x 2048 x 4 is 16,777,216 bytes. The 4 applies whatever the file's own depth: 2049 x 2048
// would be about 12 MiB at 24 bits and is still refused.
const std::string TOO_LARGE = "picture larger than 16 MiB decoded (2048 x 2048 at 4 bytes a pixel)";

std::vector<FileCase> PictureCases()
{
    // Two cases pass the limit by the least they can: one column more than 2048 x 2048, and a
    // single row of 4194305 = 2048 x 2048 + 1 pixels, which shows that the area counts and not
    // just the sides.
    return {
        {"Png14000Squared", BYTES, PngHeader(14000, 14000), TOO_LARGE.c_str()},
        {"Png8000Squared", BYTES, PngHeader(8000, 8000), TOO_LARGE.c_str()},
        {"Png2049By2048", BYTES, PngHeader(2049, 2048), TOO_LARGE.c_str()},
        {"PngOneRowOf4194305", BYTES, PngHeader(4194305, 1), TOO_LARGE.c_str()},
        {"Gif65535Squared", BYTES, GifHeader(65535, 65535), TOO_LARGE.c_str()},
        {"Jpeg60000Squared", BYTES, JpegHeader(60000, 60000), TOO_LARGE.c_str()},
        {"Bmp8000Squared", BYTES, BmpHeader(8000, 8000), TOO_LARGE.c_str()},
        {"Fifo", FIFO, "", NOT_REGULAR.c_str()},
        {"Folder", FOLDER, "", NOT_REGULAR.c_str()},
        {"Device", DEVICE, "", NOT_REGULAR.c_str()},
    };
}

class PictureFileCheck : public testing::TestWithParam<FileCase> {
protected:
    void SetUp() override
    {
        Report_Reset();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        MakeFile(GetParam(), dir);
    }
    void TearDown() override { SDL_Quit(); }
    ScopedTempDir dir;
};

TEST_P(PictureFileCheck, APictureIsRefusedWithOneLineAndItsSlotStaysEmpty)
{
    const FileCase &c = GetParam();
    SpriteBase *base = SpriteBase_Create(320, 240, 16); // no font here: its line comes first
    ASSERT_NE(base, nullptr);
    // Read after the screen is set up, so that its memory is not taken for the picture's.
    const long before = PeakKib();
    CaptureStderr();
    SpriteBase_LoadImage(base, 2, "file");
    // The second way to load meets the same refusal but adds no line, as the file has been
    // reported already.
    SpriteBase_LoadImageRaw(base, 3, "file");
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(SpriteBase_GetImage(base, 2), nullptr);
    EXPECT_EQ(SpriteBase_GetImage(base, 3), nullptr);
    // Drawing a frame after the refusals must work with both slots empty.
    SpriteBase_Render(base);
    SpriteBase_Destroy(base);
    EXPECT_LT(PeakKib() - before, GROWTH_LIMIT_KIB);
    EXPECT_EQ(err, "spritefw: cannot load picture \"file\" (working directory " + dir.path() + "): " + c.reason + "\n");
}

TEST_P(PictureFileCheck, AFontSheetIsRefusedWithOneLineAndTheOverlayStaysOff)
{
    const FileCase &c = GetParam();
    // SpriteBase_Create looks for the font sheet under this name. Renaming moves the FIFO or the
    // link itself. PNG, GIF and JPEG headers get a .bmp name too and must give the same reason, so
    // the contents decide and not the ending.
    ASSERT_EQ(rename((dir.path() + "/file").c_str(), (dir.path() + "/ascii.bmp").c_str()), 0);
    CaptureStderr();
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    const std::string err = GetCapturedStderr();
    // A refused font costs the text overlay, not the whole framework: creation still succeeds.
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Text_State()->ready, 0);
    EXPECT_EQ(Text_State()->font, nullptr);
    SpriteBase_Render(base);
    SpriteBase_Destroy(base);
    EXPECT_EQ(err, "spritefw: cannot load font sheet \"ascii.bmp\" (working directory " + dir.path() + "): " +
                       c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFileCheck, testing::ValuesIn(PictureCases()),
                         [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The budget's edge: a picture of exactly 2048 x 2048 loads.
TEST(PictureFileCheckEdge, APictureOfTheWholeBudgetLoads)
{
    ScopedTempDir dir;
    Report_Reset();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // 24 bits a pixel make a file of about 12 MiB, but it counts as 4 bytes a pixel, exactly 16
    // MiB, so the limit itself is allowed.
    SDL_Surface *big = SDL_CreateRGBSurface(SDL_SWSURFACE, 2048, 2048, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(SDL_SaveBMP(big, "big.bmp"), 0);
    SDL_FreeSurface(big);
    SpriteBase *base = SpriteBase_Create(320, 240, 16);
    ASSERT_NE(base, nullptr);
    SpriteBase_LoadImage(base, 0, "big.bmp");
    ASSERT_NE(SpriteBase_GetImage(base, 0), nullptr);
    EXPECT_EQ(SpriteBase_GetImage(base, 0)->w, 2048);
    SpriteBase_Destroy(base);
    SDL_Quit();
}

} // namespace
