// The model fixture on a headless device, so that textures are uploaded.
#pragma once
#include "pc/device/d3d.h"
#include "pc/device/d3dpresent.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/window.h"
#include "pc/wingl.h"
#include "tests/models/models_fixture.h"

// Adds a headless Direct3D device to the base fixture. TearDown clears the regions and frees the
// textures before it resets the window and presentation state, and runs the base teardown last.
class ModelsOnDevice : public ModelsFixture {
 protected:
  void SetUp() override {
    ModelsFixture::SetUp();
    WinGl_ResetForTest();
    Present_ResetForTest();
    Host_Options().headless = true;
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    Tex_InitPixelFormat();
  }
  void TearDown() override {
    Spool_ClearAll();
    Tex_FreeEverything();
    WinGl_ResetForTest();
    Present_ResetForTest();
    ModelsFixture::TearDown();
  }
};
