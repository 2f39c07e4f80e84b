/*
 * Drives the video menu's settings through the config store and checks what reaches the renderer
 * globals. Most tests put text under the VIDEO keys or values in the option table, call
 * VidMenu_LoadConfig or VidMenu_SaveConfig, then compare the render mode, gamma, fog scale or
 * stored text. The config, its path and the menu state are globals, so the fixture resets them
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/screens/vidmenu.h"
#include "pc/config/config.h"

namespace {

class VidMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(ZV2_BINARY_DIR) + "/vidmenu_test.cfg";
    // A file left by an interrupted run is deleted first, so old settings cannot leak into this
    // one.
    std::remove(path_.c_str());
    ConfigFile.Clear();
    // The path points into the build directory, which keeps anything saved there away from a real
    // config.
    std::snprintf(ConfigPath, sizeof ConfigPath, "%s", path_.c_str());
    ConfigVersionReset = 0;
    VidMenu_ResetForTest();
  }
  void TearDown() override {
    ConfigFile.Clear();
    ConfigPath[0] = 0;
    ConfigVersionReset = 0;
    std::remove(path_.c_str());
    VidMenu_ResetForTest();
  }
  // Returns a reference, so the same helper both reads and assigns a row's value.
  static int32_t& Value(int32_t row) { return VidMenuOptionTable[row].value; }
  // Changes the live settings without touching the config. Fog is kept as a percentage outside the
  // option table.
  static void Set(int32_t renderer, int32_t gamma, int32_t quality, int32_t fog) {
    Value(VIDMENU_RENDERER) = renderer;
    Value(VIDMENU_GAMMA) = gamma;
    Value(VIDMENU_QUALITY) = quality;
    VidMenuFogPercent = fog;
  }
  static std::string Get(const char* key) {
    char out[CONFIG_VALUE_SIZE];
    // The fallback text makes a missing key distinguishable from a stored value.
    Config_GetString("VIDEO", key, "<none>", out);
    return out;
  }
  std::string path_;
};

TEST_F(VidMenuTest, RendererAndQualityPickTheModes) {
  // Quality matters only with the software renderer: Normal gives mode 1 and High mode 2, while
  // hardware stays at mode 0. Replacement textures are off in mode 1 alone. The unknown renderer
  // "Fancy" ends in mode 0 and the unknown quality "Best" counts as Normal.
  struct Case {
    const char* renderer;
    const char* quality;
    uint32_t mode;
    uint8_t replace;
  } cases[] = {
      {"Hardware", "Normal", 0, 1}, {"Hardware", "High", 0, 1}, {"Software", "Normal", 1, 0},
      {"Software", "High", 2, 1},   {"sOFTWARE", "High", 2, 1}, {"sOFTWARE", "normal", 1, 0},
      {"hardware", "hIGh", 0, 1},   {"Fancy", "Normal", 0, 1},  {"Software", "Best", 1, 0},
  };
  for (const Case& c : cases) {
    Config_SetString("VIDEO", "RENDERER", c.renderer);
    Config_SetString("VIDEO", "QUALITY", c.quality);
    VidMenu_LoadConfig();
    EXPECT_EQ(RenderMode, c.mode) << c.renderer << " " << c.quality;
    EXPECT_EQ(ReplacementTexturesOn, c.replace) << c.renderer << " " << c.quality;
  }
}

TEST_F(VidMenuTest, GammaAndFogScaleRanges) {
  // Gamma is accepted from -15 to 15 and fog from 50 to 500 percent, both ends included. Anything
  // else, including text and numbers too big for 32 bits, gives gamma 0 or fog 150 instead of
  // keeping the previous case's value. Hex and a leading space are read: "0x0F" is 15. Fog is
  // divided by 100, so "275" becomes 2.75.
  struct Case {
    const char* gamma;
    int32_t gammaValue;
    const char* fog;
    float fogValue;
  } cases[] = {
      {"-15", -15, "50", 0.5f}, {"15", 15, "500", 5.0f},  {"16", 0, "49", 1.5f},
      {"-16", 0, "501", 1.5f},  {"abc", 0, "fog", 1.5f},  {"99999999999", 0, "99999999999", 1.5f},
      {"7", 7, "275", 2.75f},   {"0x0F", 15, "200", 2.0f},  {" -3", -3, "57", 0.57f},
  };
  for (const Case& c : cases) {
    Config_SetString("VIDEO", "GAMMA", c.gamma);
    Config_SetString("VIDEO", "FOGSCALE", c.fog);
    VidMenu_LoadConfig();
    EXPECT_EQ(Value(VIDMENU_GAMMA), c.gammaValue) << c.gamma;
    EXPECT_FLOAT_EQ(FogScaleSetting, c.fogValue) << c.fog;
    EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, c.gammaValue / 10.0f + 2.0f) << c.gamma;
  }
}

TEST_F(VidMenuTest, MissingKeysKeepTheCurrentSettingsAndAreNotWritten) {
  // These values differ from the defaults, so falling back to a default would show. A missing key
  // keeps the current value, unlike a key with a bad value.
  Set(VIDMENU_SOFTWARE, -3, VIDMENU_HIGH, 220);
  VidMenu_LoadConfig();
  EXPECT_EQ(RenderMode, 2u);
  EXPECT_EQ(Value(VIDMENU_GAMMA), -3);
  EXPECT_FLOAT_EQ(FogScaleSetting, 2.2f);
  EXPECT_EQ(Get("GAMMA"), "<none>");
}

TEST_F(VidMenuTest, VersionResetWritesTheSettingsBack) {
  // 40 is outside the gamma range, so the value written back is 0. The valid renderer survives,
  // and the keys not set here are written with their current settings.
  Config_SetString("VIDEO", "GAMMA", "40");
  Config_SetString("VIDEO", "RENDERER", "Software");
  ConfigVersionReset = 1;
  VidMenu_LoadConfig();
  EXPECT_EQ(Get("RENDERER"), "Software");
  EXPECT_EQ(Get("RESOLUTION"), "640x480");
  EXPECT_EQ(Get("GAMMA"), "0");
  EXPECT_EQ(Get("QUALITY"), "Normal");
  EXPECT_EQ(Get("FOGSCALE"), "150");
}

TEST_F(VidMenuTest, SaveWritesFiveKeysAndRoundTrips) {
  VidMenu_LoadConfig();  // as the host does at start: the resolution list is built
  Set(VIDMENU_SOFTWARE, -7, VIDMENU_HIGH, 57);
  VidMenu_SaveConfig();
  EXPECT_EQ(Get("RENDERER"), "Software");
  EXPECT_EQ(Get("RESOLUTION"), "640x480");
  EXPECT_EQ(Get("GAMMA"), "-7");
  EXPECT_EQ(Get("QUALITY"), "High");
  EXPECT_EQ(Get("FOGSCALE"), "57");
  // Saving applies the gamma as well: the load above left 2.0, and -7 now gives 1.3.
  EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, -0.7f + 2.0f);
  // Overwrites the live values so that the next load has to fetch the saved ones from the config.
  Set(VIDMENU_HARDWARE, 0, VIDMENU_NORMAL, 150);
  VidMenu_LoadConfig();
  EXPECT_EQ(Value(VIDMENU_GAMMA), -7);
  EXPECT_EQ(VidMenuFogPercent, 57);
  EXPECT_EQ(RenderMode, 2u);
  EXPECT_FLOAT_EQ(FogScaleSetting, 0.57f);
}

TEST_F(VidMenuTest, TextKeysMatchWithoutCaseAndAreWrittenInTheirOwnCase) {
  struct Case {
    const char* key;
    const char* text;
    int32_t row;
    int32_t value;
    const char* written;
  } cases[] = {
      {"QUALITY", "hIGh", VIDMENU_QUALITY, VIDMENU_HIGH, "High"},
      {"QUALITY", "NORMAL", VIDMENU_QUALITY, VIDMENU_NORMAL, "Normal"},
      {"QUALITY", "Ultra", VIDMENU_QUALITY, VIDMENU_NORMAL, "Normal"},
      {"RENDERER", "sOFTWARE", VIDMENU_RENDERER, VIDMENU_SOFTWARE, "Software"},
      {"RENDERER", "HARDWARE", VIDMENU_RENDERER, VIDMENU_HARDWARE, "Hardware"},
      {"RESOLUTION", "640X480", VIDMENU_RESOLUTION, 0, "640x480"},
      {"RESOLUTION", "320x240", VIDMENU_RESOLUTION, 0, "640x480"},
  };
  for (const Case& c : cases) {
    // Only the menu is reset here; keys from earlier cases stay in the config, so each case checks
    // just its own row and key.
    VidMenu_ResetForTest();
    Value(VIDMENU_QUALITY) = VIDMENU_HIGH;  // a non-matching text still gives Normal
    Config_SetString("VIDEO", c.key, c.text);
    VidMenu_LoadConfig();
    EXPECT_EQ(Value(c.row), c.value) << c.key << "=" << c.text;
    VidMenu_SaveConfig();
    EXPECT_EQ(Get(c.key), c.written) << c.key << "=" << c.text;
  }
}

TEST_F(VidMenuTest, GammaGivesTheBrightnessCurve) {
  struct Case {
    const char* gamma;
    // The brightness is gamma / 10 + 2, so -10 gives 1.0. The refused 16 counts as 0 and gives
    // 2.0.
    float brightness;
  } cases[] = {{"-15", 0.5f}, {"0", 2.0f}, {"15", 3.5f}, {"16", 2.0f}, {"-10", 1.0f}};
  for (const Case& c : cases) {
    Config_SetString("VIDEO", "GAMMA", c.gamma);
    VidMenu_LoadConfig();
    EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, c.brightness) << c.gamma;
  }
}

TEST_F(VidMenuTest, ResolutionListIsBuiltOnceWithItsOneMode) {
  EXPECT_EQ(VidMenuResolutionListBuilt, 0);
  VidMenu_LoadConfig();
  EXPECT_EQ(VidMenuResolutionListBuilt, 1);
  ASSERT_NE(VidMenuResolutionList[0], nullptr);
  EXPECT_STREQ(VidMenuResolutionList[0], "640x480");
  // A null entry ends the list, right after its single mode.
  EXPECT_EQ(VidMenuResolutionList[1], nullptr);
  // The software renderer asks the host, which accepts the mode.
  VidMenu_ResetForTest();
  Value(VIDMENU_RENDERER) = VIDMENU_SOFTWARE;
  VidMenu_BuildResolutionList();
  ASSERT_NE(VidMenuResolutionList[0], nullptr);
  EXPECT_STREQ(VidMenuResolutionList[0], "640x480");
}

TEST_F(VidMenuTest, LabelsAndQualityListComeFromTheTextTable) {
  // The trailing space in this label and the next is part of the expected text.
  EXPECT_STREQ(VidMenuOptionTable[VIDMENU_RENDERER].label, "RENDERING DRIVER ");
  EXPECT_STREQ(VidMenuOptionTable[VIDMENU_RESOLUTION].label, "SCREEN RESOLUTION ");
  EXPECT_STREQ(VidMenuOptionTable[VIDMENU_GAMMA].label, "GAMMA");
  EXPECT_STREQ(VidMenuOptionTable[VIDMENU_QUALITY].label, "Render Quality");
  EXPECT_STREQ(VidMenuQualityList[0], "Normal");
  // The list shows "high" in lower case, while the config stores "High"; the two spellings are
  // separate and both are checked.
  EXPECT_STREQ(VidMenuQualityList[1], "high");
  EXPECT_EQ(VidMenuQualityList[2], nullptr);
}

}  // namespace
