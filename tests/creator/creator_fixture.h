// The creator's tests: a program folder with the headless device, a fresh
// career block and roster, and the demo's "cretex.bin".
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "tests/models/models_device.h"
#include "tools/content/cretex_writer.h"

// Each test starts from a zeroed career and its own copy of the global roster, and TearDown undoes
// this in turn, with the device base class set up first and torn down last.
class CreatorTest : public ModelsOnDevice {
 protected:
  void SetUp() override {
    ModelsOnDevice::SetUp();
    // The static initialiser runs once per process, so a later test can't overwrite the first
    // backup, which every TearDown restores from.
    static const bool backedUp = (Roster_BackupFlags(), true);
    (void)backedUp;
    std::memcpy(savedRoster, SkaterRoster, sizeof savedRoster);
    // Zeroed before the two career calls below, so a field they leave alone can't carry over from
    // an earlier test.
    std::memset(static_cast<void*>(&Career), 0, sizeof Career);
    SkaterManager_StaticInit();
    Career_InitSettings();
    Career_Reset();
    CheatSkateTeamNames = 0;
    WorkingTextureSetDatabase = CachedTextureSetDatabase = nullptr;
    PlayerCustomSkaters[0] = PlayerCustomSkaters[1] = nullptr;
    ClearLines();
  }
  void TearDown() override {
    delete db;
    db = nullptr;
    WorkingTextureSetDatabase = CachedTextureSetDatabase = nullptr;
    CheatSkateTeamNames = 0;
    std::memcpy(SkaterRoster, savedRoster, sizeof savedRoster);
    Roster_RestoreFlags();
    // Runs after the roster and its flags are back, not on the test's rows.
    SkaterManager_StaticInit();
    ModelsOnDevice::TearDown();
  }
  void WriteCretex(const cretexw::File& f) {
    const std::vector<uint8_t> b = cretexw::Write(f);
    WriteBytes("data/cretex.bin", b.data(), b.size());
  }
  // The demo's database, loaded from its file.
  CreateTextureSetDatabase* DemoDb() {
    WriteCretex(cretexw::Demo());
    // A second call frees the first database, so pointers from an earlier call die here.
    delete db;
    db = new CreateTextureSetDatabase();
    return db;
  }
  CreateTextureSetDatabase* db = nullptr;
  SkaterRosterRow savedRoster[NUM_ROSTER_ROWS];
};
