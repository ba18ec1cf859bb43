/// \file
/// Sound: the sound list, music by slot and effects on a rotation of mixer channels.
///
/// Sound_Init reads `sounddat.lst` from the working directory: a line `Mnnn name` names
/// the music file of slot nnn, a line `Snnn name` loads the sound effect of slot nnn; the
/// name runs from the sixth character to the line end, and other lines are ignored.
#pragma once

#include <spritefw/export.h>

constexpr int SOUND_MUSIC_SLOTS = 32; ///< Music slots 0 to 31.
constexpr int SOUND_NAME_SIZE = 256;  ///< Bytes kept of a music file name, terminator included.
constexpr int SOUND_SE_SLOTS = 64;    ///< Sound effect slots 0 to 63.
constexpr int SOUND_CHANNELS = 8;     ///< Effects play on mixer channels 0 to 7 in turn.

/// Opens the audio device (22050 Hz, 16-bit stereo) and reads the sound list, decoding
/// every effect it names. Prints "SDL mixer open failed." when the device does not open;
/// without a sound list the module stays silent. Either way every other call then does nothing.
SPRITEFW_API void Sound_Init();
/// Halts and frees all music and effects and closes the audio device.
SPRITEFW_API void Sound_Quit();
/// Plays the music of a slot, repeating without end; stops and frees the music before it.
SPRITEFW_API void Sound_PlayMusic(int slot);
/// Plays the music of a slot once; stops and frees the music before it.
SPRITEFW_API void Sound_PlayMusicOnce(int slot);
/// Plays the effect of a slot once on the next of the eight channels, cutting off what
/// that channel still played. An empty slot does nothing.
SPRITEFW_API void Sound_PlaySE(int slot);
/// Halts the music; it stays loaded until the next play request or Sound_Quit.
SPRITEFW_API void Sound_StopMusic();
/// Halts every effect channel.
SPRITEFW_API void Sound_StopSE();
