/*
 * Turns stored levels into volumes: 6 gives effects 8190, music 126.
 */
#include "game/frontend/settings.h"

GameSettings Settings = {};

void Settings_UpdateVolumes() {
  Settings.mSfxVolume = Settings.mSfxLevel * SETTINGS_SFX_STEP;
  Settings.mMusicVolume = Settings.mMusicLevel * SETTINGS_MUSIC_STEP;
}
