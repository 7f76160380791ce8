// sound.cpp -- one effect loaded at a time, hover sounds, the music rules.
#include "app/sound.h"

#include "app/settings.h"

#include "platform/platform.h"

// Plays effects through one handle and music through another. Cues and hover sounds share
// SoundHandle, and LastCue tells which effect it holds, so the two must change together.
// PlayHoverCue compares HoverItem with the item before and then clears it, so it has to be set
// anew for each call.
int32_t SoundHandle = -1;
int32_t MusicHandle = -1;
int8_t LastCue;
int8_t HoverItem;
int8_t PrevHoverItem;

// Cue numbers 1..22.  Cues 1 and 4 share a file but count as different
// cues, so switching between them loads it again.
static const char *const CueFiles[CUE_LAST + 1] = {
    nullptr,
    "csnd\\decide.wav",  "csnd\\cancel.wav", "csnd\\menu.wav",    "csnd\\decide.wav",
    "csnd\\select.wav",  "csnd\\set.wav",    "csnd\\out.wav",     "csnd\\open.wav",
    "csnd\\p_down.wav",  "csnd\\t_down.wav", "csnd\\j_down.wav",  "csnd\\p_down2.wav",
    "csnd\\t_down2.wav", "csnd\\j_down2.wav", "csnd\\down.wav",   "csnd\\kiran.wav",
    "csnd\\shu.wav",     "csnd\\kin.wav",    "csnd\\kishun.wav",  "csnd\\win.wav",
    "csnd\\lose.wav",    "csnd\\draw.wav",
};

static const char *const HoverFiles[2] = {"csnd\\cursor.wav", "csnd\\card.wav"};

void PlayCue(int8_t cue) {
    if (SeVolume <= 0) return;
    if (cue < CUE_DECIDE || cue > CUE_LAST) return;
    // A repeated cue replays the effect already loaded, at the volume it was given on loading.
    if (cue != LastCue) {
        LastCue = cue;
        LunaSound::Release(SoundHandle);
        SoundHandle = LunaSound::CreateFromFile(CueFiles[cue], 0);
        SetSoundVolume(SoundHandle, static_cast<float>(SeVolume));
    }
    PlaySoundEffect(SoundHandle, 0, 0);
}

void PlayHoverCue(int8_t kind) {
    if (SeVolume <= 0) return;
    if (HoverItem > 0 && HoverItem != PrevHoverItem) {
        LunaSound::Release(SoundHandle);
        SoundHandle = LunaSound::CreateFromFile(HoverFiles[kind & 1], 0);
        // 100 or 101 lies outside the cues 1 to 22, so the next PlayCue loads its own file again.
        LastCue = static_cast<int8_t>(100 + kind);
        SetSoundVolume(SoundHandle, static_cast<float>(SeVolume));
        PlaySoundEffect(SoundHandle, 0, 0);
    }
    // Starting from 0, items 3, 3, 0, 3 in successive calls sound at the first and the last: the 0
    // makes 3 new again.
    PrevHoverItem = HoverItem;
    HoverItem = 0;
}

void LoadMusic(const char *path) {
    LunaMusic::Release(MusicHandle);
    MusicHandle = LunaMusic::CreateFromMidi(path, 1);
}

void StartMusic() { PlayMusic(MusicHandle); }

void SetMusicPercent(float v) { SetMusicVolume(MusicHandle, v); }

void ReleaseMusic() { LunaMusic::Release(MusicHandle); }
