// Sound files checked before SDL_mixer sees them. SDL 1.2's converter builds at most nine
// filters and overruns its table below about 200 Hz, divides by a rate or channel count of
// 0, and sizes its buffers from the header's lengths in 32 bits; the mixer trusts every
// chunk length it reads. So the rate, channels, sample size and lengths are read here from
// WAV, AIFF, 8SVX, VOC and Ogg Vorbis headers and held to what converts safely.
#include "sound/sound_file_check_internal.h"

#include <spritefw/sound.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t Little(const unsigned char *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = (value << 8) | at[i];
    return value;
}

std::uint32_t Big(const unsigned char *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value = (value << 8) | at[i];
    return value;
}

bool ReadAt(std::FILE *file, std::int64_t at, unsigned char *into, std::size_t bytes)
{
    return at >= 0 && std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(into, 1, bytes, file) == bytes;
}

constexpr int MAX_CHUNKS = 4096; // more is no sound file

SoundFileFacts Unknown(const char *kind)
{
    return SoundFileFacts{kind, 0, 0, 0, -1};
}

// RIFF WAVE: little-endian chunks; SDL reads every chunk before "data" whole into memory.
SoundFileFacts Wav(std::FILE *file, std::int64_t size, const char **reason)
{
    SoundFileFacts facts = Unknown("WAV");
    int tag = 0;
    bool haveFormat = false;
    bool haveData = false;
    std::int64_t at = 12;
    unsigned char h[16];
    for (int chunks = 0; chunks < MAX_CHUNKS && ReadAt(file, at, h, 8); chunks++) {
        const std::int64_t length = Little(h + 4, 4);
        if (length > size - at - 8) {
            *reason = "WAV chunk runs past the end of the file";
            return facts;
        }
        if (std::memcmp(h, "fmt ", 4) == 0 && length >= 16 && ReadAt(file, at + 8, h, 16)) {
            tag = static_cast<int>(Little(h, 2));
            facts.channels = static_cast<int>(Little(h + 2, 2));
            facts.rate = Little(h + 4, 4);
            facts.bits = static_cast<int>(Little(h + 14, 2));
            haveFormat = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            haveData = true;
            if (haveFormat && facts.channels > 0) {
                if (tag == 2 || tag == 0x11) // ADPCM: about 4 bits a sample
                    facts.frames = length * 2 / facts.channels;
                else if (facts.bits >= 8)
                    facts.frames = length / (facts.channels * (facts.bits / 8));
            }
            break;
        }
        at += 8 + length;
    }
    // The mixer's music stream looks for the data chunk for ever.
    if (!haveFormat || !haveData) {
        *reason = "WAV without a format or a data chunk";
        return facts;
    }
    if (tag == 1 && facts.bits != 8 && facts.bits != 16)
        *reason = "WAV of a sample size other than 8 or 16 bits";
    return facts;
}

// The 80-bit extended float of an AIFF rate, as whole Hz; 0 below 1 Hz, capped far above
// any rate taken.
std::int64_t ExtendedRate(const unsigned char *at)
{
    const int exponent = static_cast<int>(Big(at, 2) & 0x7fff) - 16383;
    if ((at[0] & 0x80) != 0 || exponent < 0)
        return 0;
    if (exponent > 31)
        return std::int64_t{1} << 32;
    const std::uint64_t mantissa = (static_cast<std::uint64_t>(Big(at + 2, 4)) << 32) | Big(at + 6, 4);
    return static_cast<std::int64_t>(mantissa >> (63 - exponent));
}

// AIFF and 8SVX: big-endian IFF chunks, padded to even lengths.
SoundFileFacts Iff(std::FILE *file, std::int64_t size, bool svx, const char **reason)
{
    SoundFileFacts facts = Unknown(svx ? "8SVX" : "AIFF");
    std::int64_t dataBytes = -1;
    std::int64_t at = 12;
    unsigned char h[20];
    for (int chunks = 0; chunks < MAX_CHUNKS && ReadAt(file, at, h, 8); chunks++) {
        const std::int64_t length = Big(h + 4, 4);
        if (length > size - at - 8) {
            *reason = svx ? "8SVX chunk runs past the end of the file" : "AIFF chunk runs past the end of the file";
            return facts;
        }
        if (!svx && std::memcmp(h, "COMM", 4) == 0 && length >= 18 && ReadAt(file, at + 8, h, 18)) {
            facts.channels = static_cast<int>(Big(h, 2));
            facts.frames = Big(h + 2, 4);
            facts.bits = static_cast<int>(Big(h + 6, 2));
            facts.rate = ExtendedRate(h + 8);
        } else if (!svx && std::memcmp(h, "SSND", 4) == 0 && length >= 8 && ReadAt(file, at + 8, h, 4)) {
            dataBytes = length - 8 - static_cast<std::int64_t>(Big(h, 4));
        } else if (svx && std::memcmp(h, "VHDR", 4) == 0 && length >= 20 && ReadAt(file, at + 8, h, 20)) {
            facts.channels = 1;
            facts.bits = 8;
            facts.frames = static_cast<std::int64_t>(Big(h, 4)) + Big(h + 4, 4);
            facts.rate = Big(h + 12, 2);
        } else if (svx && std::memcmp(h, "BODY", 4) == 0) {
            dataBytes = length;
        }
        at += 8 + length + (length & 1);
    }
    // As a WAV's data chunk, these are looked for without end by the music stream.
    if (facts.channels == 0 && facts.frames < 0 && facts.bits == 0) {
        *reason = svx ? "8SVX without a VHDR chunk" : "AIFF without a COMM chunk";
        return facts;
    }
    if (dataBytes < 0) {
        *reason = svx ? "8SVX without a BODY chunk" : "AIFF without an SSND chunk";
        return facts;
    }
    if (facts.channels > 0 && facts.bits >= 8 && facts.frames >= 0) {
        const std::int64_t needed = facts.frames * facts.channels * (facts.bits / 8);
        if (dataBytes < 0 || needed > dataBytes)
            *reason = svx ? "8SVX sound longer than its data" : "AIFF sound longer than its data";
    }
    if (!svx && facts.bits != 0 && facts.bits != 8 && facts.bits != 16)
        *reason = "AIFF of a sample size other than 8 or 16 bits";
    return facts;
}

// Creative Voice: blocks of a type byte and a 24-bit length; rates from time constants.
SoundFileFacts Voc(std::FILE *file, std::int64_t size, const char **reason)
{
    SoundFileFacts facts = Unknown("VOC");
    unsigned char h[16];
    if (!ReadAt(file, 20, h, 2))
        return facts;
    std::int64_t at = Little(h, 2);
    std::int64_t frames = 0;
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    const auto rateSeen = [&](std::int64_t rate) {
        lowest = lowest == 0 ? rate : std::min(lowest, rate);
        highest = std::max(highest, rate);
    };
    facts.channels = 1;
    facts.bits = 8;
    for (int blocks = 0; blocks < MAX_CHUNKS && ReadAt(file, at, h, 1) && h[0] != 0; blocks++) {
        if (!ReadAt(file, at, h, 4)) {
            *reason = "VOC block runs past the end of the file";
            return facts;
        }
        const int type = h[0];
        const std::int64_t length = Little(h + 1, 3);
        if (length > size - at - 4) {
            *reason = "VOC block runs past the end of the file";
            return facts;
        }
        const std::int64_t body = at + 4;
        if (type == 1 && length >= 2 && ReadAt(file, body, h, 2)) {
            rateSeen(1000000 / (256 - h[0]));
            frames += (length - 2) / (facts.channels * (facts.bits / 8));
        } else if (type == 2) {
            frames += length / (facts.channels * (facts.bits / 8));
        } else if (type == 3 && length >= 3 && ReadAt(file, body, h, 3)) {
            frames += static_cast<std::int64_t>(Little(h, 2)) + 1; // silence, written out in full
            rateSeen(1000000 / (256 - h[2]));
        } else if (type == 8 && length >= 4 && ReadAt(file, body, h, 4)) {
            facts.channels = h[3] + 1;
            rateSeen(256000000 / (65536 - static_cast<std::int64_t>(Little(h, 2))) / facts.channels);
        } else if (type == 9 && length >= 12 && ReadAt(file, body, h, 12)) {
            facts.channels = h[5];
            facts.bits = h[4];
            rateSeen(Little(h, 4));
            if (facts.channels < 1 || (facts.bits != 8 && facts.bits != 16))
                break;
            frames += (length - 12) / (facts.channels * (facts.bits / 8));
        }
        at = body + length;
    }
    // The rate furthest from the bounds is the one that counts.
    facts.rate = lowest < SOUND_MIN_RATE ? lowest : highest;
    facts.frames = frames;
    if (facts.bits != 8 && facts.bits != 16)
        *reason = "VOC of a sample size other than 8 or 16 bits";
    return facts;
}

// Ogg Vorbis: the identification header on the first page gives channels and rate; the
// last page's granule position gives the length, which the mixer allocates for an effect.
SoundFileFacts Ogg(std::FILE *file, std::int64_t size, const char **reason)
{
    SoundFileFacts facts = Unknown(nullptr);
    unsigned char h[32];
    if (!ReadAt(file, 0, h, 27))
        return facts;
    const std::int64_t packet = 27 + h[26];
    if (!ReadAt(file, packet, h, 16) || h[0] != 1 || std::memcmp(h + 1, "vorbis", 6) != 0)
        return facts; // not Vorbis: the mixer says no
    facts.kind = "Ogg Vorbis";
    facts.channels = h[11];
    facts.rate = Little(h + 12, 4);
    facts.bits = 16;
    // Pages are at most 65307 bytes: the last one starts in the last 64 KiB.
    const std::int64_t tail = std::min<std::int64_t>(size, 65536 + 27);
    unsigned char *end = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(tail)));
    if (end == nullptr) {
        *reason = "out of memory";
        return facts;
    }
    if (ReadAt(file, size - tail, end, static_cast<std::size_t>(tail))) {
        for (std::int64_t i = tail - 27; i >= 0; i--) {
            if (std::memcmp(end + i, "OggS", 4) == 0 && end[i + 4] == 0) {
                const std::uint64_t granule = (static_cast<std::uint64_t>(Little(end + i + 10, 4)) << 32) |
                                              Little(end + i + 6, 4);
                facts.frames = static_cast<std::int64_t>(granule);
                break;
            }
        }
    }
    std::free(end);
    return facts;
}

} // namespace

SoundFileFacts Sound_ReadFileFacts(std::FILE *file, std::int64_t size, const char **reason)
{
    *reason = nullptr;
    unsigned char h[20];
    if (!ReadAt(file, 0, h, 12))
        return Unknown(nullptr);
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
        return Wav(file, size, reason);
    if (std::memcmp(h, "FORM", 4) == 0 && (std::memcmp(h + 8, "AIFF", 4) == 0 || std::memcmp(h + 8, "AIFC", 4) == 0))
        return Iff(file, size, false, reason);
    if (std::memcmp(h, "FORM", 4) == 0 && std::memcmp(h + 8, "8SVX", 4) == 0)
        return Iff(file, size, true, reason);
    if (std::memcmp(h, "OggS", 4) == 0)
        return Ogg(file, size, reason);
    unsigned char voc[20];
    if (ReadAt(file, 0, voc, 20) && std::memcmp(voc, "Creative Voice File\x1a", 20) == 0)
        return Voc(file, size, reason);
    return Unknown(nullptr);
}

const char *Sound_UnsafeFile(std::FILE *file, std::int64_t size, SoundFileUse use, int deviceRate,
                             int deviceFrameBytes)
{
    if (use == SOUND_FILE_EFFECT && size > SOUND_EFFECT_BYTES)
        return "sound file larger than the 8 MiB an effect may take";
    const char *reason = nullptr;
    const SoundFileFacts facts = Sound_ReadFileFacts(file, size, &reason);
    if (reason != nullptr || facts.kind == nullptr)
        return reason;
    if (facts.channels < 1 || facts.channels > SOUND_MAX_CHANNELS)
        return "sound of no or more than two channels";
    if (facts.rate < SOUND_MIN_RATE || facts.rate > SOUND_MAX_RATE)
        return "sound rate outside 2000 to 192000 Hz";
    if (use == SOUND_FILE_EFFECT) {
        // Decoded whole, then converted to the device's rate and format.
        if (facts.frames < 0)
            return "sound of unknown length";
        const double converted = static_cast<double>(facts.frames) * deviceRate / static_cast<double>(facts.rate) *
                                 deviceFrameBytes;
        if (converted > static_cast<double>(SOUND_EFFECT_BYTES))
            return "sound larger than the 8 MiB an effect may take decoded";
    }
    return nullptr;
}
