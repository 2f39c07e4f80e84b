/*
 * Scrolls a parsed text file up the screen, starting music tracks as their cues come into view.
 * Credits_Main loads the fonts and background, then has the list turn the file into line objects,
 * each with a fixed y from the summed heights before it. Every frame Scroll advances by elapsed
 * ticks and DrawLines hands the offset to each line, which draws itself or steps its music cue.
 * The loop ends on a button, at the end of the list or when the front end stops it. Text lines
 * keep pointers to the two global fonts, so these must be set up before the lines and outlive
 * them.
 */
#include "game/screens/Credits.h"

#include <cstdio>
#include <cstring>

#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/front.h"
#include "game/frontend/uitext.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "pc/d3dtexpcport.h"
#include "pc/debug.h"
#include "pc/wingl.h"

Font CreditsNormalFont;
Font CreditsAlternateFont;
uint8_t CreditsMusicStarted = 0;

namespace {

constexpr int32_t kCreditsContext = 11;
constexpr uint8_t kTagMark = 64;
constexpr int32_t kVisibleBottom = 256;

D3DSprite* Background = nullptr;
CreditsList* List = nullptr;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The characters a tag at `pos` takes, 0 when there is none (or it is kept
// as text).
size_t ParseTag(const uint8_t* data, size_t size, size_t pos, CreditsParsedLine* line) {
  // Records what the tag means in line and returns its length, so the caller can keep calling
  // until 0 and stack several tags on one line. An "@F" or "@B" cut short by the end of the file
  // still counts and takes what is left.
  if (pos >= size || data[pos] != kTagMark) return 0;
  if (pos + 1 >= size) return 0;
  const uint8_t kind = data[pos + 1];
  const size_t left = size - pos;
  switch (kind) {
    case 'F':
    case 'f':
      line->alternateFont = 1;
      return left < 4 ? left : 4;
    case 'B':
    case 'b':
      line->kind = CREDITS_BITMAP;
      return left < 3 ? left : 3;
    case 'M':
    case 'm': {
      // A cue needs all five bytes before any is read: "@M2,5" gives group 2, index 5. A refused
      // cue returns 0, so its characters stay as text.
      const bool whole = left >= 5;
      const uint8_t group = whole ? data[pos + 2] : 0, index = whole ? data[pos + 4] : 0;
      if (!whole || group < '0' || group > '3' || !IsDigit(index)) {
        ZV_ASSERT(false, "bad music cue in credits");
        return 0;
      }
      line->kind = CREDITS_MUSIC;
      line->group = group - '0';
      line->index = index - '0';
      return 5;
    }
    default:
      ZV_ASSERT(false, "unknown credits tag %c", kind);
      return 0;
  }
}

}  // namespace

std::vector<CreditsParsedLine> Credits_ParseLines(const uint8_t* data, size_t size) {
  std::vector<CreditsParsedLine> lines;
  if (!data) return lines;
  size_t pos = 0;
  while (pos < size && lines.size() < size_t(CREDITS_MAX_LINES)) {
    if (data[pos] == '#') break;
    CreditsParsedLine line{};
    // The start position tells a line that took something from one that took nothing; a bare CR LF
    // also counts and becomes a blank line.
    const size_t start = pos;
    while (size_t n = ParseTag(data, size, pos, &line)) pos += n;
    int32_t length = 0;
    // Text beyond 49 characters is left for the next pass, which starts from a cleared record: 60
    // characters after "@F" give 49 in the alternate font and 11 in the normal one.
    while (pos < size && data[pos] != '\r' && data[pos] != '#' && length < CREDITS_LINE_CHARS)
      line.text[length++] = static_cast<char>(data[pos++]);
    line.text[length] = '\0';
    // Steps over the CR and the byte after it, whatever that is, or to the end when the CR is the
    // last byte.
    if (pos < size && data[pos] == '\r') pos = pos + 2 <= size ? pos + 2 : size;
    // The line before the '#' is shown too.
    if (pos > start) lines.push_back(line);
  }
  return lines;
}

// ---- Lines ----

void CreditsLine::Update(int32_t) {}

CreditsTextLine::CreditsTextLine(const char* text, Font* font) : mFont(font) {
  std::snprintf(mText, sizeof mText, "%s", text ? text : "");
  // A blank line is measured as "W", so it keeps the height of a written one.
  const char* measured = mText[0] ? mText : "W";
  mHeight = (font && font->mGlyphs ? font->GetStringHeight(measured) : 8) + 2;
}

void CreditsTextLine::Update(int32_t scroll) {
  const int32_t y = mY - scroll;
  // Skips lines wholly above the top or not yet past the bottom limit.
  if (y + mHeight <= 0 || y >= kVisibleBottom || !mFont || !mFont->mGlyphs || !mText[0]) return;
  mFont->Print(256, y, mText, 0);
}

CreditsBitmapLine::CreditsBitmapLine(const char* name) {
  mSprite = new Sprite2(name, 1, 64, 64);
  mSprite->mHAnchor = 1;
  mHeight = mSprite->GetScaledHeight() + 2;
}

CreditsBitmapLine::~CreditsBitmapLine() { delete mSprite; }

void CreditsBitmapLine::Update(int32_t scroll) {
  const int32_t y = mY - scroll;
  if (y + mHeight <= 0 || y >= kVisibleBottom || !mSprite) return;
  mSprite->Draw(256, y, 0);
}

// The height stays 0, so a cue takes no room and shares its y with the line after it.
CreditsMusicLine::CreditsMusicLine(uint32_t group, uint32_t index) : mGroup(group), mIndex(index) {}

void CreditsMusicLine::Update(int32_t scroll) {
  const int32_t y = mY - scroll;
  // The first cue falls through both states and plays at once. Later ones wait in state 1 until
  // the fade level reaches 0. A cue already above the top still fires, so fast scrolling cannot
  // skip it.
  if (mState == 0) {
    if (y >= kVisibleBottom) return;
    Debug_Printf("I am fading the music\n");
    if (CreditsMusicStarted) Redbook_ResetVolume();  // a fade from full volume
    mState = 1;
  }
  if (mState == 1) {
    if (CreditsMusicStarted && MusicFadeLevel != 0) return;
    Debug_Printf("playing music track %d,%d\n", mGroup, mIndex);
    Redbook_Stop();
    Redbook_PlayTrack(static_cast<int32_t>(mGroup), static_cast<int32_t>(mIndex));
    CreditsMusicStarted = 1;
    mState = 2;
  }
}

// ---- The list ----

CreditsList::~CreditsList() { DeleteLines(); }

void CreditsList::DeleteLines() {
  for (CreditsLine*& line : mLines) {
    delete line;
    line = nullptr;
  }
  mCount = 0;
}

void CreditsList::Load(const char* fileName) {
  auto setUp = [](Font& font, const char* name, int32_t spacing) {
    if (Font* loaded = Font_Get(name)) font = *loaded;
    font.mHJustify = FONT_JUSTIFY_CENTRE;
    font.mVJustify = FONT_VJUSTIFY_TOP;
    font.mSpacing = spacing;
    font.mScale = 2048;
  };
  setUp(CreditsNormalFont, "q7font2.fnt", 2);
  setUp(CreditsAlternateFont, "q7font1.fnt", 4);
  DeleteLines();
  int32_t size = 0;
  auto* data = static_cast<uint8_t*>(FileIO_OpenLoad(fileName, 1, &size));
  // A file that cannot be read leaves an empty list; Scroll then still runs from -1024 up to 4
  // before it reports the end.
  if (!data || size <= 0) {
    ZV_ASSERT(false, "file doesn't exist");
    Mem_Free(data);
    data = nullptr;
    size = 0;
  }
  const std::vector<CreditsParsedLine> parsed = Credits_ParseLines(data, size_t(size));
  Mem_Free(data);
  int32_t y = 0;
  for (const CreditsParsedLine& p : parsed) {
    CreditsLine* line = nullptr;
    if (p.kind == CREDITS_BITMAP) line = new CreditsBitmapLine(p.text);
    else if (p.kind == CREDITS_MUSIC) line = new CreditsMusicLine(p.group, p.index);
    else line = new CreditsTextLine(p.text, p.alternateFont ? &CreditsAlternateFont : &CreditsNormalFont);
    // Heights are final once a line is built, so its place can be fixed here. The parser's limit
    // of 1000 lines keeps mCount inside mLines.
    line->mY = y;
    y += line->mHeight;
    mLines[mCount++] = line;
  }
  mTotalHeight = y;
  // Minus 256 pixels: the first line starts at y 256, just under the visible part.
  mScroll = -1024;
  mLastTick = TickCounters.total.load(std::memory_order_relaxed);
  CreditsMusicStarted = 0;
}

bool CreditsList::Scroll() {
  if (CreditsMusicStarted) Redbook_Update();
  const uint32_t now = TickCounters.total.load(std::memory_order_relaxed);
  // The unsigned difference stays right when the tick counter wraps.
  const int32_t elapsed = static_cast<int32_t>(now - mLastTick);
  mLastTick = now;
  mScroll += PadRecords[0].buttons[PAD_DOWN].held ? 4 * elapsed : elapsed;
  return mTotalHeight >= (mScroll >> 2);
}

void CreditsList::DrawLines() {
  const int32_t pixels = mScroll >> 2;
  for (int32_t i = 0; i < mCount; ++i)
    if (mLines[i]) mLines[i]->Update(pixels);
}

// ---- The screen ----

void Credits_Main(int32_t* parameter, int32_t*) {
  Debug_Printf("Blimey!  Relocatable module actually worked!\n");
  Debug_Printf("Boom boom! Boom boom!\n");
  Pal_FreeUnused();
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  int32_t size = 0;
  auto* bitmap = static_cast<uint8_t*>(FileIO_OpenLoad("Creditsc.bmp", 1, &size));
  // The bitmap goes to the sprite; without one it is freed here.
  if (bitmap && D3DDevice) Background = new D3DSprite(bitmap, "Creditsc.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  const bool normalLoaded = Font_Load("q7font2.fnt") != nullptr;
  const bool alternateLoaded = Font_Load("q7font1.fnt") != nullptr;
  HostScreenId = kCreditsContext;
  const int32_t which = parameter ? *parameter : 0;
  if (which != 0 && which != 1) ZV_ASSERT(false, "invalid parameter to credits");
  List = new CreditsList();
  List->Load(which == 1 ? "music.txt" : "credits.txt");
  FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
  for (;;) {
    Win_Poll();
    Frame_PollTicks();
    D3DTimer_UpdateFrameRate();
    if (FE_CountFrame()) break;
    FE_FadeSample();
    DB_Swap();
    Main_GetCurrentOT();
    Pad_ReadAll();
    PadRecord& pad = PadRecords[0];
    if (pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_TRIANGLE].pressed || pad.buttons[PAD_START].pressed) break;
    if (!List->Scroll()) break;
    List->DrawLines();
    if (Background && pDoubleBuffer->orderingTable)
      Background->Draw(&pDoubleBuffer->orderingTable[OTLength - 1], 0, 0);
    FE_PaceAndDraw();
  }
  Redbook_Stop();
  for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
  // Needs the alternate font, so it comes before the fonts are unloaded and reset.
  if (!FE_ProgramEnding()) Main_MessageScreen(&CreditsAlternateFont, UiTextTable[UITEXT_LOADING]);
  delete Background;
  Background = nullptr;
  delete List;
  List = nullptr;
  if (normalLoaded) Font_Unload("q7font2.fnt");
  if (alternateLoaded) Font_Unload("q7font1.fnt");
  // Load overwrites these just when its font is found, so they are cleared to keep nothing from
  // this run.
  CreditsNormalFont = Font();
  CreditsAlternateFont = Font();
  HostScreenId = 0;
}

int32_t Credits_ModuleEntry(void* parameter, int32_t* result) {
  Credits_Main(static_cast<int32_t*>(parameter), result);
  return result ? *result : 0;
}

void* Credits_ModuleIdentity(void* argument) { return argument; }

void Credits_FillModuleInfo(uintptr_t descriptor[4]) {
  if (!descriptor) return;
  descriptor[0] = reinterpret_cast<uintptr_t>(&Credits_ModuleIdentity);
  descriptor[3] = reinterpret_cast<uintptr_t>(&Credits_Main);
}
