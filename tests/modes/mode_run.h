// A game mode played through the whole program: the stand-in front end
// launches it on the demo park, a frame hook plays it, and the pictures it
// takes go into the run folder (kept with ZV2_KEEP_RUN=1), or into the
// folder ZV2_SHOTS names.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/world/main.h"
#include "pc/platform/keys.h"
#include "pc/platform/png.h"
#include "tests/support/level_run.h"
#include "tools/content/trg_writer.h"

namespace moderun {

// The demo park and its triggers, our skater, the trick set and the HUD.
inline levelrun::Content DemoPark() { return levelrun::Content{false, true, trgw::DemoParkTrg(), true, true, true}; }

// Where the pictures go, made if need be.
inline std::string ShotDir(const levelrun::Program& program) {
  const char* keep = std::getenv("ZV2_SHOTS");
  const std::string dir = keep ? keep : program.root;
  std::filesystem::create_directories(dir);
  return dir;
}

// The presented frame as `name`.png in `dir`; its path is kept once written.
inline void Shot(const std::string& dir, const std::string& name, std::vector<std::string>& kept) {
  const std::string path = dir + "/" + name + ".png";
  if (Png_WriteCapturedFrame(path)) kept.push_back(path);
}

inline void Choose(CGameMenu* menu, const char* text) {
  if (menu) menu->SetSelection(menu->FindEntry(text));
}

// Plays `launch` for `frames` frames with the hooks (no pad hook: null),
// from frame 0 and with no key down; returns WinMain's result.
inline int Play(levelrun::Program& program, const levelrun::Program::Launch& launch, void (*hook)(int32_t),
                uint32_t (*words)(uint32_t), const levelrun::Content& content, int frames) {
  program.launch = launch;
  Keys_ResetForTest();
  if (words) Pad_SetWordsHook(words);
  Main_SetFrameHook(hook);
  FrontFrameCount = 0;
  Host_Options().screenshot = program.root + "/last.png";
  const int rc = program.Run(content, frames);
  Main_SetFrameHook(nullptr);
  if (words) Pad_SetWordsHook(nullptr);
  Keys_ResetForTest();
  return rc;
}

}  // namespace moderun
