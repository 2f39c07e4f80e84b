/*
 * Builds the table of texture sets from one binary file and answers lookups and steps through it.
 * Load reads the file and hands it to Parse, which walks the sections in a fixed order, gives each
 * set an id equal to its array position, registers its textures in the member texture database and
 * appends it with AddSet. Groups exist through mRoot, which holds the id of a member's root;
 * FindRoot and StepSet walk the array and test that link. Create_RecordSet turns the id saved in a
 * record into a set of the right kind.
 */
#include "game/creator/cre_texset.h"

#include <cstring>
#include <initializer_list>

#include "game/creator/create.h"
#include "game/engine/fileio.h"
#include "game/engine/utils.h"
#include "pc/debug.h"

CreateTextureSetDatabase* WorkingTextureSetDatabase = nullptr;
CreateTextureSetDatabase* CachedTextureSetDatabase = nullptr;

namespace {

// Reads the file's strings and flag bytes; a read past the end fails and the
// section in progress ends there.
struct Reader {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;

  // The next string, or null when it does not end inside the file.
  const char* String() {
    if (at >= size) return nullptr;
    const void* end = std::memchr(data + at, 0, size - at);
    if (end == nullptr) {
      // Moving to the end makes later reads fail as well, so an unterminated string ends this
      // section and those after it instead of letting them start in the wrong place.
      at = size;
      return nullptr;
    }
    const char* s = reinterpret_cast<const char*>(data + at);
    at = uint32_t(static_cast<const uint8_t*>(end) - data) + 1;
    return s;
  }
  bool Byte(uint8_t* out) {
    if (at >= size) return false;
    *out = data[at++];
    return true;
  }
};

// Copies at most size - 1 characters; a name of 16 or more is reported.
void CopyName(char* to, const char* from) {
  ZV_ASSERT(std::strlen(from) < TEXTURE_NAME_SIZE, "%s", "");
  std::memset(to, 0, TEXTURE_NAME_SIZE);
  std::strncpy(to, from, TEXTURE_NAME_SIZE - 1);
}

void CopyDescription(char* to, const char* from) {
  std::memset(to, 0, SET_DESCRIPTION_SIZE);
  std::strncpy(to, from, SET_DESCRIPTION_SIZE - 1);
}

TextureSet NewSet(int32_t id, int8_t kind) {
  TextureSet s{};
  s.mId = id;
  s.mRoot = -1;
  s.mKind = kind;
  return s;
}

// Adds a texture as the set's next part; false when the database is full
// (the set is then dropped: its parts would not be where callers look).
bool AddPart(CreateTextureDatabase& db, TextureSet& set, const char* name) {
  TextureEntry* e = db.FindOrAdd(name);
  ZV_ASSERT(e != nullptr, "No texture found in database %s", name);
  if (e == nullptr || set.mPartCount >= TEXTURE_SET_PARTS) return false;
  set.mParts[set.mPartCount++] = e;
  return true;
}

bool RoomForSet(int32_t count) {
  ZV_ASSERT(count < TEXTURE_SETS, "Too many texture sets");
  return count < TEXTURE_SETS;
}

struct HiddenHead {
  const char* name;
  const char* face;
  const char* cap;
  const char* description;
};
// Set names are head variants of the default body.
const HiddenHead HiddenHeads[3] = {
    {"plain", "xteam_a2.bmp", "", "Rook Bellamy"},
    {"capped", "xteam_b2.bmp", "helmet_0.bmp", "Tilly Marsh"},
    {"plain", "xteam_c2.bmp", "", "Pip Ostrow"},
};

}  // namespace

CreateTextureSetDatabase::CreateTextureSetDatabase() : mTextureSets{}, mTextureSetCount(0) { Load("cretex.bin"); }

// The member texture database is destroyed with this object and frees its entries, so the mParts
// pointers in a copied TextureSet must not outlive it.
CreateTextureSetDatabase::~CreateTextureSetDatabase() = default;

void CreateTextureSetDatabase::Load(const char* file) {
  mTextureSetCount = 0;
  int32_t size = 0;
  auto* data = static_cast<uint8_t*>(FileIO_OpenLoad(file, 1, &size));
  ZV_ASSERT(data != nullptr, "No file");
  // Without the file the database stays empty: no hidden heads either.
  if (data == nullptr) return;
  Parse(data, size > 0 ? uint32_t(size) : 0);
  // The strings Reader returns point into this buffer. It can be freed here because Parse has
  // copied the names and descriptions it keeps into fixed arrays.
  Mem_Free(data);
}

void CreateTextureSetDatabase::Parse(const uint8_t* data, uint32_t size) {
  Reader in{data, data ? size : 0, 0};
  CreateTextureDatabase& db = mTextures;

  // Heads: groups are runs of equal skin-tone digits.
  int32_t digit = -1, root = -1, root2 = -1;
  for (;;) {
    const char* name = in.String();
    if (name == nullptr || name[0] == 0) break;
    const char* face = in.String();
    const char* cap = face ? in.String() : nullptr;
    const char* desc = cap ? in.String() : nullptr;
    uint8_t hidden = 0;
    if (desc == nullptr || !in.Byte(&hidden)) break;
    // The eighth character of the face name is the skin-tone digit: "xteam_a2.bmp" gives '2' - '0'
    // = 2. A name of seven characters or fewer gives -1.
    const int32_t d = std::strlen(face) > 7 ? face[7] - '0' : -1;
    bool starts = false;
    if (d != digit) {
      digit = d;
      starts = true;
    }
    // A full table skips the record with continue, not break. The sections carry no lengths, so
    // each has to be read up to its empty name for the next one to start in the right place.
    if (!RoomForSet(mTextureSetCount)) continue;
    TextureSet s = NewSet(mTextureSetCount, SET_KIND_HEAD);
    CopyName(s.mName, name);
    CopyDescription(s.mDescription, desc);
    bool ok = AddPart(db, s, face);
    if (ok && cap[0] != 0) {
      ZV_ASSERT(std::strlen(cap) > 7 && cap[7] == '0', "Cap should not have skin tone");
      ok = AddPart(db, s, cap);
      s.mSecondPart = 1;
    }
    // The first head of a run keeps mRoot at -1 and the others point at it. Digits 0, 0, 1, 1 on
    // ids 0 to 3 give mRoot values -1, 0, -1, 2.
    if (starts) root = s.mId;
    else s.mRoot = root;
    // Kept for the hidden heads added at the end; it stays -1 when no head with digit 2 was read.
    if (digit == 2) root2 = root;
    s.mHidden = int8_t(hidden);
    if (ok) AddSet(s);
  }

  // Torsos: a zero child flag starts a group.
  root = -1;
  for (;;) {
    const char* name = in.String();
    if (name == nullptr || name[0] == 0) break;
    uint8_t child = 0;
    if (!in.Byte(&child)) break;
    const char* torso = in.String();
    const char* arm = torso ? in.String() : nullptr;
    const char* skin = arm ? in.String() : nullptr;
    // This string is not stored, but it must be read to reach the description behind it.
    const char* skipped = skin ? in.String() : nullptr;
    const char* desc = skipped ? in.String() : nullptr;
    if (desc == nullptr) break;
    if (!RoomForSet(mTextureSetCount)) continue;
    TextureSet s = NewSet(mTextureSetCount, SET_KIND_TORSO);
    if (child) s.mRoot = root;
    else root = s.mId;
    CopyName(s.mName, name);
    CopyDescription(s.mDescription, desc);
    bool ok = AddPart(db, s, torso);
    // Entries are shared by name, so the flag applies to this texture in every set that uses it,
    // not just in this one.
    if (ok && child) s.mParts[0]->mHalfPalette = 1;
    ok = ok && AddPart(db, s, arm);
    if (ok && skin[0] != 0) {
      ok = AddPart(db, s, skin);
      s.mSecondPart = 1;
    }
    // The hand goes last, at index 2 without a skin texture and at index 3 with one, which fills
    // all TEXTURE_SET_PARTS places. mSecondPart tells the two layouts apart.
    ok = ok && AddPart(db, s, "handopn1.bmp");
    if (ok) AddSet(s);
  }

  // Trousers: first which names show skin.
  char pairNames[TROUSER_PAIRS][TEXTURE_NAME_SIZE] = {};
  uint8_t pairSkin[TROUSER_PAIRS] = {};
  int32_t pairs = 0;
  for (;;) {
    const char* name = in.String();
    if (name == nullptr || name[0] == 0) break;
    uint8_t skin = 0;
    if (!in.Byte(&skin)) break;
    if (pairs >= TROUSER_PAIRS) continue;  // a twelfth pair and later are dropped
    std::strncpy(pairNames[pairs], name, TEXTURE_NAME_SIZE - 1);
    Str_ToLower(pairNames[pairs]);
    pairSkin[pairs++] = skin;
  }
  for (;;) {
    const char* name = in.String();
    if (name == nullptr || name[0] == 0) break;
    const char* thigh = in.String();
    const char* desc = thigh ? in.String() : nullptr;
    if (desc == nullptr) break;
    if (!RoomForSet(mTextureSetCount)) continue;
    TextureSet s = NewSet(mTextureSetCount, SET_KIND_TROUSERS);
    // Pair names were cut to 15 characters, so a longer record name matches
    // only through its first 15 (and is reported below).
    char cut[TEXTURE_NAME_SIZE] = {};
    std::strncpy(cut, name, TEXTURE_NAME_SIZE - 1);
    // The loop runs on after a match, so the last of several equal pair names decides. A name
    // without a pair leaves mSecondPart at 0.
    for (int32_t i = 0; i < pairs; i++) {
      if (std::strcmp(pairNames[i], cut) == 0) s.mSecondPart = int8_t(pairSkin[i]);
    }
    CopyName(s.mName, name);
    CopyDescription(s.mDescription, desc);
    if (AddPart(db, s, thigh)) AddSet(s);
  }

  // Lower legs and shoes.
  for (int8_t kind : {SET_KIND_LOWER_LEGS, SET_KIND_SHOES}) {
    // Both sections hold plain pairs of texture and description, the lower legs first. The records
    // carry no set name, so each set gets the same filler, and an empty texture name ends the
    // section.
    for (;;) {
      const char* tex = in.String();
      if (tex == nullptr || tex[0] == 0) break;
      const char* desc = in.String();
      if (desc == nullptr) break;
      if (!RoomForSet(mTextureSetCount)) continue;
      TextureSet s = NewSet(mTextureSetCount, kind);
      std::strcpy(s.mName, "DUMMY");
      CopyDescription(s.mDescription, desc);
      if (AddPart(db, s, tex)) AddSet(s);
    }
  }

  // The skate team's hidden heads, in the group of the second skin tone.
  for (const HiddenHead& h : HiddenHeads) {
    // Ids are positions and records store them, so adding these heads after the file's sets leaves
    // the ids of those sets unchanged.
    if (!RoomForSet(mTextureSetCount)) break;
    TextureSet s = NewSet(mTextureSetCount, SET_KIND_HEAD);
    s.mRoot = root2;
    s.mHidden = 1;
    CopyName(s.mName, h.name);
    CopyDescription(s.mDescription, h.description);
    bool ok = AddPart(db, s, h.face);
    if (ok && h.cap[0] != 0) {
      ok = AddPart(db, s, h.cap);
      s.mSecondPart = 1;
    }
    if (ok) AddSet(s);
    Debug_Printf("mTextureSetCount = %d\n", mTextureSetCount);
  }
  Debug_Printf("mTextureCount = %d\n", db.mTextureCount);
}

TextureSet* CreateTextureSetDatabase::FindSet(int32_t id) {
  for (int32_t i = 0; i < mTextureSetCount; i++) {
    if (mTextureSets[i].mId == id) return &mTextureSets[i];
  }
  return nullptr;
}

int32_t CreateTextureSetDatabase::FindByKind(int32_t kind) {
  for (int32_t i = 0; i < mTextureSetCount; i++) {
    const int32_t k = mTextureSets[i].mKind;
    // No set is stored with the kind SET_KIND_TORSO_CHOICE, so a request for it is answered with
    // the first torso.
    if (k == kind || (kind == SET_KIND_TORSO_CHOICE && k == SET_KIND_TORSO)) return mTextureSets[i].mId;
  }
  return -1;
}

namespace {

int32_t PositionOf(const CreateTextureSetDatabase& db, int32_t id) {
  for (int32_t i = 0; i < db.mTextureSetCount; i++) {
    if (db.mTextureSets[i].mId == id) return i;
  }
  return -1;
}

}  // namespace

int32_t CreateTextureSetDatabase::FindRoot(int32_t root, int32_t current) {
  const int32_t p = PositionOf(*this, current);
  ZV_ASSERT(p >= 0, "Could not find curr ID");
  if (p < 0) return -1;
  const int8_t kind = mTextureSets[p].mKind;
  // The walk starts at current itself and goes back, because a group's root is stored before the
  // members read after it. With root -1 and current 5, whose mRoot is 4, entry 5 fails the test
  // and entry 4, with mRoot -1, is returned.
  for (int32_t i = p; i >= 0; i--) {
    if (mTextureSets[i].mKind == kind && mTextureSets[i].mRoot == root) return mTextureSets[i].mId;
  }
  ZV_ASSERT(0, "Could not find root");
  return current;
}

int32_t CreateTextureSetDatabase::StepSet(int32_t root, int32_t current, int32_t step) {
  const int32_t p = PositionOf(*this, current);
  ZV_ASSERT(p >= 0, "Could not find curr ID");
  if (p < 0) return current;
  const TextureSet& cur = mTextureSets[p];
  int32_t wraps = 0, q = p;
  for (;;) {
    q += step;
    if (q < 0) {
      q = mTextureSetCount - 1;
      wraps++;
    }
    if (q >= mTextureSetCount) {
      q = 0;
      wraps++;
    }
    // The first wrap lets the search go on from the other end. A second one means, for steps of 1
    // or -1, that the whole array was passed without a match, so the choice stays as it is.
    if (wraps > 1) return current;
    const TextureSet& s = mTextureSets[q];
    // The second test lets a member step back to its root, whose own mRoot is -1. With root 4 and
    // members 5 and 6, stepping by -1 from 5 gives 4, and from 4 it wraps round to 6. Passing -1
    // as root steps between group roots instead.
    if (s.mKind == cur.mKind && !s.mHidden && (s.mRoot == root || s.mId == cur.mRoot)) return s.mId;
  }
}

void CreateTextureSetDatabase::AddSet(const TextureSet& image) {
  if (!RoomForSet(mTextureSetCount)) return;
  const bool unique = FindSet(image.mId) == nullptr;
  ZV_ASSERT(unique, "Texture set ID already exists");
  ZV_ASSERT(image.mPartCount <= TEXTURE_SET_PARTS, "Too many texparts in this set");
  if (!unique || image.mPartCount > TEXTURE_SET_PARTS) return;
  // Parse takes each id from mTextureSetCount, and the count grows only here. A set dropped
  // earlier therefore passes its id to the next one, and ids stay equal to positions.
  mTextureSets[mTextureSetCount++] = image;
}

void CreateTextureSetDatabase::Dump() {
  Debug_Printf("Texture set database contains %d entries:\n", mTextureSetCount);
  for (int32_t i = 0; i < mTextureSetCount; i++) {
    const TextureSet& s = mTextureSets[i];
    Debug_Printf("\t%s %s %d %d %d\n", s.mName, s.mDescription, s.mId, s.mRoot, s.mKind);
  }
}

TextureSet* Create_RecordSet(CreateTextureSetDatabase* db, const CustomSkaterRecord* record, int32_t kind) {
  if (db == nullptr || record == nullptr || kind < 0 || kind >= CUSTOM_SET_KINDS) return nullptr;
  TextureSet* s = db->FindSet(record->mTextureSets[kind]);
  const int32_t wanted = kind == SET_KIND_TORSO_CHOICE ? SET_KIND_TORSO : kind;
  // Finding the id is not enough: it may belong to a set of another kind, such as shoes in the
  // head's slot, and then the kind's first set is used instead.
  if (s != nullptr && s->mKind == wanted) return s;
  // FindByKind gives -1 when the kind has no sets. Ids given out by Parse start at 0, so FindSet
  // then finds nothing and returns null.
  return db->FindSet(db->FindByKind(kind));
}
