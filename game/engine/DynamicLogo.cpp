/*
 * Gives each placeholder texture that is present a logo bitmap of the same width.
 * DynamicLogo_ReplaceAll picks a name list from the selected skaters, and
 * DynamicLogo_ReplaceFromList keeps one cursor per width class and moves it on with
 * DynamicLogo_FindNext for each placeholder found. The bitmaps go through the load hook with the
 * file folder switched for the call and then put back. The level's textures have to be loaded
 * first, because a placeholder that is not found is skipped.
 */
#include "game/engine/DynamicLogo.h"

#include <cstring>

#include "game/engine/fileio.h"
#include "game/engine/spool.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "pc/debug.h"

// The closing 0 ends the walk in DynamicLogo_ReplaceFromList, so it has to stay last.
const uint32_t LogoPlaceholderChecksums[LOGO_PLACEHOLDER_COUNT + 1] = {
    0x608D2937, 0x1151121A, 0xE80D5664, 0x80AE04A6, 0x5F5B1AE8, 0x8F9C07C3, 0x72F76064,
    0xF207A90C, 0xF210CC10, 0x177367BF, 0x477B70C5, 0x2CBC3CD0, 0,
};

// Five house logos in the four widths each, for skaters without sponsors.
const char* const LogoBuiltInLists[2][LOGO_BUILTIN_LIST_SIZE + 1] = {
    {"orka1.bmp", "orka2.bmp", "orka3.bmp", "orka4.bmp", "tund1.bmp", "tund2.bmp", "tund3.bmp",
     "tund4.bmp", "rayl1.bmp", "rayl2.bmp", "rayl3.bmp", "rayl4.bmp", "foxe1.bmp", "foxe2.bmp",
     "foxe3.bmp", "foxe4.bmp", "grim1.bmp", "grim2.bmp", "grim3.bmp", "grim4.bmp", nullptr},
    {"zeph1.bmp", "zeph2.bmp", "zeph3.bmp", "zeph4.bmp", "kilo1.bmp", "kilo2.bmp", "kilo3.bmp",
     "kilo4.bmp", "mosa1.bmp", "mosa2.bmp", "mosa3.bmp", "mosa4.bmp", "quin1.bmp", "quin2.bmp",
     "quin3.bmp", "quin4.bmp", "brix1.bmp", "brix2.bmp", "brix3.bmp", "brix4.bmp", nullptr},
};

const char LogoSubDir[] = "logos\\";

namespace {

LogoLoadFn g_load = Main_LoadBMPTexture;

int32_t ListLength(LogoList list) {
  int32_t n = 0;
  if (list)
    while (list[n]) ++n;
  return n;
}

}  // namespace

// Null restores the default loader, so g_load can be called without a test.
void DynamicLogo_SetLoadHook(LogoLoadFn load) { g_load = load ? load : Main_LoadBMPTexture; }

// Compares the character before the first period: orka3.bmp matches type 2 only. After the
// assertion, a name without a period is judged by its last character.
int32_t DynamicLogo_HasType(const char* name, int32_t type) {
  if (!name) return 0;
  const char* period = std::strchr(name, '.');
  if (!period) {
    ZV_ASSERT(false, "Replacement texture %s missing period", name);
    period = name + std::strlen(name);
  }
  // A name that starts with its period (or is empty) has no class digit.
  if (period == name) return 0;
  return period[-1] == '1' + type ? 1 : 0;
}

LogoList DynamicLogo_FindNext(LogoList position, LogoList wrapStart, int32_t type) {
  // Tested before the wrap start on purpose: a width class with no logos has both null, and should
  // end quietly here without the assertion below.
  if (!position) return nullptr;
  if (!wrapStart) {
    ZV_ASSERT(false, "NULL pStart in DynamicLogo_FindNext");
    return nullptr;
  }
  ZV_ASSERT(type >= 0 && type <= 3, "Illegal Type (%d) in DynamicLogo_FindNext", type);
  if (!*wrapStart) return nullptr;
  // The walk visits at most every entry after the position and every entry
  // from the wrap start once, so a position outside that cycle cannot loop.
  const int32_t steps = ListLength(position) + ListLength(wrapStart) + 1;
  LogoList p = position;
  for (int32_t i = 0; i < steps; ++i) {
    // A position already on the terminator is not stepped past; the next line wraps it to the
    // start.
    if (*p) ++p;
    if (!*p) p = wrapStart;
    // The entry the walk came back to counts too: it may be the only match.
    if (DynamicLogo_HasType(*p, type)) return p;
    if (p == position) return nullptr;
  }
  return nullptr;
}

// Once one list ends, the rest of the other follows in order: A, B, C merged with X gives A, X, B,
// C. A null list counts as empty.
int32_t DynamicLogo_MergeLists(LogoList a, LogoList b, const char** out) {
  int32_t n = 0;
  LogoList pa = a, pb = b;
  while (n < LOGO_MERGED_MAX && ((pa && *pa) || (pb && *pb))) {
    if (pa && *pa) out[n++] = *pa++;
    // The limit is tested again because the entry from a may have taken the last slot but the
    // terminator's.
    if (n < LOGO_MERGED_MAX && pb && *pb) out[n++] = *pb++;
  }
  out[n] = nullptr;
  return n;
}

LogoList DynamicLogo_ChooseList(const SkaterRosterRow* roster, int32_t rows, const char** merged) {
  auto row = [&](int32_t id) -> const SkaterRosterRow* {
    // An id outside the roster has no row; the house lists stand in.
    if (!roster || id < 0 || id >= rows) {
      ZV_ASSERT(false, "Illegal skater id %d for logos", id);
      return nullptr;
    }
    return &roster[id];
  };
  if (PlayerCount == 1) {
    const int32_t id = Get_Selected_Skater(0);
    const SkaterRosterRow* r = row(id);
    if (r && (r->mFlags & ROSTER_OWN_LOGOS) && r->mLogos) return r->mLogos;
    // Even ids take the first house list and odd ids the second, also when the id has no roster
    // row.
    return LogoBuiltInLists[(id & 1) ? 1 : 0];
  }
  const SkaterRosterRow* r0 = row(Get_Selected_Skater(0));
  const SkaterRosterRow* r1 = row(Get_Selected_Skater(1));
  // A skater without a row or list adds no names. If neither has any, the merged list is empty and
  // DynamicLogo_ReplaceFromList does nothing.
  DynamicLogo_MergeLists(r0 ? r0->mLogos : nullptr, r1 ? r1->mLogos : nullptr, merged);
  return merged;
}

int32_t DynamicLogo_TypeOfTexture(const void* textureRecord, uint32_t checksum) {
  const auto* t = static_cast<const TextureRecord*>(textureRecord);
  const int32_t u[4] = {t->u0, t->u1, t->u2, t->u3};
  int32_t lo = u[0], hi = u[0];
  // The lowest and highest corner are used because their order may differ between textures. Both
  // ends count: 64 to 95 is 32 texels, type 0.
  for (int32_t v : u) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  const int32_t width = hi - lo + 1;
  switch (width) {
    case 32: return 0;
    case 64: return 1;
    case 96: return 2;
    case 128: return 3;
    default:
      ZV_ASSERT(false, "Illegal width (%d) in Placeholder texture %lx", width, static_cast<unsigned long>(checksum));
      return 0;
  }
}

void DynamicLogo_ReplaceFromList(LogoList list) {
  if (!list || !*list) return;
  LogoList start[4], current[4];
  for (int32_t t = 0; t < 4; ++t) {
    start[t] = current[t] = DynamicLogo_FindNext(list, list, t);
    const int32_t skips = Rand_Range(10);
    // If the class has no logos the cursor is null and stays null through these steps.
    for (int32_t i = 0; i < skips; ++i) current[t] = DynamicLogo_FindNext(current[t], start[t], t);
  }
  for (const uint32_t* cs = LogoPlaceholderChecksums; *cs; ++cs) {
    TextureRecord* record = Spool_FindTexture(*cs);
    if (!record) continue;
    const int32_t type = DynamicLogo_TypeOfTexture(record, *cs);
    LogoList next = DynamicLogo_FindNext(current[type], start[type], type);
    // No logo of this width: the placeholder keeps its texture.
    if (!next) continue;
    // Moves the cursor on, so the next placeholder of this width starts its search after this
    // logo.
    current[type] = next;
    char saved[FILEIO_SUBDIR_SIZE];
    std::strncpy(saved, FileIO_GetSubDir(), sizeof saved - 1);
    // strncpy adds no zero when the folder name fills the buffer.
    saved[sizeof saved - 1] = 0;
    FileIO_SetSubDir(LogoSubDir);
    g_load(*cs, *next);
    FileIO_SetSubDir(saved);
  }
}

void DynamicLogo_ReplaceAll() {
  // The chosen list may point into this array, so it has to outlive the replacement call.
  const char* merged[LOGO_MERGED_MAX + 1];
  DynamicLogo_ReplaceFromList(DynamicLogo_ChooseList(SkaterRoster, NUM_ROSTER_ROWS, merged));
}
