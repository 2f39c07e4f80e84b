/*
 * Runs timed messages through step programs and draws them with one shared font. Mess_Add puts a
 * record at the head of a doubly linked list, Mess_Update moves each record along its program, and
 * Mess_Draw blends the current step's start and end values into position, scale and colour.
 * Drawing works by setting MessFont's state before each string, so the setters must run before
 * Mess_DrawString. Text appears only between Mess_SetFont and Mess_FreeFont.
 */
#include "game/frontend/message.h"

#include <cstdio>

#include "pc/D3dTimer.h"
#include "pc/debug.h"

Font MessFont;
uint16_t MessStepScale = 256;

namespace {
MessRecord* MessList = nullptr;
bool MessFontLoaded = false;
char MessFontName[32] = {};
int32_t MessSortMode = 0;

constexpr uint8_t kGrey[3] = {128, 128, 128};
constexpr uint8_t kBlack[3] = {0, 0, 0};

// Fills in what the styles here share: centred, no colour cycle, and an offset of (256, 120) at
// both ends, so a message added at (0, 0) is drawn at that point.
constexpr MessStep Step(uint16_t frames, uint16_t scaleFrom, uint16_t scaleTo, const uint8_t (&from)[3],
                        const uint8_t (&to)[3], uint8_t blink, int8_t next) {
  return MessStep{frames, 0, 0, scaleFrom, scaleTo, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}, 0, 0,
                  256, 120, 256, 120, blink, 0, 0, next, 0};
}

// a + t * (b - a) / d, truncating; the start value for a step of no length.
int32_t Lerp(int32_t a, int32_t b, int32_t t, int32_t d) { return d == 0 ? a : a + t * (b - a) / d; }
}  // namespace

const MessStep MESS_STYLE_GOAL[] = {
    Step(6, 64, 256, kGrey, kGrey, 0, 1),    // grows in
    Step(45, 256, 256, kGrey, kGrey, 0, 1),  // holds
    Step(16, 256, 256, kGrey, kGrey, 4, 1),  // blinks
    Step(10, 256, 256, kGrey, kBlack, 0, MESS_NEXT_DELETE),  // fades out
};

MessRecord* Mess_NewRecord() { return new MessRecord{}; }

void Mess_DeleteRecord(MessRecord* r) {
  if (!r) {
    ZV_ASSERT(false, "Tried to delete a NULL pMessage");
    return;
  }
  // A record without a predecessor moves the head only if it is the head. One fresh from
  // Mess_NewRecord has no links, so it can be deleted without disturbing the list.
  if (r->previous) r->previous->next = r->next;
  else if (MessList == r) MessList = r->next;
  if (r->next) r->next->previous = r->previous;
  delete r;
}

MessRecord* Mess_Add(const char* text, const MessStep* program, int32_t stacked, int32_t x, int32_t y) {
  // What the player is told, also in the diagnostic log.
  Debug_Printf("Mess_Add \"%s\" (%d, %d, %d)\n", text ? text : "", stacked, x, y);
  MessRecord* r = Mess_NewRecord();
  // The caller must keep the text alive until the record is gone, since each draw reads it again.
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
    // Matches by pointer and removes just the first hit, which is the newest message with that
    // text.
    if (r->text == text) {
      Mess_DeleteRecord(r);
      return;
    }
  }
}

void Mess_DeleteAll() {
  while (MessList) Mess_DeleteRecord(MessList);
}

int32_t Mess_IsInList(const MessRecord* record) {
  for (MessRecord* r = MessList; r; r = r->next)
    if (r == record) return 1;
  return 0;
}

void Mess_SetSortMode(int32_t value) {
  if (value != 0 && value != 1) {
    ZV_ASSERT(false, "Illegal sort value");
    return;
  }
  MessSortMode = value;
}

void Mess_Update() {
  MessRecord* r = MessList;
  while (r) {
    // Taken first, because the branches below may free the record.
    MessRecord* next = r->next;
    // A message without a program has nothing to show.
    if (!r->step) {
      Mess_DeleteRecord(r);
    } else if (r->frame < r->step->duration) {
      // The frame runs up to and including the duration, so the last frame shows the exact end
      // values. A step of 6 shows frames 0 to 6 and takes seven updates.
      ++r->frame;
      ++r->total;
    } else if (r->step->next == MESS_NEXT_DELETE) {
      Mess_DeleteRecord(r);
    } else if (r->step->next != MESS_NEXT_STAY) {
      // A relative move inside the caller's array: 1 goes to the following step, and a negative
      // number goes back and makes a loop.
      r->step += r->step->next;
      r->frame = 0;
      ++r->total;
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
    const MessStep* s = r->step;
    if (!s) continue;
    const int32_t t = r->frame;
    const int32_t d = s->duration;
    ZV_ASSERT(d != 0, "Zero duration in message program");
    int32_t y = r->y + Lerp(s->yStart, s->yEnd, t, d);
    // The slot is used up before the blink test, so a message that is blinked off keeps its place
    // and the others do not jump. Three stacked messages get 32, 0 and -32.
    if (r->stacked) {
      y += stackOffset;
      stackOffset -= MESS_STACK_SPACING;
    }
    // With a blink of 4, frames 0 to 3 are hidden, 4 to 7 shown, 8 to 11 hidden, and so on.
    if (s->blink && (t / s->blink) % 2 == 0) continue;
    Mess_SetJustify(s->justify);
    // Growing from 64 to 256 over 6 frames gives 64 + 3 * 192 / 6 = 160 at frame 3.
    const int32_t scale = Lerp(s->scaleStart, s->scaleEnd, t, d);
    Mess_SetScale(scale);
    MessStepScale = static_cast<uint16_t>(scale);
    if (s->colourCycle) {
      // Red climbs from 0 to 228 in steps of 12, then starts again every 20 ticks.
      const uint32_t ticks = TickCounters.game.load(std::memory_order_relaxed);
      Mess_SetColour(static_cast<int32_t>(ticks % 20) * 12, 100, 100);
    } else {
      Mess_SetColour(Lerp(s->colourStart[0], s->colourEnd[0], t, d), Lerp(s->colourStart[1], s->colourEnd[1], t, d),
                     Lerp(s->colourStart[2], s->colourEnd[2], t, d));
    }
    const int32_t x = r->x + Lerp(s->xStart, s->xEnd, t, d);
    if (r->text) Mess_DrawString(x, y, r->text, 0);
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
  // Kept because Mess_FreeFont must unload the font under the name it was loaded with.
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
  // Puts a blank font in place of the copy, whose source has just been unloaded.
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

void Mess_DrawStringAlias(int32_t x, int32_t y, const char* text, int32_t layer) { Mess_DrawString(x, y, text, layer); }

int32_t Mess_GetStringWidth(const char* text) { return MessFontLoaded ? MessFont.GetStringWidth(text) : 0; }
