// The checks a sound file passes before SDL_mixer reads it: the header values SDL 1.2's
// converter handles, data inside the file, and the memory budget of a decoded effect.
// Internal to the framework; not installed.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int SOUND_MIN_RATE = 2000;   ///< The lowest sample rate taken, in Hz.
constexpr int SOUND_MAX_RATE = 192000; ///< The highest sample rate taken, in Hz.
constexpr int SOUND_MAX_CHANNELS = 2;  ///< Mono or stereo.

/// What a sound file is read for: an effect is decoded whole into memory; music is
/// streamed, so its length is not bounded.
enum SoundFileUse { SOUND_FILE_EFFECT = 0, SOUND_FILE_MUSIC = 1 };

/// What the header of a sound file says, as far as the checks read it.
struct SoundFileFacts {
    const char *kind;         ///< "WAV", "AIFF", "8SVX", "VOC", "Ogg Vorbis"; null for another kind.
    int channels;             ///< 0 when the header gives none.
    std::int64_t rate;        ///< Sample frames a second; the most unusual one of a VOC file.
    int bits;                 ///< Bits a sample as stored (4 for ADPCM); 0 when the header gives none.
    std::int64_t frames;      ///< Sample frames of the whole sound; -1 when unknown.
};

/// Reads the header of an opened sound file of size bytes; the file position is left anywhere.
/// The reason it cannot be read safely comes back in *reason (null when it can).
SoundFileFacts Sound_ReadFileFacts(std::FILE *file, std::int64_t size, const char **reason);
/// Why a sound file must not reach SDL_mixer, or null when it may: a rate outside
/// SOUND_MIN_RATE to SOUND_MAX_RATE, no or more than two channels, a sample size SDL 1.2 does
/// not convert, a chunk or sound running past the end of the file, and for an effect a file
/// or a sound converted to the device's rate and format (deviceRate, deviceFrameBytes)
/// larger than SOUND_EFFECT_BYTES. Kinds the checks do not read pass to SDL_mixer, which
/// refuses or plays them.
const char *Sound_UnsafeFile(std::FILE *file, std::int64_t size, SoundFileUse use, int deviceRate,
                             int deviceFrameBytes);
