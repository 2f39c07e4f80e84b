// The live settings: what the options, control and select screens change
// while the game runs. The career block saves and restores them.
#pragma once
#include <cstdint>

constexpr int32_t SETTINGS_PLAYERS = 2;
constexpr int32_t SETTINGS_SKATERS = 20;
constexpr int32_t HORSE_WORD_SIZE = 16;
constexpr int32_t HORSE_WORD_MAX = 10;
constexpr int32_t INITIALS_SIZE = 4;

// Mixer volumes from the 0..12 levels.
constexpr int32_t SETTINGS_SFX_STEP = 1365;   // 12 -> 16380 of 16384
constexpr int32_t SETTINGS_MUSIC_STEP = 21;   // 12 -> 252

struct PlayerSettings {
  int32_t mAutokick;       // non-zero: the skater pushes by itself
  int32_t mVibration;      // pad vibration on
  uint8_t mTurning;        // copied into the deck turning value at creation
  int32_t mButtonMap[4];   // action (0..3) of each action button
};

// A skater choice: which roster skater, which of whose decks, which trucks.
struct SkaterChoice {
  int32_t mSkater;     // roster index (player entries only)
  int32_t mDeck;       // deck index
  int32_t mDeckOwner;  // roster index whose deck list mDeck refers to
  int32_t mTruck;      // 0..2
};

struct GameSettings {
  int32_t mSfxLevel;     // 0..12
  int32_t mMusicLevel;   // 0..12
  int32_t mSfxVolume;    // mixer volume from mSfxLevel
  int32_t mMusicVolume;  // mixer volume from mMusicLevel
  PlayerSettings mPlayers[SETTINGS_PLAYERS];
  int32_t mTrickTips;
  int32_t mScoreDisplay;
  char mHorseWord[HORSE_WORD_SIZE];
  int32_t mHorseLength;
  char mInitials[INITIALS_SIZE];
  // Run length of TRICK, GRAFFITI and TAG games, in game-clock units.
  int32_t mRunLength;
  // The selection record.
  SkaterChoice mPlayerChoice[SETTINGS_PLAYERS];
  SkaterChoice mSkaterChoice[SETTINGS_SKATERS];
};

extern GameSettings Settings;

// Mixer volumes from the two levels.
void Settings_UpdateVolumes();
