// Runs the whole program headless on the demo content with a trigger file of
// the test's own, on the manual clock (one timer tick on every turn of the
// pacing wait, so every frame lasts two ticks).
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/WinMain.h"
#include "tests/support/host_run.h"
#include "tools/content/bits_writer.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/body_writer.h"
#include "tools/content/career_parks.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/demo.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/loadscreen_writer.h"
#include "tools/content/medal_writer.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/replay_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/sound_writer.h"
#include "tools/content/theme_writer.h"
#include "tools/content/trickset.h"

namespace levelrun {

inline void FireOneTick() { MMTimer_Fire(1); }

using hostrun::SetKey;

struct Content {
  bool sound = false;
  bool level = true;
  std::vector<uint8_t> trg;  // data/park.trg; empty: none
  bool skater = true;        // our skater's models and animations
  bool tricks = false;       // data/tricks.bin, the demo trick set
  bool hud = false;          // the HUD fonts and bitmaps
  bool demos = false;        // data/DemoA.rec
  bool parks = false;        // the career parks beside the demo park
  bool themes = false;       // the park editor's theme files
  bool creator = false;      // the texture sets, their files and the default custom body
  bool bits = false;         // data/bits.psx, the particle textures
};

class Program {
 public:
  std::string root;
  Program() {
    root = hostrun::MakeRoot("zv2level");
    hostrun::ResetHost();
  }
  ~Program() {
    hostrun::ReleaseRun();
    hostrun::DropRoot(root);
  }
  // Writes the content (once) and runs the program for `frames` level
  // frames; returns WinMain's result.
  int Run(const Content& c, int frames) {
    if (!written_) {
      DemoContext ctx{root, root + "/stage"};
      bool ok = Content_MakeDirs(ctx.stageDir) && Content_DemoConfig(ctx) && BmpWriter_WriteDemo(ctx) &&
                ChecklistWriter_WriteDemo(ctx) && LoadScreenWriter_WriteDemo(ctx) &&
                LoadScreenWriter_WriteCaptionFonts(ctx);
      if (c.sound) ok = ok && SoundWriter_WriteDemo(ctx);
      if (c.level) ok = ok && PsxWriter_WriteDemo(ctx) && MedalWriter_WriteDemo(ctx);
      if (c.level && c.skater) ok = ok && SkaterWriter_WriteDemo(ctx);
      if (c.tricks) ok = ok && TricksWriter_WriteDemo(ctx);
      if (c.hud) ok = ok && FntWriter_WriteDemo(ctx);
      if (c.demos) ok = ok && ReplayWriter_WriteDemo(ctx);
      if (c.parks) ok = ok && CareerParks_WriteDemo(ctx);
      if (c.themes) ok = ok && ThemeWriter_WriteDemo(ctx);
      if (c.creator) ok = ok && CretexWriter_WriteDemo(ctx) && BodyWriter_WriteDemo(ctx);
      if (c.bits) ok = ok && BitsWriter_WriteDemo(ctx);
      if (!c.trg.empty()) ok = ok && Content_WriteFile(ctx.stageDir + "/data/park.trg", c.trg.data(), c.trg.size());
      ok = ok && Content_PackArchive(ctx);
      if (!ok) return -100;
      written_ = true;
    }
    hostrun::ArmRun(root, frames, FireOneTick);
    ConfigVersionReset = 0;
    if (shell) Front_ClearLaunch();
    else Front_SetLaunch(launch.mode, launch.level, launch.players);
    return WinMain(nullptr, nullptr, u"", 1);
  }

  // The stand-in front end's launch; the earlier runs were recorded in a
  // one-player SINGLE game of level 0.
  struct Launch {
    int32_t mode = GAMEMODE_SINGLE, level = 0, players = 1;
  } launch;
  // Runs the shell (its modules as FrontEnd2_SetModules chose) instead.
  bool shell = false;

 private:
  bool written_ = false;
};

}  // namespace levelrun
