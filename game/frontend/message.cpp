#include "game/frontend/message.h"

#include <cstdio>

#include "pc/debug.h"

Font MessFont;

namespace {
MessRecord* MessList = nullptr;
bool MessFontLoaded = false;
char MessFontName[32] = {};

constexpr int32_t MESS_CENTRE_X = 256;
constexpr int32_t MESS_CENTRE_Y = 120;

void Unlink(MessRecord* r) {
  if (r->previous) r->previous->next = r->next;
  else MessList = r->next;
  if (r->next) r->next->previous = r->previous;
  delete r;
}
}  // namespace

MessRecord* Mess_Add(const char* text, const MessStep* program, int32_t stacked, int32_t x, int32_t y) {
  // What the player is told, also in the diagnostic log.
  Debug_Printf("Mess_Add \"%s\" (%d, %d, %d)\n", text ? text : "", stacked, x, y);
  auto* r = new MessRecord{};
  r->text = text;
  r->x = static_cast<int16_t>(x);
  r->y = static_cast<int16_t>(y);
  r->stacked = stacked ? 1 : 0;
  r->step = program;
  r->next = MessList;
  if (MessList) MessList->previous = r;
  MessList = r;
  return r;
}

void Mess_DeleteById(const char* text) {
  for (MessRecord* r = MessList; r; r = r->next) {
    if (r->text == text) {
      Unlink(r);
      return;
    }
  }
}

void Mess_DeleteAll() {
  while (MessList) Unlink(MessList);
}

int32_t Mess_IsInList(const MessRecord* record) {
  for (MessRecord* r = MessList; r; r = r->next)
    if (r == record) return 1;
  return 0;
}

void Mess_Update() {
  MessRecord* r = MessList;
  while (r) {
    MessRecord* next = r->next;
    if (r->frame < MESS_SHOW_FRAMES) {
      ++r->frame;
      ++r->total;
    } else {
      Unlink(r);
    }
    r = next;
  }
}

void Mess_Draw() {
  int32_t stackedCount = 0;
  for (MessRecord* r = MessList; r; r = r->next) stackedCount += r->stacked;
  // Stacked messages lie 32 pixels apart around their base, the newest lowest.
  int32_t stackOffset = 16 * stackedCount - 16;
  for (MessRecord* r = MessList; r; r = r->next) {
    if (!r->text) continue;
    Mess_SetJustify(0);
    Mess_SetScale(256);
    Mess_SetColour(128, 128, 128);
    int32_t y = MESS_CENTRE_Y + r->y;
    if (r->stacked) {
      y += stackOffset;
      stackOffset -= 32;
    }
    Mess_DrawString(MESS_CENTRE_X + r->x, y, r->text, 0);
  }
}

void Mess_SetFont(const char* name, int32_t spacing, int32_t, int32_t) {
  if (MessFontLoaded) {
    ZV_ASSERT(false, "Only 1 mess font is allowed.  Use the new fonttools code.");
    return;
  }
  Font* loaded = Font_Load(name);
  // Without the font the message texts are skipped.
  if (!loaded) return;
  MessFont = *loaded;
  std::snprintf(MessFontName, sizeof MessFontName, "%s", name);
  MessFont.mVJustify = FONT_VJUSTIFY_CENTRE;
  MessFont.mSpacing = spacing;
  MessFontLoaded = true;
}

void Mess_FreeFont() {
  if (!MessFontLoaded) {
    ZV_ASSERT(false, "No mess font exists");
    return;
  }
  Font_Unload(MessFontName);
  MessFont = Font();
  MessFontLoaded = false;
}

void Mess_SetCurrentFont(const char*) { Debug_Printf("Mess_SetCurrentFont is no longer used.\n"); }

void Mess_SetColour(int32_t r, int32_t g, int32_t b) {
  MessFont.SetColour(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

void Mess_SetScale(int32_t scale) { MessFont.mScale = scale * 16; }
int32_t Mess_GetScale() { return MessFont.mScale / 16; }

void Mess_SetJustify(int32_t justify) {
  if (justify == 0) MessFont.mHJustify = FONT_JUSTIFY_CENTRE;
  else if (justify == 1) MessFont.mHJustify = FONT_JUSTIFY_LEFT;
  else if (justify == 2) MessFont.mHJustify = FONT_JUSTIFY_RIGHT;
}

void Mess_DrawString(int32_t x, int32_t y, const char* text, int32_t) {
  Debug_Printf("Mess_DrawString (%d, %d) %s\n", x, y, text ? text : "");
  if (MessFontLoaded) MessFont.Print(x, y, text, 0);
}

int32_t Mess_GetStringWidth(const char* text) { return MessFontLoaded ? MessFont.GetStringWidth(text) : 0; }
