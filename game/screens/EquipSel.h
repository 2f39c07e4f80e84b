// The skate shop: a turning barrel of deck pictures rolled through the deck
// sets, a turning truck, and in buying mode the decks of the skater's own set
// bought with the skater's cash. The chosen deck and truck go into the live
// settings and the career block. Deck pictures are loaded one file at a time
// in the background, nearest decks first, at most 24 held.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/engine/m3d.h"
#include "game/frontend/screentools.h"

class CItem;
class D3DSprite;
class Sprite2;
class LightBar;
class tDialogBox;

extern int32_t EquipDeckSet;
extern int32_t EquipDeck;
extern int32_t EquipTruck;
extern int32_t EquipSkater;
extern int32_t EquipPlayer;
extern uint8_t EquipBuyMode;

// A heap block (rounded up to whole words) filled with zeros, 8-aligned.
void* EquipSel_AllocZeroed(size_t size);
void EquipSel_Free(void* block);

int32_t EquipSel_DeckPrice(int32_t set, int32_t deck);
void EquipSel_BuyDeck(int32_t set, int32_t deck);
int32_t EquipSel_OwnsDeck(int32_t set, int32_t deck);
int32_t EquipSel_IsCurrentSkater(int32_t set);
int32_t EquipSel_CanAffordDeck(int32_t set, int32_t deck);
int32_t EquipSel_CountOwnedDecks();
int32_t EquipSel_GetBoardStat(int32_t stat, int32_t skater, int32_t deck);
// The roster name up to its first blank, at most 10 characters.
void EquipSel_GetFirstName(int32_t roster, char* buffer, size_t size);
// The brand code of a set (the fourth and fifth characters of its first
// deck's bitmap name) into three bytes.
void EquipSel_GetBrand(int32_t set, char code[3]);

// Heap objects of the shop that are not CClass objects.
class EquipSelClass {
 public:
  static void* operator new(size_t size) { return EquipSel_AllocZeroed(size); }
  static void operator delete(void* p) { EquipSel_Free(p); }
  virtual ~EquipSelClass() = default;
};

enum : uint32_t { SELECTOR_SLIDING_IN = 0, SELECTOR_SHOWN = 1, SELECTOR_SLIDING_OUT = 2, SELECTOR_HIDDEN = 3 };
// Direction codes of the model view.
enum : int32_t { EQUIP_RIGHT = 0, EQUIP_UP = 1, EQUIP_LEFT = 2, EQUIP_DOWN = 3 };

class EquipSelector : public EquipSelClass {
 public:
  EquipSelector();
  virtual void Update();
  virtual void Draw(int32_t x, int32_t y);
  virtual void HandleDirection(int32_t code);
  virtual int32_t CheckStylusHit();
  void SetActive(int32_t on);

  uint8_t mSingleRow = 0;
  uint8_t mActive = 0;
  uint32_t mState = SELECTOR_HIDDEN;
  int32_t mOffset = 600;
  int32_t mTarget = 0;
};

class TruckDisplay : public EquipSelector {
 public:
  TruckDisplay();
  ~TruckDisplay() override;
  void Update() override;
  void Draw(int32_t x, int32_t y) override;
  void HandleDirection(int32_t code) override;

  Font* mFont = nullptr;
  int32_t mRegion = -1;
  CItem* mItems[2] = {};  // lower, upper
  int32_t mChosen = 0;
  int32_t mShown = 0;
  int32_t mAnimState = 0;
  int32_t mVerticalOffset = -75;
  int32_t mSpin = 0;
  int32_t mRoll = 0;
};

constexpr int32_t DECK_ROWS = 14;
constexpr int32_t DECK_FACES = 5;
constexpr int32_t DECK_FACE_STEP = 819;
constexpr int32_t DECK_ROW_HEIGHT = 2000;
constexpr int32_t DECK_SPOOL_LIMIT = 24;
extern const int32_t DeckFaceAngles[DECK_FACES];
extern const uint32_t DeckFaceChecksums[DECK_FACES];

class DeckImage : public EquipSelClass {
 public:
  void SetDefault(const char* fileName, const uint8_t* placeholder, uint8_t locked);
  void SetState(int32_t show, uint32_t checksum);
  void SetData(uint8_t* data, uint32_t size);
  void FreeData();
  void UpdateTexture();

  int8_t mDeckDistance;
  int8_t mRowDistance;
  uint8_t* mData;
  char mFileName[16];
  uint8_t mLoaded;
  uint8_t mLocked;
  uint8_t mShowRequest;
  uint8_t mHideRequest;
  uint8_t mOnFace;
  uint8_t mRealPicture;
  const uint8_t* mPlaceholder;
  uint32_t mChecksum;
  uint32_t mSize;
};

int32_t DeckSpooler_ComparePriority(const DeckImage* a, const DeckImage* b);

class DeckSpooler : public EquipSelClass {
 public:
  struct Node {
    DeckImage* picture;
    Node* next;
  };
  DeckSpooler();
  ~DeckSpooler() override;
  void Add(DeckImage* picture);
  void PopNext();
  void Poll();
  void StartNext();
  void Cancel();
  int32_t QueueLength() const;

  int32_t mLimit = DECK_SPOOL_LIMIT;
  Node* mHead = nullptr;
  Node* mActive = nullptr;
  Node* mCutOff = nullptr;
  uint8_t* mSpoolBuffer = nullptr;
  int32_t mState = 0;  // 0 idle, 1 loading, 2 cancelled while a load runs
  uint32_t mSpoolSize = 0;
};

class DeckDisplay : public EquipSelector {
 public:
  struct Row {
    int32_t set;
    int32_t count;
    int32_t savedDeck;
    DeckImage* pictures[20];
  };
  DeckDisplay();
  ~DeckDisplay() override;
  void Update() override;
  void Draw(int32_t x, int32_t y) override;
  void HandleDirection(int32_t code) override;
  int32_t CheckStylusHit() override;

  void BuildDeckList();
  void ScrollTo(int32_t code);
  void RefreshImages(int32_t delta);
  void ClearImageSlot(int32_t set, int32_t deck);
  bool AtRest() const;

  uint8_t mFirstFrame = 1;
  Sprite2* mIcons[3] = {};
  uint8_t* mPlaceholder = nullptr;
  uint32_t mPlaceholderSize = 0;
  int32_t mTargetFace = 0, mFrontFace = 0;
  int32_t mTargetAngle = 0, mCurrentAngle = 0;
  int32_t mFaceStep = DECK_FACE_STEP;
  int32_t mRegion = -1;
  CItem* mItems[DECK_FACES] = {};
  Row mRows[DECK_ROWS] = {};
  int32_t mRowCount = 0, mTargetRow = 0, mCurrentRow = 0;
  int32_t mTargetY = 0, mCurrentY = 0;
  DeckSpooler* mSpooler = nullptr;
  int32_t mDeckIndex = 0;
};

class ModelScreenElement : public ScreenElement {
 public:
  ModelScreenElement(int32_t x, int32_t y);
  ~ModelScreenElement() override;
  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;
  void SendInput(int32_t code);
  void SetActiveSelector(int32_t k);
  void ClearDeckImage(int32_t set, int32_t deck);

  Sprite2* mArrows[4] = {};  // left, right, up, down
  int32_t mBlink = 40;
  int32_t mActive = 0;
  DeckDisplay* mDecks = nullptr;
  TruckDisplay* mTrucks = nullptr;
  M3dViewport mView{};
};

class CashWindow : public ScreenElementList {
 public:
  CashWindow();
  ~CashWindow() override;
  int32_t Update() override;
  void SetShown(int32_t shown);

  Font* mLabelFont = nullptr;
  Font* mValueFont = nullptr;
  ScoreScreenElement* mCash = nullptr;
  ScoreScreenElement* mCost = nullptr;
  int32_t mHomeX = 75;
  int32_t mLastSet = -1, mLastDeck = -1, mLastCash = -1;
};

class DeckNameScreenElement : public ScreenElementList {
 public:
  DeckNameScreenElement();
  ~DeckNameScreenElement() override;
  void SetDeck(int32_t set, int32_t deck);

  Font* mFont = nullptr;
  NameScreenElement* mName = nullptr;
  int32_t mHomeX = 61;
  int32_t mRequestedSet = -1, mRequestedDeck = -1;
  int32_t mShownSet = -1, mShownDeck = -1;
  int32_t mPhase = 0;  // 1 showing, 3 sliding out, 0 change the text
};

class BoardStatsScreenElement : public ScreenElement {
 public:
  BoardStatsScreenElement();
  ~BoardStatsScreenElement() override;
  int32_t Update() override;
  void Draw(int32_t xOffset, int32_t yOffset) override;

  Sprite2* mDots = nullptr;
  LightBar* mBars[4] = {};
};

class EquipScreen : public ScreenElementList {
 public:
  EquipScreen();
  ~EquipScreen() override;
  int32_t Update() override;
  void Refresh() override;
  int32_t CheckStylusHit() override;
  int32_t CheckExit(int32_t* result);
  void DrawAll();
  void SetMode(uint32_t mode);

  uint32_t mMode = 0;  // 0 decks, 1 trucks
  ModelScreenElement* mModel = nullptr;
  DeckNameScreenElement* mName = nullptr;
  CashWindow* mCash = nullptr;
  uint32_t mDialogOpen = 0;
  uint8_t mDone = 0;
  tDialogBox* mDialog = nullptr;
  Font* mPromptFont = nullptr;
  Font* mDialogFont = nullptr;
  D3DSprite* mBackground = nullptr;
  // QevselectA, qevSponsor, qevSetTrucks, qevAccept, qevBack, QevSetDecks.
  PromptScreenElement* mPrompts[6] = {};
  SpriteScreenElement* mLogos[20] = {};
};

extern EquipScreen* TheEquipScreen;

// The player's deck set, deck and truck from the career block.
void EquipSel_ReadChoices(int32_t player);
int32_t EquipSel_Main(int32_t mode, int32_t player);
int32_t EquipSel_ModuleEntry(void* parameter, int32_t* result);
