#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/screens/video.h"
#include "pc/config/config.h"

namespace {

class VidMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(ZV2_BINARY_DIR) + "/vidmenu_test.cfg";
    std::remove(path_.c_str());
    ConfigFile.Clear();
    std::snprintf(ConfigPath, sizeof ConfigPath, "%s", path_.c_str());
    ConfigVersionReset = 0;
    VidMenu_Settings = {VIDMENU_HARDWARE, 0, 0, VIDMENU_NORMAL, 150};
    RenderMode = 0;
    UseReplacementTextures = 1;
    FogScaleSetting = 1.5f;
  }
  void TearDown() override {
    ConfigFile.Clear();
    ConfigPath[0] = 0;
    ConfigVersionReset = 0;
    std::remove(path_.c_str());
  }
  static std::string Get(const char* key) {
    char out[CONFIG_VALUE_SIZE];
    Config_GetString("VIDEO", key, "<none>", out);
    return out;
  }
  std::string path_;
};

TEST_F(VidMenuTest, RendererAndQualityPickTheModes) {
  struct Case {
    const char* renderer;
    const char* quality;
    uint32_t mode;
    uint8_t replace;
  } cases[] = {
      {"Hardware", "Normal", 0, 1}, {"Hardware", "High", 0, 1}, {"Software", "Normal", 1, 0},
      {"Software", "High", 2, 1},   {"software", "High", 0, 1}, {"Fancy", "Normal", 0, 1},
  };
  for (const Case& c : cases) {
    Config_SetString("VIDEO", "RENDERER", c.renderer);
    Config_SetString("VIDEO", "QUALITY", c.quality);
    VidMenu_LoadConfig();
    EXPECT_EQ(RenderMode, c.mode) << c.renderer << " " << c.quality;
    EXPECT_EQ(UseReplacementTextures, c.replace) << c.renderer << " " << c.quality;
  }
}

TEST_F(VidMenuTest, GammaAndFogScaleRanges) {
  struct Case {
    const char* gamma;
    int32_t gammaValue;
    const char* fog;
    float fogValue;
  } cases[] = {
      {"-15", -15, "50", 0.5f}, {"15", 15, "500", 5.0f},  {"16", 0, "49", 1.5f},
      {"-16", 0, "501", 1.5f},  {"abc", 0, "fog", 1.5f},  {"99999999999", 0, "99999999999", 1.5f},
      {"7", 7, "275", 2.75f},
  };
  for (const Case& c : cases) {
    Config_SetString("VIDEO", "GAMMA", c.gamma);
    Config_SetString("VIDEO", "FOGSCALE", c.fog);
    VidMenu_LoadConfig();
    EXPECT_EQ(VidMenu_Settings.mGamma, c.gammaValue) << c.gamma;
    EXPECT_FLOAT_EQ(FogScaleSetting, c.fogValue) << c.fog;
    EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, c.gammaValue / 10.0f + 2.0f) << c.gamma;
  }
}

TEST_F(VidMenuTest, MissingKeysKeepTheCurrentSettingsAndAreNotWritten) {
  VidMenu_Settings = {VIDMENU_SOFTWARE, 0, -3, VIDMENU_HIGH, 220};
  VidMenu_LoadConfig();
  EXPECT_EQ(RenderMode, 2u);
  EXPECT_EQ(VidMenu_Settings.mGamma, -3);
  EXPECT_FLOAT_EQ(FogScaleSetting, 2.2f);
  EXPECT_EQ(Get("GAMMA"), "<none>");
}

TEST_F(VidMenuTest, VersionResetWritesTheSettingsBack) {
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
  VidMenu_Settings = {VIDMENU_SOFTWARE, 0, -7, VIDMENU_HIGH, 57};
  VidMenu_SaveConfig();
  EXPECT_EQ(Get("RENDERER"), "Software");
  EXPECT_EQ(Get("RESOLUTION"), "640x480");
  EXPECT_EQ(Get("GAMMA"), "-7");
  EXPECT_EQ(Get("QUALITY"), "High");
  EXPECT_EQ(Get("FOGSCALE"), "57");
  EXPECT_FLOAT_EQ(VidMenu_AppliedGamma, -0.7f + 2.0f);
  VidMenu_Settings = {VIDMENU_HARDWARE, 0, 0, VIDMENU_NORMAL, 150};
  VidMenu_LoadConfig();
  EXPECT_EQ(VidMenu_Settings.mGamma, -7);
  EXPECT_EQ(VidMenu_Settings.mFogScale, 57);
  EXPECT_EQ(RenderMode, 2u);
  EXPECT_FLOAT_EQ(FogScaleSetting, 0.57f);
}

}  // namespace
