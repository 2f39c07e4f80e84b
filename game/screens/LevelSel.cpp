/*
 * Runs the level select from LevelSel_Main, which builds a screen, then polls, updates and draws
 * it frame by frame until it reports a level, -1 for back, or a request for the checklist. After
 * the checklist the screen is built anew, and it opens on the same level because the choice lives
 * in the global behind Current(), not in the screen. ShowLevel moves that choice and passes it to
 * the globe, name, video and goal elements, which then animate on their own.
 * LevelSelectScreen::Update has three states: 0 browsing, 1 the custom park menu, 2 loading a
 * park. The lock rule stands apart, so a level can be on show and still refuse to start.
 */
#include "game/screens/LevelSel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/editor/EditorGlobal.h"
#include "game/editor/ParkLoader.h"
#include "game/engine/Spooler.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/m3dinit.h"
#include "game/engine/m3dsetup.h"
#include "game/engine/mem.h"
#include "game/engine/music.h"
#include "game/engine/pad.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/front.h"
#include "game/frontend/loadscreen.h"
#include "game/frontend/menupc.h"
#include "game/frontend/uitext.h"
#include "game/screens/goalwin.h"
#include "game/screens/video.h"
#include "game/screens/videowin.h"
#include "game/skater/career.h"
#include "game/skater/competition.h"
#include "game/skater/goals.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/d3dsprite.h"
#include "game/screens/player_spool.h"
#include "pc/debug.h"
#include "pc/pcinput.h"
#include "pc/wingl.h"

LevelSelectScreen* TheLevelSelectScreen = nullptr;

namespace {

// Layout coordinates are in this 512 by 240 space and are scaled to the real screen size where a
// 3D view needs pixels.
constexpr int32_t kVirtualWidth = 512;
constexpr int32_t kVirtualHeight = 240;
constexpr uint32_t kLevelSelectContext = 5;
const char* const kFonts[6] = {"mainf.fnt", "q7font3.fnt", "q7font2.fnt", "q7font1.fnt", "ingame1.fnt", "q7tricks.fnt"};

void Play(int32_t id) { SFX_Play(id, 8192, 0); }

// Returns a reference, so an assignment to Current() changes the remembered level itself.
int32_t& Current() { return LevelSelRememberedLevel; }
// An index out of range becomes 0, not the nearest end: -1 and NUM_LEVELS both give level 0.
int32_t ClampLevel(int32_t level) { return (level >= 0 && level < NUM_LEVELS) ? level : 0; }
// The custom park's record carries the park's own name, loaded or not.
void CopyParkName() {
  char* name = LevelTable[LEVEL_CUSTOM_PARK].mName;
  // The copy is bounded by the record's own array, so a longer park name is cut and still ends in
  // a zero.
  std::snprintf(name, sizeof LevelTable[LEVEL_CUSTOM_PARK].mName, "%s", ParkName);
}

void SetupFont(Font& out, const char* name, uint32_t h, uint32_t v, int32_t spacing, int32_t scale) {
  // The font is copied, so one user can set its own justification and scale without touching the
  // shared one. If the font is not loaded, out keeps what it had and the settings below are still
  // written.
  if (Font* loaded = Font_Get(name)) out = *loaded;
  out.mHJustify = h;
  out.mVJustify = v;
  out.mSpacing = spacing;
  out.mScale = scale;
  out.SetColour(128, 128, 128);
}

}  // namespace

// ---- The lock rule ----

int32_t LevelSel_GetLevelState(int32_t level, uint32_t gameType) {
  if (level < 0 || level >= NUM_LEVELS) return 0;
  // Tested before the rules below, so the park depends on the game type alone: closed in type 1,
  // open in the others.
  if (level == LEVEL_CUSTOM_PARK) return gameType != 1 ? 1 : 0;
  if (level >= 10) return (gameType == 2 || gameType == 3) && Career_IsLevelOpen(level, int32_t(gameType)) ? 1 : 0;
  const int32_t skater = Get_Selected_Skater(-1);
  const bool flagged = skater >= 0 && skater < NUM_ROSTER_ROWS && (SkaterRoster[skater].mFlags & 0x80) != 0;
  // For a skater with flag 0x80, levels 8 and 9 depend on their own open state alone and skip the
  // chain below.
  if (flagged && (level == 8 || level == 9)) return Career_IsLevelOpen(level, int32_t(gameType)) ? 1 : 0;
  // A level needs the levels below it open too. If 0 to 5 are open except 3, then 0, 1 and 2 pass,
  // while 4 and 5 are refused although they are open themselves.
  for (int32_t l = 0; l <= level; ++l)
    if (!Career_IsLevelOpen(l, int32_t(gameType))) return 0;
  return 1;
}

int32_t LevelSel_GoalPercentage(int32_t level) {
  if (level < 0 || level >= CAREER_LEVELS) return 0;
  const SkaterProgress* p = Career_GetSkaterProgress(Get_Selected_Skater(0));
  if (p == nullptr) return 0;
  // A nonzero low byte picks the competition scoring, where one of three result bits gives the
  // base of 90, 60 or 30 and bit 0x8000 adds 10.
  if (LevelTable[level].mCompetition & 0xFF) {
    const uint32_t goals = p->mGoals[level];
    const bool all = (goals & 0x8000) != 0;
    // The highest result is tested first, so lower bits set beside it do not count. Goals of
    // 0x9800 hold 0x8000, 0x1000 and 0x800, and give 70.
    if (goals & 0x400) return all ? 100 : 90;
    if (goals & 0x800) return all ? 70 : 60;
    if (goals & 0x1000) return all ? 40 : 30;
    return all ? 10 : 0;
  }
  // On other levels a goal is worth ten points, so 7 goals give 70.
  return 10 * Career_CountLevelGoals(p, level);
}

// ---- SkaterNameScreenElement ----

int32_t SkaterNameScreenElement::ShortenName(char* destination, const char* source, int32_t withDots) {
  // Cuts one line of at most 9 characters from a name and returns where the next line may start.
  // The destination must hold 10 bytes, or 13 when dots can be added.
  if (destination == nullptr) return 0;
  destination[0] = 0;
  if (source == nullptr) {
    std::strcpy(destination, " ");
    return 0;
  }
  int32_t start = 0;
  while (source[start] == ' ') ++start;
  const char* s = source + start;
  int32_t k = 0, lastSpace = -1;
  bool hyphen = false;
  // Looks at up to 10 characters, noting the last blank, and stops just past a hyphen so that the
  // hyphen stays on this line: "AB-CD" gives "AB-".
  while (k < 10 && s[k]) {
    if (s[k] == ' ') lastSpace = k;
    if (s[k] == '-') {
      ++k;
      hyphen = true;
      break;
    }
    ++k;
  }
  int32_t length, used;
  // A name of exactly 10 characters does not count as fitting, because the scan ends at k = 10; it
  // is cut at a blank or after 9 characters.
  if (!hyphen && s[k] == 0 && k <= 9) {
    // The rest fits whole.
    length = used = k;
  } else if (lastSpace >= 0) {
    // The cut falls before the last blank seen. "ABCDE FGHIJKL" gives "ABCDE" and returns 5; the
    // next call skips the blank and gives "FGHIJKL".
    length = used = lastSpace;
  } else {
    // With no blank to break at, the word itself is split after 9 characters. A hyphen in tenth
    // place therefore moves to the next line.
    length = used = k < 9 ? k : 9;
  }
  std::memcpy(destination, s, size_t(length));
  destination[length] = 0;
  if (length == 0) std::strcpy(destination, " ");
  if (withDots) {
    bool more = false;
    // Blanks at the end of the name do not count as more text, so they bring no dots.
    for (const char* r = s + used; *r; ++r) more = more || *r != ' ';
    if (more) std::strcat(destination, "...");
  }
  // The leading blanks that were skipped are included, so the caller can add the result to the
  // same source pointer.
  return start + used;
}

SkaterNameScreenElement::SkaterNameScreenElement(int32_t player, int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  SetupFont(mFont, "q7font1.fnt", FONT_JUSTIFY_RIGHT, FONT_VJUSTIFY_BOTTOM, 0, 3584);
  char name[ROSTER_NAME_SIZE];
  TheSkaterManager.GetSkaterName(player, name, sizeof name);
  // The name is spread over two lines: the second call starts where the first one stopped, and
  // only it may end in dots.
  const int32_t used = ShortenName(mText[0], name, 0);
  ShortenName(mText[1], name + used, 1);
  if (player == 1) Add(new SpriteScreenElement("q7versus.bmp", -76, -45, -1, -1, 0, 0));
  const char* face = TheSkaterManager.GetFaceBitmap(player);
  if (face && Screens_FileExists(face)) {
    mFace = new SpriteScreenElement(face, 0, -32, -1, -1, 0, 0);
    Add(mFace);
  }
  mLines[1] = new TextScreenElement(mText[1], &mFont, -2, 14, -2, -30);
  mLines[0] = new TextScreenElement(mText[0], &mFont, -2, 4, -2, -20);
  Add(mLines[1]);
  Add(mLines[0]);
}

SkaterNameScreenElement::~SkaterNameScreenElement() = default;

// ---- GlobeScreenElement ----

GlobeScreenElement::GlobeScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElement(x, y, startX, startY) {
  if (Screens_FileExists("globe.psx")) {
    Spool_PSX("globe", 0, 0, 1);
    // The load has to be finished before the region is looked up by name on the next line.
    Spool_Sync();
    mRegion = Spool_FindRegion("globe");
  }
  mView = M3dViewport{uint16_t(ScreenWidth), uint16_t(ScreenHeight), 0, 0, 10, 30000, 3413, 0, 0, 0};
  mItem = new CItem();
  // 255 stands for no region. Draw tests mRegion itself and does not render the item in that case.
  mItem->mRegion = uint8_t(mRegion >= 0 ? mRegion : 255);
  mItem->mModelIndex = 0;
  mItem->mPos = CVector{0, 0, -80 * 4096};
  mCamera = M3dCamera{};
  // An identity matrix in fixed point, where 4096 is 1.0.
  for (int32_t k = 0; k < 3; ++k) mCamera.orientation[k][k] = 4096;
  mCamera.position[2] = -300;
  M3d_SetFog(10, 6000, 2048);
  M3d_Init();
  mCrosshair = Screens_FileExists("q7crossh.bmp") ? new Sprite2("q7crossh.bmp", 0, 64, 64) : nullptr;
  if (mCrosshair) {
    mCrosshair->mHAnchor = 1;
    mCrosshair->mVAnchor = 1;
  }
  const LevelTableRow& r = LevelTable[ClampLevel(Current())];
  // Angle and height start at the values SetTarget will ask for, so the globe opens on the level
  // without turning to it. The mask brings the angle into 0 to 4095, the range Update keeps.
  mAngle = r.mGlobeAngles[0] & 4095;
  mCrossHeight = r.mGlobeAngles[1];
  SetTarget(ClampLevel(Current()));
}

GlobeScreenElement::~GlobeScreenElement() {
  if (mRegion >= 0 && mRegion < MAXPSXS) {
    ClearRegion(mRegion, 1, 0);
    SpoolRegions[mRegion].name[0] = 0;
  }
  delete mCrosshair;
  delete mItem;
}

void GlobeScreenElement::SetTarget(int32_t level) {
  const LevelTableRow& r = LevelTable[ClampLevel(level)];
  mAngleTarget = r.mGlobeAngles[0];
  mCrossTarget = r.mGlobeAngles[1];
}

int32_t GlobeScreenElement::CheckStylusHit() {
  if (!MenuPc_StylusDistance(361, 70, 50)) return 0;
  Stylus.mHit = 1;
  // A tap becomes a pad press, so the screen handles it exactly like the button. A code of 0
  // leaves the tap without effect.
  if (Stylus.mTap && mStylusCode) Input_InjectPadButton(uint16_t(mStylusCode));
  return 1;
}

int32_t GlobeScreenElement::Update() {
  if (mItem) mItem->mAngles.y = int16_t(mAngle);
  // A height of -1 marks a level with no spot on the globe. The target is kept 64 ahead, a quarter
  // of which is 16, so the globe turns without end, once round in 256 updates.
  if (mCrossTarget == -1) mAngleTarget = mAngle + 64;
  int32_t d = mAngleTarget - mAngle;
  // Moves the target by a full turn of 4096 when the other way round is shorter. From 100 to 4000
  // the difference is 3900, so the target becomes -96 and the globe turns back by 196.
  if (d > 2048) mAngleTarget -= 4096;
  else if (d < -2048) mAngleTarget += 4096;
  d = mAngleTarget - mAngle;
  // Goes a quarter of the way per update, so a distance of 100 moves 25. The last 3 units are
  // jumped, because 3 >> 2 is 0 and the angle would never arrive.
  mAngle = (std::abs(d) <= 3 ? mAngleTarget : mAngle) + (d >> 2);
  // Angle and target are shifted together, so the distance left between them does not change.
  if (mAngle < 0) {
    mAngle += 4096;
    mAngleTarget += 4096;
  } else if (mAngle >= 4096) {
    mAngle -= 4096;
    mAngleTarget -= 4096;
  }
  const int32_t h = mCrossTarget - mCrossHeight;
  mCrossHeight = (std::abs(h) <= 3 ? mCrossTarget : mCrossHeight) + (h >> 2);
  return ScreenElement::Update();
}

void GlobeScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  const int32_t x = mCurrentX + xOffset, y = mCurrentY + yOffset;
  int32_t left = x - 65, top = y - 40, right = x + 65, bottom = y + 40;
  // Clipping comes before the casts to uint16_t, which would turn a negative edge into a huge one.
  // A view wholly off the screen ends with right <= left or bottom <= top and is not rendered.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > kVirtualWidth) right = kVirtualWidth;
  if (bottom > kVirtualHeight) bottom = kVirtualHeight;
  if (mRegion >= 0 && mItem && right > left && bottom > top && pDoubleBuffer && pDoubleBuffer->orderingTable) {
    // Scales layout units to pixels: a left edge of 302 on a screen 640 wide becomes 302 * 640 /
    // 512 = 377.
    mView.left = uint16_t(left * ScreenWidth / kVirtualWidth);
    mView.right = uint16_t(right * ScreenWidth / kVirtualWidth);
    mView.top = uint16_t(top * ScreenHeight / kVirtualHeight);
    mView.bottom = uint16_t(bottom * ScreenHeight / kVirtualHeight);
    M3d_BeginViewport(&mCamera, &mView, pDoubleBuffer->orderingTable);
    M3d_RenderSuper(mItem);
    M3d_EndViewport();
  }
  if (mCrossTarget != -1 && mCrosshair) mCrosshair->Draw(x, y + mCrossHeight, 0);
}

// ---- LevelNameScreenElement ----

LevelNameScreenElement::LevelNameScreenElement(int32_t x, int32_t y, int32_t startX, int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  SetupFont(mFont, "q7font1.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 4096);
  const LevelTableRow& r = LevelTable[ClampLevel(Current())];
  mName = new NameScreenElement(r.mName, &mFont, 1, -262, 0, -1, -1);
  mRegion = new NameScreenElement(r.mRegion ? r.mRegion : "", &mFont, 0, 522, 0, -1, -1);
  Add(mName);
  Add(mRegion);
  // mShown has to be valid before SetLevel, which measures the name of the level shown.
  mShown = mTarget = ClampLevel(Current());
  SetLevel(ClampLevel(Current()));
}

// Only sends the old texts off the screen; Update changes them once they are gone. A second call
// during the slide just replaces mTarget, so levels passed quickly are never written out.
void LevelNameScreenElement::SetLevel(int32_t level) {
  mTarget = ClampLevel(level);
  mState = 2;
  const int32_t shownWidth = mFont.mGlyphs ? mFont.GetStringWidth(LevelTable[mShown].mName) : 0;
  const int32_t newWidth = mFont.mGlyphs ? mFont.GetStringWidth(LevelTable[mTarget].mName) : 0;
  // The wider name sets the distance, so either one clears the left edge. With the list at 56 and
  // widths of 120 and 90 the target is -(56 + 120) - 10 = -186.
  mName->mTargetX = -(mTargetX + (shownWidth > newWidth ? shownWidth : newWidth)) - 10;
  mRegion->mTargetX = 522 - mTargetX;
}

int32_t LevelNameScreenElement::Update() {
  const int32_t r = ScreenElementList::Update();
  mName->Update();
  mRegion->Update();
  // The states run 2, 0, 1: sliding out, changing the texts while they are out of view and sending
  // them back in, then resting until the next SetLevel.
  if (mState == 0) {
    mShown = mTarget;
    const LevelTableRow& row = LevelTable[mShown];
    mName->SetText(row.mName);
    mName->mTargetX = 0;
    mRegion->SetText(row.mRegion ? row.mRegion : "");
    // The region follows the name, so its place must be worked out after the new name is set.
    mRegion->mTargetX = mName->GetWidth() + mGap;
    mState = 1;
  } else if (mState == 2) {
    if (mName->mCurrentX == mName->mTargetX && mRegion->mCurrentX == mRegion->mTargetX) mState = 0;
  }
  return r;
}

// Rewrites the texts in place without a slide, for when the record of the level on show has
// changed. CopyParkName must have run first.
void LevelNameScreenElement::SetCustomName() {
  const LevelTableRow& row = LevelTable[mShown];
  mName->SetText(row.mName);
  mRegion->SetText(row.mRegion ? row.mRegion : "");
  mRegion->mTargetX = mGap + mName->GetWidth();
}

// ---- CustomParkMenu ----

CustomParkMenu::CustomParkMenu(Font* font, int32_t x, int32_t y) : ScreenElementList(x, y, -1, -1) {
  mMenu = new ScrollingMenu2(x, y, 256, 100, 1, 3, 2, 1);
  if (font) mProperties.mFont = *font;
  mProperties.mFont.mScale = 4096;
  for (uint32_t& c : mProperties.mNormalColour) c = 128;
  mProperties.mHighlightedScale = 5120;
  mProperties.mNormalScale = 4096;
  // The ids are what LevelSelectScreen::Update acts on: 1 plays the park, 2 goes back to browsing,
  // 3 loads another park.
  mItems[0] = new TextMenuItem(1, UiTextTable[424], &mProperties);
  mItems[1] = new TextMenuItem(2, UiTextTable[425], &mProperties);
  mItems[2] = new TextMenuItem(3, UiTextTable[426], &mProperties);
  for (int32_t i = 0; i < 3; ++i) mMenu->AddItem(mItems[i]);
  mMenu->Layout();
}

CustomParkMenu::~CustomParkMenu() {
  delete mMenu;
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
}

// Reads no buttons itself: it hands out what the last Draw stored, so a choice is acted on in the
// frame after the press.
int32_t CustomParkMenu::HandleInput(int32_t* pad) {
  if (pad) *pad = mPad;
  return mResult;
}

void CustomParkMenu::Draw(int32_t xOffset, int32_t yOffset) {
  // The menu takes its input while drawing. Clearing the result first, even when hidden, lets a
  // choice be seen by one Update and leaves none behind for the next opening.
  mResult = 0;
  if (mHidden) return;
  if (ParkNameIsDefault != mNameDefault) {
    mNameDefault = ParkNameIsDefault;
    // The first item can be chosen only while the park's name is not the default one. When it
    // becomes unavailable the highlight moves to the second item.
    mItems[0]->mSelectable = mNameDefault == 0 ? 1 : 0;
    if (mNameDefault == 1) mMenu->HighlightId(2);
  }
  mMenu->Draw();
  const int32_t direction = Menu_GetPadDirection(-1, 0, 6);
  if (direction != MENU_DIR_NONE) {
    Play(287);
    mMenu->MoveHighlight(direction);
  }
  mMenu->UpdateItems();
  for (int32_t p = 0; p < 2; ++p) {
    if (!PadRecords[p].buttons[PAD_CROSS].pressed) continue;
    PadRecords[p].buttons[PAD_CROSS].pressed = 0;
    // Keeps which pad made the choice, since the park loader is started for that pad. The first
    // pad wins if both press.
    mPad = p;
    Play(145);
    mResult = mMenu->GetHighlightedId();
    break;
  }
  ScreenElementList::Draw(xOffset, yOffset);
}

// ---- LevelSelectScreen ----

LevelSelectScreen::LevelSelectScreen() : ScreenElementList(0, 0, -1, -1) {
  // Drops background loads left from before; the spooler is started again at the end, once the
  // elements are built and set to their level.
  if (GlobalSpooler) GlobalSpooler->KillAll();
  int32_t size = 0;
  auto* bitmap = Screens_FileExists("q7bgd3.bmp") ? static_cast<uint8_t*>(FileIO_OpenLoad("q7bgd3.bmp", 1, &size)) : nullptr;
  if (bitmap && D3DDevice) mBackground = new D3DSprite(bitmap, "q7bgd3.bmp", 1, static_cast<uint32_t>(size));
  else Mem_Free(bitmap);
  SetupFont(mFonts[1], "q7font2.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 4096);
  SetupFont(mFonts[2], "q7font1.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, -1, 2048);
  SetupFont(mFonts[3], "q7font3.fnt", FONT_JUSTIFY_LEFT, FONT_VJUSTIFY_BASELINE, 0, 2048);
  const bool career = ShellGameType == 1;
  struct PromptRow {
    const char* bitmap;
    int32_t x, y;
  };
  // A y of 999 keeps a prompt far below the screen. ShowLevel brings the goals prompt up in career
  // mode; the others that are shown slide up from 260.
  static const PromptRow kPrompts[5] = {
      {"qevSelectA.bmp", 140, 220}, {"qevAccept.bmp", 400, 220}, {"qevBack.bmp", 50, 220},
      {"qevGoals.bmp", 290, 999},   {"qevBlank.bmp", -71, 999}};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t startY = i == 4 ? kPrompts[i].y : kVirtualHeight + 20;
    mPrompts[i] = new PromptScreenElement(kPrompts[i].bitmap, " ", &mFonts[1], kPrompts[i].x, kPrompts[i].y,
                                          kPrompts[i].x, startY);
    if (!career) mPrompts[i]->SnapX();
  }
  if (career) {
    Add(new CareerScreenElement(&mFonts[3], 244, 133, 512, 133));
    mSkaterNames[0] = new SkaterNameScreenElement(0, 427, 119, 640, 119);
  } else if (ShellTwoPlayers) {
    mSkaterNames[0] = new SkaterNameScreenElement(0, 427, 118, 640, 118);
    mSkaterNames[1] = new SkaterNameScreenElement(1, 427, 180, 640, 180);
  } else {
    mSkaterNames[0] = new SkaterNameScreenElement(0, 427, 180, 640, 180);
  }
  for (SkaterNameScreenElement* n : mSkaterNames)
    if (n) Add(n);
  // Has to come before the elements below, since the video and the goal window are given Current()
  // without a check of their own.
  Current() = ClampLevel(Current());
  mGlobe = new GlobeScreenElement(367, 70, -1, -1);
  // A tap on the globe chooses the level shown.
  mGlobe->mStylusCode = 0x40;
  Add(mGlobe);
  mLevelName = new LevelNameScreenElement(56, 35, -1, -1);
  Add(mLevelName);
  mVideo = new VideoScreenElement(Current(), 1, 61, 126, -128, 126);
  Add(mVideo);
  mGoal = new GoalScreenElement(Current(), ShellGameType, 65, 46, -1, -1);
  Add(mGoal);
  mParkMenu = new CustomParkMenu(&mFonts[2], 256, 120);
  mParkMenu->mHidden = 1;
  Add(mParkMenu);
  if (career) {
    mGoalPercent = new PromptScreenElement("q7lvgoal.bmp", "00%", &mFonts[1], 75, 106, -1, -1);
    mGoalPercent->SetText("00%");
    Add(mGoalPercent);
  }
  mState = 0;
  mLoader = nullptr;
  mDone = 0;
  // Step 0 keeps the remembered level if it may be shown. It uses the elements made above, so it
  // must come after them.
  ShowLevel(0);
  if (GlobalSpooler) GlobalSpooler->Start();
}

LevelSelectScreen::~LevelSelectScreen() {
  // The prompts are never added to the child list, so they are updated, drawn and deleted
  // separately.
  for (PromptScreenElement*& p : mPrompts) {
    delete p;
    p = nullptr;
  }
  delete mBackground;
  mBackground = nullptr;
  delete mLoader;
  mLoader = nullptr;
  // mGlobe, mVideo, mParkMenu and the other named children are deleted through the list, and must
  // not be deleted by their own pointers as well.
  for (ScreenElement*& child : mChildren) {
    delete child;
    child = nullptr;
  }
  mChildCount = 0;
}

void LevelSelectScreen::ShowLevel(int32_t step) {
  int32_t level = Current();
  int32_t d = step;
  // Levels 0 to 7 and the park are shown even when locked; others are passed over until they open.
  // From 7 a step of +1 lands on 9 if 8 is locked and 9 is open. The try limit ends the search in
  // the worst case.
  for (int32_t tries = 0; tries <= NUM_LEVELS; ++tries) {
    level += d;
    if (level >= NUM_LEVELS) level = 0;
    if (level < 0) level = NUM_LEVELS - 1;
    if (level <= 7 || level == LEVEL_CUSTOM_PARK || LevelSel_GetLevelState(level, ShellGameType)) break;
    // With no direction given, a level that may not be shown is left by going upwards.
    if (d == 0) d = 1;
  }
  Current() = level;
  if (ShellGameType == 1) mPrompts[3]->mTargetY = level <= 7 ? 220 : kVirtualHeight + 20;
  mLevelName->SetLevel(level);
  mGlobe->SetTarget(level);
  mVideo->SetLevel(level);
  mGoal->SetLevel(level, step < 0 ? 1 : 0);
  if (ShellGameType == 1 && mGoalPercent) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d%%", int(LevelSel_GoalPercentage(level)));
    mGoalPercent->SetText(text);
  }
}

int32_t LevelSelectScreen::CheckExit(int32_t* result) {
  if (result) *result = mResult;
  return mDone;
}

int32_t LevelSelectScreen::Update() {
  if (GlobalSpooler) GlobalSpooler->Update();
  // In a one-player game the second pad's presses are dropped before they are tested here or in
  // the park menu's Draw.
  if (!ShellTwoPlayers) Pad_ClearPressed(&PadRecords[1]);
  PadRecord& pad0 = PadRecords[0];
  auto anyPressed = [](int32_t button) {
    return PadRecords[0].buttons[button].pressed || PadRecords[1].buttons[button].pressed;
  };
  auto clearBoth = [](int32_t button) {
    PadRecords[0].buttons[button].pressed = 0;
    PadRecords[1].buttons[button].pressed = 0;
  };
  switch (mState) {
    case 0:
      if (anyPressed(PAD_LEFT)) {
        clearBoth(PAD_LEFT);
        Play(234);
        ShowLevel(-1);
      } else if (anyPressed(PAD_RIGHT)) {
        clearBoth(PAD_RIGHT);
        Play(234);
        ShowLevel(+1);
      }
      if (anyPressed(PAD_CROSS) || anyPressed(PAD_START)) {
        // The press is used up here; otherwise the park menu, drawn later in this same frame,
        // would take it as its own choice.
        clearBoth(PAD_CROSS);
        clearBoth(PAD_START);
        const int32_t level = Current();
        const bool open = LevelSel_GetLevelState(level, ShellGameType) != 0;
        if (!open) {
          Play(146);
        } else if (level != LEVEL_CUSTOM_PARK) {
          Play(145);
          mResult = level;
          mDone = 1;
        } else {
          for (SkaterNameScreenElement* n : mSkaterNames)
            if (n) n->mTargetX = 700;
          mParkMenu->mHidden = 0;
          mState = 1;
        }
      }
      // Tested after the confirm buttons, so going back overrides a level chosen in the same
      // frame.
      if (anyPressed(PAD_TRIANGLE)) {
        clearBoth(PAD_TRIANGLE);
        Play(147);
        mResult = -1;
        mDone = 1;
      }
      if (ShellGameType == 1 && pad0.buttons[PAD_CIRCLE].pressed) {
        pad0.buttons[PAD_CIRCLE].pressed = 0;
        const int32_t level = Current();
        if (level != 8 && level != 9 && level != LEVEL_CUSTOM_PARK) {
          Play(145);
          // Not a level but a request: LevelSel_Main deletes this screen, shows the checklist and
          // builds a new one.
          mResult = LEVELSEL_CHECKLIST;
          mDone = 1;
        }
      }
      break;
    case 1: {
      int32_t pad = 0;
      const int32_t item = mParkMenu->HandleInput(&pad);
      if (anyPressed(PAD_TRIANGLE) || item == 2) {
        if (anyPressed(PAD_TRIANGLE)) Play(147);
        clearBoth(PAD_TRIANGLE);
        for (SkaterNameScreenElement* n : mSkaterNames)
          if (n) n->mTargetX = mSkaterNameX;
        mParkMenu->mHidden = 1;
        mState = 0;
      } else if (item == 1) {
        mResult = Current();
        mDone = 1;
      } else if (item == 3) {
        mState = 2;
        // The running load is finished and the movie stopped before the loader is made. State 2
        // undoes both at its end by resuming the spooler and setting the video's level again.
        if (GlobalSpooler) GlobalSpooler->FinishCurrent();
        GameFmv_Stop();
        ZV_ASSERT(mLoader == nullptr, "park loader already allocated");
        delete mLoader;
        mLoader = new ParkLoader(1, reinterpret_cast<uint8_t*>(ParkMap.mCells), 0, pad);
      }
      break;
    }
    case 2: {
      // 1 means a park was loaded and 2 ends without one; other values keep the state going. A
      // missing loader counts as 2, so the screen cannot stay stuck here.
      const int32_t r = mLoader ? mLoader->Process() : 2;
      if (r == 1) {
        // Only a real load stands as loaded.
        CopyParkName();
        mLevelName->SetCustomName();
        ParkMap.mState = 3;
      }
      if (r == 1 || r == 2) {
        mState = 1;
        delete mLoader;
        mLoader = nullptr;
        if (GlobalSpooler) GlobalSpooler->Resume();
        mPrompts[0]->mTargetY = 220;
        mPrompts[4]->mTargetY = kVirtualHeight + 20;
        mVideo->SetLevel(Current());
      }
      break;
    }
    default: break;
  }
  if (ShellGameType == 1 && mGoalPercent) mGoalPercent->mHidden = Current() >= 8 ? 1 : 0;
  for (PromptScreenElement* p : mPrompts) p->Update();
  return ScreenElementList::Update();
}

void LevelSelectScreen::DrawAll() {
  for (PromptScreenElement* p : mPrompts) p->Draw(0, 0);
  // While a park loads, the loader's display replaces the child list. The park menu is not drawn
  // then, so it reads no buttons either.
  if (mLoader) {
    mLoader->Display();
    return;
  }
  ScreenElementList::Draw(0, 0);
  // The 3D views leave their clip behind them in the table: the hardware
  // renderer walks the front entry from its last packet, so this one opens it
  // on the whole screen.
  if (!RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 0);
  if (mBackground && pDoubleBuffer && pDoubleBuffer->orderingTable)
    mBackground->Draw(&pDoubleBuffer->orderingTable[32], 0, 0);
}

// ---- The module ----

int32_t LevelSel_Main() {
  // Comes before the screen is built, because the name element reads the park's name from the
  // level table.
  CopyParkName();
  const uint32_t keptBack = BackgroundColour;
  BackgroundColour = 0;
  DB_ApplyBackColour();
  Spool_FreeUnusedPalettes();
  Pal_FreeUnused();
  Vram_EmptyHook();
  HostScreenId = kLevelSelectContext;
  CCompetition_ClearFlag();
  bool loaded[6] = {};
  // Notes which fonts were really loaded, so that the end unloads those and no others.
  for (int32_t i = 0; i < 6; ++i) loaded[i] = Font_Load(kFonts[i]) != nullptr;
  Utils_StopScreenFlash();
  int32_t result = -1;
  for (;;) {
    result = -1;
    TheLevelSelectScreen = new LevelSelectScreen();
    // Drops presses left over from the previous screen, which could otherwise choose a level or
    // leave at once.
    for (PadRecord& pad : PadRecords) Pad_ClearPressed(&pad);
    FE_LastFrameTick = TickCounters.total.load(std::memory_order_relaxed);
    bool quit = false;
    for (;;) {
      Win_Poll();
      Frame_PollTicks();
      D3DTimer_UpdateFrameRate();
      if (FE_CountFrame()) {
        quit = true;
        break;
      }
      FE_FadeSample();
      // Asked before the next update, so the frame in which the choice was made is still drawn.
      if (TheLevelSelectScreen->CheckExit(&result)) break;
      DB_Swap();
      Main_GetCurrentOT();
      Pad_ReadAll();
      TheLevelSelectScreen->Update();
      TheLevelSelectScreen->DrawAll();
      FE_PaceAndDraw();
      if (FrontEnd2_CheckQuitCombo()) {
        quit = true;
        break;
      }
    }
    delete TheLevelSelectScreen;
    TheLevelSelectScreen = nullptr;
    // Quitting overrides whatever the screen had chosen and is reported as -1, the same value as
    // going back.
    if (quit) {
      result = -1;
      break;
    }
    if (result != LEVELSEL_CHECKLIST) break;
    ZV_ASSERT(ShellGameType == 1, "must be in career mode");
    GameMode = 1;
    LevelIndex = LevelSelRememberedLevel;
    Vram_EmptyHook();
    // The checklist is the loading screen's, with only the back prompt; the
    // level select is built anew behind it.
    LoadScreen_ShowForMode(LOADPROMPT_BACK);
    LoadScreen_ShowChecklist();
    // Set again for the new screen, since the loading screen has run in between.
    HostScreenId = kLevelSelectContext;
  }
  if (result == -1) DB_Swap();
  for (int32_t i = 0; i < 6; ++i)
    if (loaded[i]) Font_Unload(kFonts[i]);
  HostScreenId = 0;
  BackgroundColour = keptBack;
  return result;
}

int32_t LevelSel_ModuleEntry(void*, int32_t* result) {
  const int32_t r = LevelSel_Main();
  if (result) *result = r;
  return r;
}
