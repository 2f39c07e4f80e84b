// The shell's way into a test play of a park the test lays out: the main
// menu's stand-in opens the park editor once, the editor's stand-in lays out
// an empty 24 x 24 theme-0 park on its first visit and asks for a test play,
// and leaves on its second; the loaded park's wait for play is confirmed.
// Cell (c, r) spans x from (c - 12) x 340 and z down from (12 - r) x 340.
#pragma once
#include <cstdint>

#include "game/editor/EditorGlobal.h"
#include "game/editor/EditorPieces2.h"
#include "game/engine/pad.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/loadscreen.h"
#include "game/world/main.h"
#include "pc/platform/keys.h"
#include "tests/support/level_run.h"

namespace testplay {

inline void Put(int32_t c, int32_t r, uint16_t id, uint8_t rotation = 0) {
  ParkCell& cell = ParkMap.mGridTab[r][c];
  cell.mId[0] = id;
  cell.mRotation[0] = rotation;
}

// A 24 x 24 theme-0 park, empty, being edited.
inline void EmptyPark() {
  GenerateThemeNumber = 0;
  GridSizeIndex = 1;
  GridWidth = GridHeight = 24;
  EditorPieces_SetTheme(0);
  LevelGen_ResetParkMap(1);
  ParkMap.mState = 2;
}

// The sounds, tricks, HUD and themes the park editor's runs play with.
inline levelrun::Content EditorContent() {
  levelrun::Content content;
  content.sound = true;
  content.tricks = true;
  content.hud = true;
  content.themes = true;
  return content;
}

struct State {
  void (*layout)() = nullptr;
  void (*hook)(int32_t) = nullptr;
  int32_t editorVisits = 0, mainMenuVisits = 0;
  int32_t waitFrame = -1, reads = 0;  // the loading screen's wait frame (-1: none)
  uint32_t (*words)(uint32_t) = nullptr;
};
inline State& Now() {
  static State s;
  return s;
}

inline int32_t MainMenu(void*, int32_t* result) {
  *result = Now().mainMenuVisits++ == 0 ? 34 : 255;
  return *result;
}

inline int32_t ParkEditor(void*, int32_t* result) {
  *result = 0;
  if (Now().editorVisits++ > 0) {
    TestPlayActive = 0;
    return 0;
  }
  EmptyPark();
  if (Now().layout) Now().layout();
  TestPlayActive = 1;
  return 0;
}

inline void WaitHook(int32_t frame) {
  Now().waitFrame = frame;
  Now().reads = 0;
}
// Cross held for the third waiting frame's two reads, then let go; the
// test's own words otherwise.
inline uint32_t Words(uint32_t words) {
  State& s = Now();
  if (s.waitFrame == 3 && s.reads < 2) {
    s.reads++;
    return words | uint32_t(PADW_CROSS);
  }
  return s.words ? s.words(words) : words;
}

inline void FrameHook(int32_t frame) {
  Now().waitFrame = -1;
  if (Now().hook) Now().hook(frame);
}

// Runs the shell with `modules` for `frames` frames, the loading screens'
// waits confirmed, `hook` called every level frame and `words` (if any)
// reading the pads.
inline int RunShell(levelrun::Program& program, ShellModules modules, const levelrun::Content& content, int frames,
                    void (*hook)(int32_t), uint32_t (*words)(uint32_t)) {
  State& s = Now();
  s.hook = hook;
  s.words = words;
  s.waitFrame = -1;
  s.reads = 0;
  FrontEnd2_SetModules(&modules);
  program.shell = true;
  Keys_ResetForTest();
  Main_SetFrameHook(FrameHook);
  LoadScreen_SetWaitHook(WaitHook);
  Pad_SetWordsHook(Words);
  const int rc = program.Run(content, frames);
  Pad_SetWordsHook(nullptr);
  LoadScreen_SetWaitHook(nullptr);
  Main_SetFrameHook(nullptr);
  FrontEnd2_SetModules(nullptr);
  Keys_ResetForTest();
  TestPlayActive = 0;
  GeneratedParkLevel = 0;
  return rc;
}

// Runs the program for `frames` frames through the test play of the park
// `layout` puts down, with `hook` called every level frame.
inline int Run(levelrun::Program& program, const levelrun::Content& content, int frames, void (*layout)(),
               void (*hook)(int32_t)) {
  Now() = State{layout, hook};
  ShellModules modules = FrontEnd2_RealModules();
  modules.mainMenu = MainMenu;
  modules.parkEditor = ParkEditor;
  return RunShell(program, modules, content, frames, hook, nullptr);
}

}  // namespace testplay
