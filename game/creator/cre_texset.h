// Texture sets: the heads, torsos, trousers, lower legs and shoes a custom
// skater is dressed from, read once from "cretex.bin", in groups of a root
// and its members.
#pragma once
#include <cstdint>

#include "game/creator/cre_tex.h"

struct CustomSkaterRecord;

constexpr int32_t TEXTURE_SETS = 384;
constexpr int32_t TEXTURE_SET_PARTS = 4;
constexpr int32_t SET_DESCRIPTION_SIZE = 24;
constexpr int32_t TROUSER_PAIRS = 11;

enum : int8_t {
  SET_KIND_HEAD = 0,
  SET_KIND_TORSO = 1,
  SET_KIND_TORSO_CHOICE = 2,  // the record's chosen torso; no sets of its own
  SET_KIND_UNUSED = 3,
  SET_KIND_TROUSERS = 4,
  SET_KIND_LOWER_LEGS = 5,
  SET_KIND_SHOES = 6,
};

struct TextureSet {
  int32_t mId;    // its position in the set array
  int32_t mRoot;  // id of its group root; -1 for a root or no group
  char mName[TEXTURE_NAME_SIZE];
  char mDescription[SET_DESCRIPTION_SIZE];
  TextureEntry* mParts[TEXTURE_SET_PARTS];
  int8_t mPartCount;
  int8_t mSecondPart;  // head: cap; torso: skin; trousers: shows skin
  int8_t mHidden;      // never selected by stepping
  int8_t mKind;
};

class CreateTextureSetDatabase : public CClass {
 public:
  // Loads "cretex.bin".
  CreateTextureSetDatabase();
  ~CreateTextureSetDatabase() override;

  void Load(const char* file);
  // The sets of a file image, then the hidden heads.
  void Parse(const uint8_t* data, uint32_t size);
  TextureSet* FindSet(int32_t id);
  int32_t FindByKind(int32_t kind);
  int32_t FindRoot(int32_t root, int32_t current);
  int32_t StepSet(int32_t root, int32_t current, int32_t step);
  void AddSet(const TextureSet& image);
  void Dump();

  TextureSet mTextureSets[TEXTURE_SETS];
  int32_t mTextureSetCount;
  CreateTextureDatabase mTextures;
};

// The set a record names for a kind, or the kind's first set when the
// database lacks that id (records come from saved careers); null when the
// database has none of the kind.
TextureSet* Create_RecordSet(CreateTextureSetDatabase* db, const CustomSkaterRecord* record, int32_t kind);

// The database in use while a custom skater is initialised, randomised or built.
extern CreateTextureSetDatabase* WorkingTextureSetDatabase;
// The shell's database, kept for its whole run.
extern CreateTextureSetDatabase* CachedTextureSetDatabase;
