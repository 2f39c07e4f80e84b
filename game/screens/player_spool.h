// The skater select's preview: the chosen skater turning in its own 3D view
// with its face, style and stance icons, and the model spooler behind it,
// which reads the roster's costume models ahead through the file spooler and
// keeps the nearest seven compacted in memory so that stepping is quick.
#pragma once
#include <cstdint>

#include "game/engine/m3d.h"
#include "game/engine/item.h"
#include "game/frontend/screentools.h"

class Font;
class Sprite2;
class CSuper;
class CustomSkaterManager;
class CustomSkater;

constexpr int32_t PLAYER_SPOOL_IDS = 20;
constexpr int32_t PLAYER_PREVIEW_ENTRIES = 21;
constexpr int32_t PLAYER_LOAD_ENTRY = 20;
constexpr int32_t PLAYER_PART_NAMES = 32;
constexpr int32_t PLAYER_RENDER_IDS = 19;
// A costume model's ".psx" is read into a buffer this large; a larger file
// is refused.
constexpr uint32_t PLAYER_MODEL_PAD = 67584;
constexpr int32_t PLAYER_SPOOL_KEEP = 7;

class SkaterScreenElement;

struct PlayerSpoolEntry {
  uint8_t* buffer;   // compacted ".psx" image, or null
  uint32_t partOrder[PLAYER_RENDER_IDS];
  uint32_t ready;
  uint32_t faceMade;
  Sprite2* face;
  int32_t costume;
};

class PlayerSpool {
 public:
  PlayerSpool();
  ~PlayerSpool();

  void InitSpooler();
  void Reset();
  void Restart();
  void Update(int32_t startId);
  void RequestModel(int32_t startId);
  void ProcessModel();
  int32_t IsLoaded(int32_t id);
  void LoadModel(int32_t region, int32_t id);
  void MatchPartNames(int32_t id, char* const* animNames, int32_t animCount, char* const* modelNames,
                      int32_t modelCount);
  void ApplyPartOrder(CSuper* object, int32_t id);
  Sprite2* GetFace(int32_t id);
  void FreeSlot(int32_t id, uint8_t* buffer);
  int32_t CountLoaded();
  int32_t IsBusy();
  void SetOwner(SkaterScreenElement* owner) { mOwner = owner; }

  PlayerSpoolEntry mEntries[PLAYER_SPOOL_IDS] = {};
  int32_t mPsxRequest = -1;
  int32_t mPshRequest = -1;
  int32_t mThirdRequest = -1;
  int32_t mFetched = -1;
  SkaterScreenElement* mOwner = nullptr;

 private:
  void FreeBuffers();
};

// Compacts a loaded model file in place: the colour chunk alone stays in the
// chunk list and everything behind moves down, texture offsets lowered with
// it. Returns the bytes now used, or 0 when the file is refused (a count or
// size that does not fit the buffer); a refused buffer is left as it was.
uint32_t PlayerSel_RepackModel(uint8_t* buffer, uint32_t size);
void* PlayerSel_AllocZeroed(uint32_t size);
void PlayerSel_Free(void* block);

class SkaterScreenElement : public ScreenElementList {
 public:
  SkaterScreenElement(int32_t freeMode, Font* font, int32_t x, int32_t y, int32_t startX, int32_t startY);
  ~SkaterScreenElement() override;

  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void Refresh() override;

  void StepSkater(int32_t direction);
  void Rotate(int32_t delta);
  void NextCostume();
  int32_t IsLoadEntry() const { return mShownEntry == PLAYER_LOAD_ENTRY; }
  void UpdateSpool();
  void LoadAnims();
  // The entry shown: a roster id, or 20 for the load entry.
  void SetShownEntry(int32_t entry) { mShownEntry = entry; }
  int32_t GetShownEntry() const { return mShownEntry; }
  // 1 when the current skater is a custom-skater slot.
  int32_t IsCustom() const;
  // The custom skater built for a custom-skater slot's record, or null.
  CustomSkater* BuiltCustom(int32_t id) const;
  // The model of the current skater sits in the display region.
  int32_t ModelShown() const { return mModelShown; }

  CSuper* mDisplay = nullptr;
  SpriteScreenElement* mIcons[7] = {};
  TextScreenElement* mLoading = nullptr;
  Font* mFont = nullptr;
  uint32_t mFreeMode = 0;
  SpriteScreenElement* mFrame = nullptr;
  PlayerSpool mSpool;
  Sprite2* mFallbackFaces[3] = {};  // q7face14, q7face17, q7face0
  Sprite2* mFace = nullptr;
  SpriteScreenElement* mArrows[2] = {};
  int32_t mShownEntry = 0;
  int32_t mAnimRegion = -1;
  int32_t mDisplayRegion = -1;
  M3dScreenElement* mMemCard = nullptr;
  char* mAnimPartNames[PLAYER_PART_NAMES] = {};
  int32_t mAnimPartCount = 0;
  char* mModelPartNames[PLAYER_SPOOL_IDS][PLAYER_PART_NAMES] = {};
  int32_t mModelPartCounts[PLAYER_SPOOL_IDS] = {};
  char* mPartListText = nullptr;
  CustomSkaterManager* mCustomManager = nullptr;
  uint32_t mBuildPending = 0;
  M3dViewport mViewport{};
  M3dCamera mCamera{};
  LightRecord mLight{};
  int32_t mModelShown = 0;
  int32_t mModelId = -1;  // the id whose model the display region holds
};

// 1 when a game file can be read: in a loaded data pack or through the
// host files.
int32_t Screens_FileExists(const char* name);
