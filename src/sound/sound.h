// Sound: the sound list, music by slot and effects on a rotation of mixer channels.
#pragma once

constexpr int SOUND_MUSIC_SLOTS = 32;
constexpr int SOUND_NAME_SIZE = 256;
constexpr int SOUND_SE_SLOTS = 64;
constexpr int SOUND_CHANNELS = 8;

void Sound_Init();
void Sound_Quit();
void Sound_PlayMusic(int slot);
void Sound_PlayMusicOnce(int slot);
void Sound_PlaySE(int slot);
void Sound_StopMusic();
void Sound_StopSE();
