// A full menu screen of the front end updated and drawn into the ordering
// table each frame: a list of 32 texts, a 40-row scrolling menu and a yes/no
// dialog, about 600 glyphs. Beside it, in the same run: the same number of
// textured quads written straight into the ordering table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/ratios.h"
#include "game/engine/db.h"
#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/frontend/Menu.h"
#include "game/frontend/font.h"
#include "game/frontend/screentools.h"
#include "game/frontend/textwin.h"
#include "game/screens/video.h"
#include "game/world/main.h"
#include "pc/d3dtexpcport.h"
#include "pc/device/d3dpresent.h"
#include "pc/fixedPoly.h"
#include "pc/platform/gamemem.h"
#include "pc/platform/hostopts.h"
#include "pc/wingl.h"
#include "tools/content/fnt_writer.h"

namespace {

// Keeps one headless menu screen for the whole run, shared by both benchmarks and the summary. The
// constructor sets up display, memory, palette and draw buffers before making the font and the
// widgets that need them, then draws one frame and counts its glyph quads by walking the linked
// packets. That count sets how many plain quads the baseline writes, so the two sides compare like
// amounts of drawing. After the run, the summary holds the screen's time against a 0.3 ms limit
// and prints its ratio to the baseline.
struct Screen {
  Font font;
  TextMenuProperties look;
  ScreenElementList* root = nullptr;
  ScrollingMenu2* menu = nullptr;
  // Held beside the menu because the destructor deletes each item itself, once the menu is gone.
  std::vector<TextMenuItem*> rows;
  tDialogBox* dialog = nullptr;
  size_t glyphs = 0;
  int32_t frame = 0;

  Screen() {
    Host_Options().headless = true;
    Win_SetupDisplay();
    GameMem_Init();
    Mem_SetUpTestArena();
    Tex_InitPixelFormat();
    Pal_Init(256, 80);
    ScreenWidth = 640;
    ScreenHeight = 480;
    PlayerCount = 1;
    RenderMode = 0;
    DB_Init(0, 0, 1, 0);
    DB_DrawSync();
    FontSlots = FontSlotsRecord{};
    const std::vector<uint8_t> bytes = Fnt_Encode(FntWriter_DemoFull(1, 0xF0F0F0));
    Font* loaded = Font_AddSlot(bytes.data(), static_cast<uint32_t>(bytes.size()), "bench.fnt");
    // The texts and the dialog take the address of this member, not of the slot, so the copy must
    // be filled before they are built and must outlive them.
    font = *loaded;
    look.mFont = font;
    root = new ScreenElementList(0, 0, -1, -1);
    for (int i = 0; i < 32; ++i) {
      char text[24];
      std::snprintf(text, sizeof text, "LINE %02d [OF] THE MENU", i);
      // Two columns of 16 lines: i = 31 lands at x = 10 + 250 = 260, y = 5 + 15 * 14 = 215.
      root->Add(new TextScreenElement(text, &font, 10 + (i % 2) * 250, 5 + (i / 2) * 14, -1, -1));
    }
    menu = new ScrollingMenu2(300, 20, 180, 120, 1, 3, 2, 1);
    for (int i = 0; i < 40; ++i) {
      char text[24];
      std::snprintf(text, sizeof text, "ROW NUMBER %02d", i);
      rows.push_back(new TextMenuItem(i, text, &look));
      menu->AddItem(rows.back());
    }
    menu->Layout();
    dialog = new tDialogBox(&font, "REALLY QUIT THE GAME NOW?", 256, 190);
    Frame();
    // The mask drops the two low bits of the code byte, so quads that differ from PRIM_FT4 only
    // there count too.
    for (uint8_t* p : Packets()) glyphs += (p[7] & 0xFC) == PRIM_FT4;
  }
  ~Screen() {
    delete dialog;
    delete menu;
    for (TextMenuItem* r : rows) delete r;
    delete root;
    Font_Unload("bench.fnt");
    DB_Free();
  }

  // One frame: the highlight walks the rows, everything updates and draws.
  void Frame() {
    DB_Swap();
    root->Update();
    // Counter values 0, 3, 6 and so on send a move down; the two frames between send none. The
    // constructor's own frame uses up value 0.
    menu->MoveHighlight((frame++ % 3) ? MENU_DIR_NONE : MENU_DIR_DOWN);
    menu->UpdateItems();
    dialog->HandleInput(MENU_DIR_NONE, 0);
    dialog->Update();
    root->Draw(0, 0);
    menu->Draw();
    dialog->Draw();
  }

  // Follows links from the table's last entry until one is zero. Entries and packets alike begin
  // with a four-byte link, which GameMem_Pointer turns into an address. Addresses inside the table
  // are entries and are passed over, so the chain entry, packet A, packet B, entry yields A and B.
  static std::vector<uint8_t*> Packets() {
    std::vector<uint8_t*> out;
    OTEntry* table = pDoubleBuffer->orderingTable;
    const uintptr_t lo = reinterpret_cast<uintptr_t>(table), hi = reinterpret_cast<uintptr_t>(table + OTLength);
    uint32_t link = table[OTLength - 1].link;
    while (link) {
      auto* p = static_cast<uint8_t*>(GameMem_Pointer(link, 8));
      const uintptr_t at = reinterpret_cast<uintptr_t>(p);
      if (at < lo || at >= hi) out.push_back(p);
      std::memcpy(&link, p, 4);
    }
    return out;
  }
};

// A function static, so the setup runs once, before the timed loop of whichever benchmark asks
// first.
Screen& TheScreen() {
  static Screen s;
  return s;
}

void BM_MenuScreenFrame(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    s.Frame();
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = static_cast<double>(s.glyphs);
}
BENCHMARK(BM_MenuScreenFrame);

// The baseline: as many glyph-sized textured quads written and linked.
void BM_PlainQuads(benchmark::State& state) {
  Screen& s = TheScreen();
  const size_t n = s.glyphs;
  for (auto _ : state) {
    DB_Swap();
    for (size_t i = 0; i < n; ++i) {
      auto* p = static_cast<uint8_t*>(DB_AddPrim(0, PRIMSIZE_FT4));
      if (!p) break;
      // 500 quads to a row, rows 10 apart: i = 499 gives (499, 0) and i = 500 gives (0, 10).
      const int16_t x = static_cast<int16_t>(i % 500), y = static_cast<int16_t>(i / 500 * 10);
      const int16_t xy[8] = {x, y, static_cast<int16_t>(x + 8), y, x, static_cast<int16_t>(y + 8),
                             static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)};
      p[4] = p[5] = p[6] = 128;
      p[7] = PRIM_FT4;
      // Corners sit 8 bytes apart from byte 8 on: c = 3 copies xy[6] and xy[7], the lower right
      // corner, to byte 32.
      for (int c = 0; c < 4; ++c) std::memcpy(p + 8 + 8 * c, &xy[2 * c], 4);
      const float depth = -1.0f;
      std::memcpy(p + 40, &depth, 4);
      std::memset(p + 44, 0, 4);
    }
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = static_cast<double>(n);
}
BENCHMARK(BM_PlainQuads);

void Summary(const bench::Timings& t) {
  bench::Timing screen, plain;
  // Both timings are needed for the ratio, so a run that lacks either prints no summary.
  if (!bench::Find(t, "BM_MenuScreenFrame", screen) || !bench::Find(t, "BM_PlainQuads", plain)) return;
  std::printf("  glyphs a frame: %zu\n", TheScreen().glyphs);
  bench::Line("menu screen frame, our CPU", screen.cpuNs / 1e6, "ms", "<= 0.3 ms", screen.cpuNs <= 0.3e6);
  bench::Line("ratio to writing the quads straight", screen.cpuNs / plain.cpuNs, "x", "(reported)", true);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
