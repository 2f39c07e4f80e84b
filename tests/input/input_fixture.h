// Fresh input state for each test: no key held, initial bindings, the front
// end's mode, buttons off, and a configuration file in a temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/pcinput.h"
#include "pc/platform/keys.h"
#include "pc/touchpad.h"
#include "pc/wingl.h"
#include "tools/content/config_writer.h"

namespace input_test {

inline std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
// The debug sink is a plain function, so the text goes into a static list that Printed searches
// later.
inline void Sink(const char* text) { Lines().push_back(text); }

// Compares every byte of the maps, so a difference in any slot counts.
inline bool SameMap(const KeyMap& a, const KeyMap& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Packs y into the high 16 bits and x into the low ones, so (10, 20) becomes 0x0014000A. The mask
// keeps the sign bits of a negative x out of y.
inline LPARAM Pos(int x, int y) { return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF)); }

// The level list of an action, as a vector up to its first 0.
inline std::vector<int> ListOf(const char* action) {
  for (const InputAction& a : InputActions)
    if (std::strcmp(a.name, action) == 0) {
      std::vector<int> out;
      for (int j = 0; j < KEY_LIST_SIZE && LevelKeyMap.slots[a.slot][j]; ++j) out.push_back(LevelKeyMap.slots[a.slot][j]);
      return out;
    }
  // An unknown name fails the test but does not stop it; the caller gets an empty list.
  ADD_FAILURE() << "no action " << action;
  return {};
}

inline void SetList(const char* action, std::vector<int> codes) {
  for (const InputAction& a : InputActions)
    if (std::strcmp(a.name, action) == 0) {
      // Clears the whole row first, so no older code remains behind a shorter list. Codes past the
      // third are dropped.
      std::memset(LevelKeyMap.slots[a.slot], 0, KEY_LIST_SIZE);
      for (size_t j = 0; j < codes.size() && j < 3; ++j) LevelKeyMap.slots[a.slot][j] = static_cast<uint8_t>(codes[j]);
      return;
    }
  ADD_FAILURE() << "no action " << action;
}

inline std::string ConfigValue(const char* section, const char* key) {
  char out[CONFIG_VALUE_SIZE];
  // The default text tells a missing key from one with an empty value.
  Config_GetString(section, key, "<missing>", out);
  return out;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys_ResetForTest();
    Input_ResetForTest();
    TouchPad_ResetForTest();
    GamePaused = 0;
    StylusLayerActive = 0;
    Stylus = StylusState{};
    CurrentPlayerIndex = 0;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    char tmpl[] = "/tmp/zv2inputXXXXXX";
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    dir = mkdtemp(tmpl);
    std::snprintf(ExeFolder, sizeof ExeFolder, "%s", dir.c_str());
    std::snprintf(CdPath, sizeof CdPath, "%s", dir.c_str());
    ConfigPath[0] = 0;
    Lines().clear();
    Debug_SetSink(Sink);
  }
  void TearDown() override {
    // Detached first, so messages from the resets below are not recorded.
    Debug_SetSink(nullptr);
    ConfigFile.Clear();
    ConfigVersionReset = 0;
    ConfigPath[0] = 0;
    Keys_ResetForTest();
    Input_ResetForTest();
    TouchPad_ResetForTest();
    GamePaused = 0;
    StylusLayerActive = 0;
    CurrentPlayerIndex = 0;
    std::error_code ec;
    // This overload reports errors through ec, so a failed removal does not throw during cleanup.
    std::filesystem::remove_all(dir, ec);
  }

  // Writes ZV2_OPT.CFG with these sections and opens it.
  void OpenConfig(const std::vector<ContentConfigSection>& sections) {
    ASSERT_TRUE(Content_WriteConfig(dir + "/ZV2_OPT.CFG", sections));
    ASSERT_TRUE(Config_Open());
  }
  // Reads the file again from disk.
  void ReopenConfig() {
    // Drops the values held in memory, so what is read next comes from the disk.
    ConfigFile.Clear();
    ASSERT_TRUE(Config_Open());
  }
  bool Printed(const std::string& text) const {
    for (const auto& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  static void Press(int button) {
    TouchPad_Enable(1);
    // The button stays pressed until the test or a reset changes it.
    TouchButtons[button].pressed = 1;
  }

  std::string dir;
};

}  // namespace input_test
