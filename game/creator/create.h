// Custom skaters: the records the career block keeps, their defaults and
// random looks, the style presets and the hidden skate team, the part
// database over the default body, and the custom skater being built.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/creator/create_color.h"
#include "game/engine/mem.h"

class CreateTextureSetDatabase;
class TrickDatabase;
struct SpoolRegion;
class CVesk;
class CSuper;

constexpr int32_t CUSTOM_NAME_SIZE = 16;
constexpr int32_t CUSTOM_SET_KINDS = 7;
constexpr int32_t CUSTOM_COLOURS = 4;
constexpr int32_t CUSTOM_STATS = 10;
constexpr int32_t CUSTOM_RECORDS = 4;
constexpr int32_t CUSTOM_STAT_MAX = 10;

enum : int8_t { STYLE_VERT = 0, STYLE_STREET = 1, STYLE_ALLAROUND = 2 };
enum : int8_t { STANCE_REGULAR = 0, STANCE_GOOFY = 1 };

// One custom skater as the career block stores it (128 bytes, little-endian).
struct CustomSkaterRecord {
  char mName[CUSTOM_NAME_SIZE];      // NUL-terminated
  char mHomeTown[CUSTOM_NAME_SIZE];  // NUL-terminated
  uint8_t mAge;
  int8_t mPoints;      // stat points not yet spent
  int8_t mNewSkater;   // 1 until the editor is first accepted; presets follow the style
  uint8_t mWeight;     // pounds
  int8_t mStyle;       // STYLE_*
  int8_t mStance;      // STANCE_*; 0: shown and played mirrored
  int8_t mInUse;       // 0 or 1; anything else marks a corrupt career
  uint8_t mColours[CUSTOM_COLOURS];  // cap, torso, arms, trousers: 0..35, 0 no change
  uint8_t mReserved43;
  int32_t mStatBonus[CUSTOM_STATS];  // points moved into each stat beyond initial + preset
  int32_t mKid;        // non-zero: child-sized
  int32_t mTeam;       // skate-team member the look came from, 0 none
  uint8_t mReserved92[8];
  int32_t mTextureSets[CUSTOM_SET_KINDS];  // per set kind; kind 1 the torso group root, 3 unused (-1)
};
static_assert(sizeof(CustomSkaterRecord) == 128);
static_assert(offsetof(CustomSkaterRecord, mHomeTown) == 16);
static_assert(offsetof(CustomSkaterRecord, mAge) == 32);
static_assert(offsetof(CustomSkaterRecord, mPoints) == 33);
static_assert(offsetof(CustomSkaterRecord, mNewSkater) == 34);
static_assert(offsetof(CustomSkaterRecord, mWeight) == 35);
static_assert(offsetof(CustomSkaterRecord, mStyle) == 36);
static_assert(offsetof(CustomSkaterRecord, mStance) == 37);
static_assert(offsetof(CustomSkaterRecord, mInUse) == 38);
static_assert(offsetof(CustomSkaterRecord, mColours) == 39);
static_assert(offsetof(CustomSkaterRecord, mStatBonus) == 44);
static_assert(offsetof(CustomSkaterRecord, mKid) == 84);
static_assert(offsetof(CustomSkaterRecord, mTeam) == 88);
static_assert(offsetof(CustomSkaterRecord, mTextureSets) == 100);

// Stat changes a style adds, per style and stat.
extern const int8_t StylePresets[3][CUSTOM_STATS];
// The style whose presets apply: STREET for a stored style outside 0..2.
int32_t Create_PresetStyle(int32_t style);

// The hidden skate team: rows in record layout, closed by a row with an
// empty name.
constexpr int32_t SKATE_TEAM_ROWS = 24;
extern const CustomSkaterRecord SkateTeamTable[SKATE_TEAM_ROWS + 1];
// The row whose name equals `name` ignoring case, while the skate-team
// cheat is on; null otherwise.
const CustomSkaterRecord* Create_FindTeamMember(const char* name);
// The personal page's test: 1 and the row's age when the record's name is a
// team member's (names are read up to their field's end).
int32_t Create_CheckTeamMember(const CustomSkaterRecord* record, int32_t* age);
// The appearance page's test: copies a matching member's details and look
// into the record; 1 when one matched.
int32_t Create_ApplyTeamMemberLook(CustomSkaterRecord* record, CreateTextureSetDatabase* db);
// The editor's style switch: while the record is new, the stats (ten, in
// stat order) follow a style change; `applied` is the style last applied and
// becomes the record's.
void Create_ApplyStylePresets(CustomSkaterRecord* record, int8_t* stats, int32_t* applied);

void Create_InitRecord(int32_t index, CreateTextureSetDatabase* db, TrickDatabase* tricks);
void Create_RandomiseRecord(int32_t index, CreateTextureSetDatabase* db, TrickDatabase* tricks);
// Re-initialises every custom-skater record of the career block.
void Create_ResetAllRecords();

// ---- the part database over the default body ----

constexpr int32_t PART_GROUPS = 4;
constexpr int32_t PART_MAX = 120;
constexpr int32_t PART_VARIANTS = 16;
constexpr int32_t PART_CHECKSUMS = 5;
constexpr int32_t PART_NAME_SIZE = 16;
constexpr int32_t BUILD_PARTS = 19;
constexpr int32_t ANIM_FE_PARTS = 19;
constexpr int32_t ANIM_PART_BOARD = 16;

enum : int32_t { GROUP_HEAD = 0, GROUP_UPPER = 1, GROUP_LOWER = 2, GROUP_BOARD = 3 };

// The part names of each body group, each list closed by a null entry.
extern const char* const PartGroupLists[];

struct CustomPartRecord {
  char mName[PART_NAME_SIZE];
  int32_t mVariant;
  int32_t mAnimPart;
  int32_t mGroup;
  uint32_t mChecksums[PART_CHECKSUMS];
  int32_t mChecksumCount;
};

class CustomSkaterPartDatabase : public CClass {
 public:
  CustomSkaterPartDatabase(int32_t digit, int32_t flag);
  ~CustomSkaterPartDatabase() override;

  void LoadPartNames(const char* model);
  // The entries of a part list: part and variant names, in model order.
  void SetPartNames(char** names, char** variants, int32_t count);
  void LoadAnimIndices(const char* anim);
  // The part names of the front-end animation's list.
  void SetAnimNames(char** names, int32_t count);
  void CollectChecksums(const SpoolRegion* region);
  void GetModelChecksums(const SpoolRegion* region, const uint8_t* model, uint32_t* list, int32_t* count);
  int32_t FindVariant(const char* name, int32_t group);
  int32_t FindBodyGroup(const char* name);
  SpoolRegion* SourceRegion();

  CustomPartRecord mParts[PART_MAX];
  int32_t mPartCount;
  char mVariantNames[PART_VARIANTS][PART_GROUPS][PART_NAME_SIZE];
  int32_t mVariantCounts[PART_GROUPS];
  int32_t mSourceRegion;
};

// ---- the custom skater ----

constexpr int32_t SKATER_SLOTS = 9;
constexpr uint32_t SLOT_BUFFER_BYTES = 4096;
constexpr int32_t KEPT_TEXTURES = 32;

struct SlotColour {
  int32_t mShift;       // degrees
  int32_t mSaturation;  // 128 unchanged
  int32_t mValue;       // 128 unchanged
};

// One map pair of the build: a source model and its build slot (-1 hidden).
struct PartMapEntry {
  int32_t mSource;
  int32_t mSlot;
};

class CustomSkater : public CClass {
 public:
  CustomSkater(int32_t number, int32_t ignored, uint8_t* buffer);
  ~CustomSkater() override;

  void CreateBuildRegion(int32_t record);
  void ResetParts();
  int32_t GetRegion();
  SpoolRegion* GetBuildRegionRecord();
  void FreeBuffer();
  void ReadRecordLook(int32_t record);
  void WriteRecordLook(int32_t record);

  // The texture of the default body a slot replaces: the last texture of
  // part a found in neither b nor c (visible models only).
  uint32_t FindUniqueChecksum(const char* a, const char* b, const char* c);
  // The pelvis texture, which takes the torso's file.
  uint32_t FindPelvisChecksum();
  uint32_t FindSlotTextureChecksum(int32_t slot, int32_t skin);
  // The "head" texture of the largest (or smallest) area.
  uint32_t FindHeadChecksum(const char* part, int32_t largest);

  // Dressing: a set's textures into their slots.
  void LoadPart(int32_t kind, int32_t setId, int32_t tone);
  void LoadTextures(int32_t torso, int32_t trousers, int32_t legs, int32_t tone);
  void SetSlotTexture(uint32_t checksum, const char* name, int32_t tone, int32_t slot, int32_t setId, int32_t half);
  void SetShoeTexture(uint32_t checksum, const char* name, uint32_t longTrousers, int32_t setId);
  // The texture spooler's completion call.
  void ApplyLoadedTexture(const uint8_t* data, uint32_t checksum, int32_t slot, const char* name, int32_t setId,
                          int32_t half);
  // Keeps every texture of the build for play and finds the deck; releases
  // the part database.
  void LockBoardTextures();
  void FindBoard(uint32_t* list, int32_t* count);
  void ApplyRenderOrder(CSuper* object);
  // Body size onto the game skater; the clamped weight.
  int32_t ApplyToSkater(CSuper* object);

  // Recolouring.
  void StoreSlotPalette(int32_t slot, uint32_t checksum);
  void RecolourSlot(int32_t slot, int32_t half);
  void SetSlotColour(int32_t slot, int32_t hue, int32_t saturation, int32_t value, int32_t half);
  void GetSlotAverageHSV(int32_t slot, int32_t* hue, int32_t* saturation, int32_t* value, int32_t half);
  void ApplyPalette(int32_t slot, int32_t half);

  // Model build.
  void Build();
  void AllocPartFlags();
  void BuildPartMap(PartMapEntry* map);
  int32_t AssignPartSlot(int32_t source, int32_t* next);

  uint32_t mAsync;
  uint32_t mBodySizePending;
  int32_t mKid;
  int32_t mSkaterNumber;
  int32_t mAnimParts[BUILD_PARTS];
  int32_t mSkinTone;
  uint32_t mBoardChecksum;  // the deck texture; -1 until found
  int32_t mVariants[PART_GROUPS];
  uint32_t mLongTrousers;
  int32_t mBuildRegion;
  uint8_t* mBuildBuffer;
  HSVEntry* mSlotBuffers[SKATER_SLOTS];
  PaletteRecord* mSlotPalettes[SKATER_SLOTS];
  SlotColour mSlotColours[SKATER_SLOTS];
  PaletteRecord* mPelvisPalette;
  uint32_t mPelvisChecksum;
  uint32_t mKept[KEPT_TEXTURES];
  int32_t mKeptCount;
  CustomSkaterPartDatabase* mPartDatabase;
  int32_t mRecordIndex;
  char mSlotNames[SKATER_SLOTS][16];
  uint8_t mColours[CUSTOM_COLOURS];
  uint8_t mOwnsBuffer;
};

// The custom skater built for each player's game skater; null when none.
extern CustomSkater* PlayerCustomSkaters[2];

// Builds the skater of a custom record; null when it cannot be built.
CustomSkater* Create_NewWorkingSkater(int32_t customIndex, int32_t skaterNumber, int32_t async, uint8_t* buffer,
                                      CreateTextureSetDatabase* db);
// Dresses a game skater (or a menu's preview object) with a built custom
// model.
void Create_BuildSkater(CustomSkater* skater, CSuper* object);
void Create_FreeSkater(CustomSkater* skater);
// 1 once the texture spooler is idle and the build buffers are freed, else 0.
int32_t Create_ReleaseBuildBuffers(int32_t count, CustomSkater** skaters);
void Create_ReleaseSpooler();
