/*
 * Keeps costume models of nearby roster skaters in memory and shows the current one in a small 3D
 * preview. PlayerSpool works on one id at a time: RequestModel queues a part list and a model
 * file, ProcessModel compacts and stores them as they arrive, and the next id follows once nothing
 * is pending. When the current skater's model lands, the spooler calls its owner's Refresh, which
 * copies the stored model into the display region and picks the part order, board texture and
 * face. Update then sets icons and animation, and Draw renders whatever Refresh declared shown.
 * TheSkaterManager holds the choice of skater and costume for both classes, and the display region
 * borrows its animation tables from a separate region that must outlive that use.
 */
#include "game/screens/player_spool.h"

#include <cstdio>
#include <cstring>

#include "game/creator/create.h"
#include "game/creator/custmgr.h"
#include "game/engine/PRE.h"
#include "game/engine/Spooler.h"
#include "game/engine/anim.h"
#include "game/engine/db.h"
#include "game/engine/fileio.h"
#include "game/engine/image.h"
#include "game/engine/mem.h"
#include "game/engine/palette.h"
#include "game/engine/psx.h"
#include "game/engine/spool.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/font.h"
#include "game/frontend/uitext.h"
#include "game/screens/video.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

constexpr int32_t kVirtualWidth = 512;
constexpr int32_t kVirtualHeight = 240;
constexpr const char* kAnimFile = "anims_fe";
constexpr const char* kDisplayRegionName = "GENERIC";

// Assembling the value byte by byte gives little-endian order at any alignment, which matters
// because chunk and texture offsets come from the file.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void SetU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
// The subtraction runs only after at <= size, so it can't wrap. With size 100, offset 96 and 4
// bytes fit, while 96 and 5 do not.
bool Fits(uint32_t size, uint64_t at, uint64_t bytes) { return at <= size && bytes <= size - at; }

bool ValidId(int32_t id) { return id >= 0 && id < PLAYER_SPOOL_IDS; }
bool IsCustomId(int32_t id) { return ValidId(id) && (SkaterRoster[id].mFlags & ROSTER_CUSTOM) != 0; }
bool IsTwoPlayerType(uint32_t type) { return type != 1 && type != 2 && type != 3; }

// The costume model's name without its extension.
void CostumeBase(int32_t id, int32_t costume, char* out, size_t size) {
  const char* file = SkaterManager_GetCostumeFile(id, costume);
  if (file == nullptr) file = SkaterManager_GetCostumeFile(id, 0);
  std::snprintf(out, size, "%s", file ? file : "");
  if (char* dot = std::strchr(out, '.')) *dot = 0;
}

// An out-of-range id becomes 0, so callers can index mEntries and SkaterRoster with the result
// directly.
int32_t CurrentId() {
  const int32_t id = TheSkaterManager.GetCurrentSkaterId();
  return ValidId(id) ? id : 0;
}

// The caller owns the sprite. Null means no name or no such file, and callers must keep a
// fallback.
Sprite2* LoadFace(const char* name) {
  if (name == nullptr || !Screens_FileExists(name)) return nullptr;
  return new Sprite2(name, 0, 64, 64);
}

}  // namespace

int32_t Screens_FileExists(const char* name) {
  if (name == nullptr || name[0] == 0) return 0;
  int32_t size = 0;
  if (GlobalPREManager && GlobalPREManager->FindFile(name, &size)) return 1;
  return FileIO_Exists(name);
}

void* PlayerSel_AllocZeroed(uint32_t size) { return Mem_Alloc(size, 0, 1); }
void PlayerSel_Free(void* block) { Mem_Free(block); }

// ---- Compaction ----

uint32_t PlayerSel_RepackModel(uint8_t* buffer, uint32_t size) {
  // The layout read here supplies the offsets used below. The sections concerned lie in the order
  // chunk list, terminator, then everything from checksumOffset on, and only that last part is
  // moved.
  PsxLayout l{};
  // Every count and offset is checked before a byte moves.
  if (buffer == nullptr || !Psx_ReadLayout(buffer, size, &l)) {
    ZV_ASSERT(0, "Model file refused");
    return 0;
  }
  // The terminator must sit in the four bytes just before checksumOffset. That makes the old chunk
  // list end exactly where the moved part begins, which the distance computed below relies on.
  if (!Fits(size, l.checksumOffset - 4, 4) || U32(buffer + l.checksumOffset - 4) != PSX_TERMINATOR) {
    ZV_ASSERT(0, "Can't find Packet terminator");
    return 0;
  }
  // The colour chunk, if any, and its colour count.
  uint32_t rgbsAt = 0, rgbsLen = 0;
  bool hasRgbs = false;
  // Each chunk is an 8-byte header, id then length, followed by its data, so the step is 8 plus
  // the length. The walk stops at the first colour chunk or at the terminator.
  for (uint32_t at = l.chunkOffset; U32(buffer + at) != PSX_TERMINATOR; at += 8 + U32(buffer + at + 4)) {
    if (U32(buffer + at) == PSX_CHUNK_RGBS) {
      rgbsAt = at;
      rgbsLen = U32(buffer + at + 4);
      hasRgbs = true;
      break;
    }
  }
  // A colour takes four bytes. A length of 1024 gives 256 colours and passes, 1028 gives 257 and
  // is refused, and anything under 4 counts as none and is refused too.
  if (hasRgbs && (rgbsLen / 4 < 1 || rgbsLen / 4 > 256)) {
    ZV_ASSERT(0, "Bad Numcolors %d", int(rgbsLen / 4));
    return 0;
  }
  // The textures: their depth, and texels that lie in the file.
  uint32_t end = l.textureTableOffset + 4 * l.textureHeaderCount;
  for (uint32_t t = 0; t < l.textureHeaderCount; ++t) {
    const uint32_t h = U32(buffer + l.textureTableOffset + 4 * t);
    const uint32_t depth = U32(buffer + h + 4);
    if (depth != 16 && depth != 256) {
      ZV_ASSERT(0, "Invalid color depth %d", int(depth));
      return 0;
    }
    // Width and height share one word: width in the low 16 bits, height in the high 16.
    const uint32_t w = U32(buffer + h + 16) & 0xFFFF, ht = U32(buffer + h + 16) >> 16;
    const uint64_t texels = Psx_TexelBytes(w, ht, depth);
    // A texture header must lie in the part that moves, because its table offset is lowered by the
    // full distance. A header in front of checksumOffset would stay put and its offset would then
    // point to the wrong place.
    if (h < l.checksumOffset || !Fits(size, uint64_t(h) + PSX_TEXTURE_HEADER_BYTES, texels)) {
      ZV_ASSERT(0, "Texture %d does not fit", int(t));
      return 0;
    }
    // The end of the texels is rounded up to a multiple of four, so 1001 becomes 1004. The last
    // texture may lack that padding in the file, so the result is capped at size; the largest end
    // over all textures becomes the end of the kept data.
    const uint32_t after = uint32_t((uint64_t(h) + PSX_TEXTURE_HEADER_BYTES + texels + 3) & ~uint64_t(3));
    if (after > end) end = after <= size ? after : size;
  }
  // The colour chunk alone, then the terminator.
  uint32_t w = l.chunkOffset;
  if (hasRgbs) {
    // Source and target can overlap when the chunks in front are shorter than the colour chunk,
    // hence memmove. The list still starts at chunkOffset, so that offset stays valid.
    if (rgbsAt != w) std::memmove(buffer + w, buffer + rgbsAt, 8 + rgbsLen);
    w += 8 + rgbsLen;
  }
  SetU32(buffer + w, PSX_TERMINATOR);
  w += 4;
  // The rest moves down whole; the texture offsets move with it.
  const uint32_t distance = l.checksumOffset - w;
  // Zero means the list already held nothing but the colour chunk, or nothing at all, so no offset
  // needs to change.
  if (distance == 0) return end;
  const uint32_t tableAt = l.textureTableOffset;
  // The offsets are lowered while the table is still at its old place, since the move below
  // carries it along. With chunkOffset 100, a colour chunk of 72 bytes and checksumOffset 400, w
  // is 176 and distance 224, so a texture at 1000 is recorded at 776.
  for (uint32_t t = 0; t < l.textureHeaderCount; ++t) {
    uint8_t* p = buffer + tableAt + 4 * t;
    SetU32(p, U32(p) - distance);
  }
  std::memmove(buffer + w, buffer + l.checksumOffset, end - l.checksumOffset);
  const uint32_t used = end - distance;
  std::memset(buffer + used, 0, size - used);
  return used;
}

// ---- PlayerSpool ----

PlayerSpool::PlayerSpool() {
  // A custom skater's face counts as made from the start, which keeps RequestModel from loading
  // one. The remembered costume is a default that InitSpooler may replace for slots already in
  // play.
  for (int32_t id = 0; id < PLAYER_SPOOL_IDS; ++id) {
    PlayerSpoolEntry& e = mEntries[id];
    e = PlayerSpoolEntry{};
    // Until its part list is matched, a model's part i takes animation part i.
    for (uint32_t i = 0; i < uint32_t(PLAYER_RENDER_IDS); ++i) e.partOrder[i] = i;
    if (IsCustomId(id)) e.faceMade = 1;
    e.costume = TheSkaterManager.GetRememberedCostume(id);
  }
  InitSpooler();
}

PlayerSpool::~PlayerSpool() {
  FreeBuffers();
  if (GlobalSpooler) GlobalSpooler->KillAll();
}

// Clearing faceMade lets RequestModel load the roster faces again; custom ids get their flag back
// straight after. The ready flags are left alone, so a caller that goes on using the spooler must
// clear them, as Reset does through InitSpooler.
void PlayerSpool::FreeBuffers() {
  for (PlayerSpoolEntry& e : mEntries) {
    Mem_Free(e.buffer);
    e.buffer = nullptr;
    delete e.face;
    e.face = nullptr;
    e.faceMade = 0;
  }
  for (int32_t id = 0; id < PLAYER_SPOOL_IDS; ++id)
    if (IsCustomId(id)) mEntries[id].faceMade = 1;
}

// Forgets all pending requests and marks every id as not ready. Ids held by the slots before
// FrontCurrentPlayer take that slot's costume; if two such slots hold the same id, the later slot
// decides.
void PlayerSpool::InitSpooler() {
  ZV_ASSERT(GlobalSpooler != nullptr, "No spool manager");
  if (GlobalSpooler) GlobalSpooler->KillAll();
  mPsxRequest = mPshRequest = mThirdRequest = -1;
  for (int32_t id = 0; id < PLAYER_SPOOL_IDS; ++id) {
    mEntries[id].ready = 0;
    for (int32_t slot = 0; slot < FrontCurrentPlayer && slot < SKATERMAN_SLOTS; ++slot)
      if (TheSkaterManager.GetSkaterId(slot) == id) mEntries[id].costume = TheSkaterManager.GetCostume(slot);
  }
}

void PlayerSpool::Reset() {
  FreeBuffers();
  InitSpooler();
}

// Drops only the current id's model after a costume change; the other cached models stay. The
// whole queue is killed because a file in flight may belong to the old costume or to another id,
// and RequestModel will choose afresh.
void PlayerSpool::Restart() {
  const int32_t id = CurrentId();
  mEntries[id].costume = TheSkaterManager.GetCurrentCostume();
  FreeSlot(id, nullptr);
  if (GlobalSpooler) GlobalSpooler->KillAll();
  mPsxRequest = mPshRequest = mThirdRequest = -1;
  mEntries[id].ready = 0;
}

// The order matters. A costume change first cancels stale requests, then the spooler advances,
// then finished files are taken. ProcessModel may leave nothing pending, so the second IsBusy test
// lets the next request start in the same call.
void PlayerSpool::Update(int32_t startId) {
  const int32_t id = CurrentId();
  if (mEntries[id].costume != TheSkaterManager.GetCurrentCostume()) Restart();
  if (GlobalSpooler) GlobalSpooler->Update();
  if (IsBusy()) ProcessModel();
  if (!IsBusy()) RequestModel(startId);
}

// Queues the files for one id, the first in the neighbour order that is not ready. It cancels
// whatever is pending, so it must run only when the spooler is idle.
void PlayerSpool::RequestModel(int32_t startId) {
  if (GlobalSpooler) GlobalSpooler->KillAll();
  mPsxRequest = mPshRequest = mThirdRequest = -1;
  if (!ValidId(startId)) startId = 0;
  int32_t order[PLAYER_SPOOL_IDS];
  Spooler_BuildNeighbourOrder(order, PLAYER_SPOOL_IDS, startId);
  // Once seven models are held, the ids from place 7 on in the order are dropped. Only places 0 to
  // 5 are searched below for something to fetch, so at most one new buffer joins before the next
  // check.
  if (CountLoaded() > PLAYER_SPOOL_KEEP - 1) {
    for (int32_t k = PLAYER_SPOOL_KEEP; k < PLAYER_SPOOL_IDS; ++k) {
      FreeSlot(order[k], nullptr);
      // The flag has to fall with the buffer; otherwise the id would look finished and never be
      // fetched again when it comes back into range.
      mEntries[order[k]].ready = 0;
    }
  }
  int32_t id = -1;
  for (int32_t k = 0; k < PLAYER_SPOOL_KEEP - 1; ++k) {
    if (!mEntries[order[k]].ready) {
      id = order[k];
      break;
    }
  }
  if (id >= 0 && GlobalSpooler) {
    if (!IsCustomId(id)) {
      char base[FILEIO_NAME_SIZE];
      CostumeBase(id, mEntries[id].costume, base, sizeof base);
      char name[FILEIO_NAME_SIZE + 8];
      ZV_ASSERT(mPshRequest == -1, "Spool ID was not empty");
      std::snprintf(name, sizeof name, "%s.psh", base);
      mPshRequest = GlobalSpooler->AddFile(name, 0, 0, -1);
      ZV_ASSERT(mPsxRequest == -1, "Spool ID was not empty");
      std::snprintf(name, sizeof name, "%s.psx", base);
      mPsxRequest = GlobalSpooler->AddFile(name, 1, 1, int32_t(PLAYER_MODEL_PAD));
    }
    // ProcessModel reads this to know whose files arrive, so it must not change while a request is
    // pending.
    mFetched = id;
    PlayerSpoolEntry& e = mEntries[id];
    // The flag is set even when no sprite could be made, so a missing face file is looked for once
    // and not on every visit.
    if (!e.faceMade) {
      e.face = LoadFace(SkaterRoster[id].mFace);
      e.faceMade = 1;
    }
  }
  if (IsBusy() && GlobalSpooler) GlobalSpooler->Start();
  // A custom slot is built, not read: it is ready at once.
  if (id >= 0 && !IsBusy()) mEntries[id].ready = 1;
}

// Takes over files that have arrived for mFetched. Model and part list can finish in different
// calls, and the id becomes ready only when neither is pending any more.
void PlayerSpool::ProcessModel() {
  if (GlobalSpooler == nullptr || !ValidId(mFetched)) {
    mPsxRequest = mPshRequest = -1;
    return;
  }
  const int32_t id = mFetched;
  char base[FILEIO_NAME_SIZE];
  CostumeBase(id, mEntries[id].costume, base, sizeof base);
  if (mPsxRequest != -1 && GlobalSpooler->IsLoaded(mPsxRequest)) {
    uint8_t* buffer = GlobalSpooler->TakeBuffer(mPsxRequest);
    ZV_ASSERT(buffer != nullptr, "Invalid data");
    ZV_ASSERT(!IsCustomId(id), "We should not have spooled in custom skater");
    if (buffer) {
      const uint32_t size = Mem_AllocSize(buffer);
      uint32_t used = 0;
      if (size >= PLAYER_MODEL_PAD + 1) {
        // Refused: a file this large cannot be a costume model.
        ZV_ASSERT(0, "%s.PSX file was too big (contains animation?))", base);
      } else {
        used = PlayerSel_RepackModel(buffer, size);
      }
      // A refused model leaves the slot empty, but the id still becomes ready below, so the same
      // bad file is not read over and over.
      if (used == 0) {
        Mem_Free(buffer);
        buffer = nullptr;
      } else {
        // Shrinking frees the rest of the large read buffer. It also makes Mem_AllocSize report
        // the compacted size, from which LoadModel takes its copy length.
        Mem_ShrinkAlloc(buffer, used);
      }
    }
    FreeSlot(id, buffer);
    if (id == CurrentId() && mOwner) mOwner->Refresh();
    mPsxRequest = -1;
  }
  if (mPshRequest != -1 && GlobalSpooler->IsLoaded(mPshRequest)) {
    uint8_t* text = GlobalSpooler->TakeBuffer(mPshRequest);
    ZV_ASSERT(text != nullptr, "Invalid data");
    ZV_ASSERT(!IsCustomId(id), "We should not have spooled in custom skater");
    // The name tables live in the owner, so without one the part list is dropped and the present
    // part order stays. Matching has to finish before the text is freed.
    if (text && mOwner) {
      char** names = mOwner->mModelPartNames[id];
      int32_t& count = mOwner->mModelPartCounts[id];
      count = 0;
      Spool_ParsePartList(reinterpret_cast<char*>(text), Mem_AllocSize(text), base, names, nullptr, &count,
                          PLAYER_PART_NAMES);
      MatchPartNames(id, mOwner->mAnimPartNames, mOwner->mAnimPartCount, names, count);
      // The names pointed into the text.
      for (int32_t i = 0; i < PLAYER_PART_NAMES; ++i) names[i] = nullptr;
    }
    Mem_Free(text);
    mPshRequest = -1;
  }
  // A file that could not be read never arrives: the id goes without it.
  if (GlobalSpooler->IsDone()) {
    if (mPsxRequest != -1 && !GlobalSpooler->IsLoaded(mPsxRequest)) mPsxRequest = -1;
    if (mPshRequest != -1 && !GlobalSpooler->IsLoaded(mPshRequest)) mPshRequest = -1;
  }
  if (!IsBusy()) {
    mEntries[id].ready = 1;
    // This covers an id that ended without a model: Refresh then clears the shown flag and still
    // selects a face.
    if (id == CurrentId() && mOwner && !mEntries[id].buffer) mOwner->Refresh();
  }
}

// Custom ids count as loaded although they have no buffer, so a caller that needs the data must
// test the buffer as well.
int32_t PlayerSpool::IsLoaded(int32_t id) {
  if (!ValidId(id)) {
    ZV_ASSERT(0, "Invalid skater num");
    return 0;
  }
  return (mEntries[id].buffer != nullptr || IsCustomId(id)) ? 1 : 0;
}

// Loads a cached model into a region. The region's name and its lent animation and hierarchy
// pointers are saved first, and after successful processing the pointers are put back so the new
// model plays the same animations.
void PlayerSpool::LoadModel(int32_t region, int32_t id) {
  if (!IsLoaded(id) || region < 0 || region >= MAXPSXS) return;
  uint8_t* buffer = mEntries[id].buffer;
  ZV_ASSERT(buffer != nullptr, "No model file");
  if (buffer == nullptr) return;
  SpoolRegion& r = SpoolRegions[region];
  char name[SPOOL_NAME_SIZE];
  std::memcpy(name, r.name, sizeof name);
  uint8_t* animations = r.animations;
  uint8_t* hierarchy = r.hierarchy;
  if (r.data != nullptr) {
    ClearRegion(region, 1, 0);
    Vram_EmptyHook();
    ZV_ASSERT(r.data == nullptr, "Possible memory leak");
  }
  const uint32_t size = Mem_AllocSize(buffer);
  // The region gets its own copy because Spool_ProcessPSX works on region data, while the
  // compacted buffer must stay in the cache for the next visit.
  auto* copy = static_cast<uint8_t*>(Mem_Alloc(size, 0, 1));
  if (copy == nullptr) return;
  std::memcpy(copy, buffer, size);
  std::memcpy(r.name, name, sizeof name);
  r.state = SPOOL_STATE_LOADING;
  r.data = copy;
  r.size = size;
  if (!Spool_ProcessPSX(region)) {
    std::memcpy(r.name, name, sizeof name);
    return;
  }
  r.animations = animations;
  r.hierarchy = hierarchy;
}

// For each model part, stores the index of the first animation part with the same name: if model
// part 0 is named like animation part 4, partOrder[0] becomes 4. Parts without a match keep their
// previous value. Names beyond the 19 entries of partOrder are ignored.
void PlayerSpool::MatchPartNames(int32_t id, char* const* animNames, int32_t animCount, char* const* modelNames,
                                 int32_t modelCount) {
  ZV_ASSERT(animNames != nullptr, "No list of animation part names");
  ZV_ASSERT(modelNames != nullptr, "No list of model part names");
  ZV_ASSERT(animCount != 0, "No anim parts");
  ZV_ASSERT(modelCount != 0, "No model parts");
  if (!ValidId(id) || !animNames || !modelNames) return;
  if (modelCount > PLAYER_RENDER_IDS) modelCount = PLAYER_RENDER_IDS;
  for (int32_t i = 0; i < modelCount; ++i) {
    if (modelNames[i] == nullptr) continue;
    for (int32_t j = 0; j < animCount; ++j) {
      if (animNames[j] && std::strcmp(animNames[j], modelNames[i]) == 0) {
        mEntries[id].partOrder[i] = uint32_t(j);
        break;
      }
    }
  }
}

void PlayerSpool::ApplyPartOrder(CSuper* object, int32_t id) {
  ZV_ASSERT(object != nullptr, "No Skater");
  if (object == nullptr || !ValidId(id)) return;
  for (uint32_t r = 0; r < uint32_t(PLAYER_RENDER_IDS); ++r)
    Ob_SetRenderOrder(object, r, mEntries[id].partOrder[r] & 0xFF);
}

Sprite2* PlayerSpool::GetFace(int32_t id) { return ValidId(id) ? mEntries[id].face : nullptr; }

// Takes ownership of the buffer in every case: it replaces and frees the old one, or is itself
// freed when the id is invalid. Passing null just empties the slot.
void PlayerSpool::FreeSlot(int32_t id, uint8_t* buffer) {
  if (!ValidId(id)) {
    ZV_ASSERT(0, "Invalid skater num");
    Mem_Free(buffer);
    return;
  }
  Mem_Free(mEntries[id].buffer);
  mEntries[id].buffer = buffer;
}

// Counts buffers, not ready flags, so custom skaters and ids whose file failed don't use up the
// cache limit.
int32_t PlayerSpool::CountLoaded() {
  int32_t n = 0;
  for (const PlayerSpoolEntry& e : mEntries) n += e.buffer ? 1 : 0;
  return n;
}

int32_t PlayerSpool::IsBusy() { return (mPsxRequest != -1 || mPshRequest != -1 || mThirdRequest != -1) ? 1 : 0; }

// ---- SkaterScreenElement ----

namespace {

struct IconRow {
  const char* bitmap;
  int32_t x, y;
};
// Update picks these by index, so the order is fixed: 0 for a custom skater, 1 for a roster
// skater, 2 to 4 for styles 1, 0 and 2, and 5 and 6 for stances 0 and 1.
constexpr IconRow kIcons[7] = {{"q7icon1.bmp", -63, 14}, {"q7icon2.bmp", -60, 14}, {"q7icon3.bmp", -52, 79},
                               {"q7icon4.bmp", -53, 76}, {"q7icon7.bmp", -62, 76}, {"q7icon5.bmp", -52, 100},
                               {"q7icon6.bmp", -54, 100}};

// Multiplying before dividing keeps precision: at a screen width of 640, virtual 256 becomes 320.
// The unsigned result can't hold negatives, so Draw clamps first.
uint16_t ScaleX(int32_t x) { return uint16_t(x * ScreenWidth / kVirtualWidth); }
uint16_t ScaleY(int32_t y) { return uint16_t(y * ScreenHeight / kVirtualHeight); }

}  // namespace

SkaterScreenElement::SkaterScreenElement(int32_t freeMode, Font* font, int32_t x, int32_t y, int32_t startX,
                                         int32_t startY)
    : ScreenElementList(x, y, startX, startY) {
  ZV_ASSERT(font != nullptr, "No font");
  mFont = font;
  mFreeMode = freeMode ? 1 : 0;
  mSpool.SetOwner(this);
  const int32_t shiftX = mFreeMode ? 154 : 0, shiftY = mFreeMode ? 62 : 0;
  for (int32_t i = 0; i < 7; ++i) {
    mIcons[i] = new SpriteScreenElement(kIcons[i].bitmap, kIcons[i].x + shiftX, kIcons[i].y + shiftY, -1, -1, 0, 0);
    Add(mIcons[i]);
  }
  mLoading = new TextScreenElement(UiTextTable[UITEXT_LOADING], font, mFreeMode ? -15 : 36, 56, -1, -1);
  Add(mLoading);
  // This must come before LoadAnims, which hands the animation tables to the skaters built here.
  // mBuildPending holds the spooler back until UpdateSpool has seen the build buffers released.
  mCustomManager = new CustomSkaterManager();
  mCustomManager->BuildSkaters(0);
  mBuildPending = 1;
  mShownEntry = CurrentId();
  // The viewport: the whole screen until the first draw sets the preview
  // rectangle.
  mViewport = M3dViewport{uint16_t(ScreenWidth), uint16_t(ScreenHeight), 0, 0, 10, 30000,
                          uint16_t(mFreeMode ? 1706 : 873), 0, 0, 0};
  mCamera = M3dCamera{};
  for (int32_t k = 0; k < 3; ++k) mCamera.orientation[k][k] = 4096;
  mCamera.position[0] = 0;
  mCamera.position[1] = mFreeMode ? -74 : -64;
  mCamera.position[2] = mFreeMode ? -284 : -404;
  FE_SetupLight(&mLight);
  mAnimRegion = -1;
  if (mFreeMode) {
    mArrows[0] = new SpriteScreenElement("q7arrow1.bmp", -68, 40, -1, -1, 0, 0);
    mArrows[1] = new SpriteScreenElement("q7arrow2.bmp", 80, 40, -1, -1, 0, 0);
  } else {
    mArrows[0] = new SpriteScreenElement("q7arrow8.bmp", -68, 40, -1, -1, 0, 0);
    mArrows[1] = new SpriteScreenElement("q7arrow9.bmp", 150, 40, -1, -1, 0, 0);
  }
  Add(mArrows[0]);
  Add(mArrows[1]);
  if (Screens_FileExists("mem_card.psx")) {
    mMemCard = new M3dScreenElement("mem_card", &mCamera, &mViewport, &mLight, -80, 60, 0);
    Add(mMemCard);
  }
  if (!mFreeMode) {
    mFrame = new SpriteScreenElement("q7win1.bmp", 0, 0, -1, -1, 0, 0);
    Add(mFrame);
  }
  LoadAnims();
  // Refresh chooses among these by index: 0 when a roster skater has no face of its own, 1 for id
  // 0 in costume 2, and 2 for custom skaters.
  mFallbackFaces[0] = LoadFace("q7face14.bmp");
  mFallbackFaces[1] = LoadFace(AlternateFace);
  mFallbackFaces[2] = LoadFace("q7face0.bmp");
  mFace = nullptr;
}

SkaterScreenElement::~SkaterScreenElement() {
  delete mCustomManager;
  mCustomManager = nullptr;
  for (Sprite2*& f : mFallbackFaces) {
    delete f;
    f = nullptr;
  }
  // mFace is only borrowed, from the fallbacks or from the spooler, so it is cleared and never
  // deleted.
  mFace = nullptr;
  if (mDisplayRegion >= 0 && mDisplayRegion < MAXPSXS) {
    SpoolRegion& r = SpoolRegions[mDisplayRegion];
    // The tables lent by the animation region are not the display region's.
    r.animations = nullptr;
    r.hierarchy = nullptr;
    if (r.data) ClearRegion(mDisplayRegion, 1, 0);
    r.name[0] = 0;
  }
  Mem_Free(mPartListText);
  mPartListText = nullptr;
  delete mDisplay;
  mDisplay = nullptr;
  // The animation region goes last, since the display region and the custom skaters' regions were
  // lent its tables.
  if (mAnimRegion >= 0 && mAnimRegion < MAXPSXS) {
    ClearRegion(mAnimRegion, 1, 0);
    SpoolRegions[mAnimRegion].name[0] = 0;
  }
}

CustomSkater* SkaterScreenElement::BuiltCustom(int32_t id) const {
  if (!IsCustomId(id) || mCustomManager == nullptr) return nullptr;
  const int32_t c = SkaterManager_GetCustomIndex(id);
  return c >= 0 && c < NUM_CUSTOM_SKATERS ? mCustomManager->mSkaters[c] : nullptr;
}

int32_t SkaterScreenElement::IsCustom() const { return IsCustomId(CurrentId()) ? 1 : 0; }

// Sets up the display object, the region holding the shared animations and an empty display region
// for LoadModel to fill. Without the animation file the region stays -1 and no tables are lent.
void SkaterScreenElement::LoadAnims() {
  if (SkaterRoster[CurrentId()].mAvailable == 0) {
    ZV_ASSERT(0, "Why isn't this skater %d available?", CurrentId());
    TheSkaterManager.SetCurrentSkater(0);
  }
  mDisplay = new CSuper();
  mAnimRegion = Screens_FileExists("anims_fe.psx") ? Spool_LoadModelPSX(kAnimFile, 0) : -1;
  mAnimPartCount = 0;
  if (mAnimRegion >= 0)
    mPartListText = Spool_LoadPartList(kAnimFile, mAnimPartNames, nullptr, &mAnimPartCount, PLAYER_PART_NAMES);
  mDisplayRegion = Spool_AllocRegion();
  if (mDisplayRegion >= 0) {
    SpoolRegion& r = SpoolRegions[mDisplayRegion];
    // LoadModel carries this name across reloads, and the destructor blanks it when the region is
    // given up.
    std::snprintf(r.name, sizeof r.name, "%s", kDisplayRegionName);
    r.state = SPOOL_STATE_LOADING;
    if (mAnimRegion >= 0) {
      r.animations = SpoolRegions[mAnimRegion].animations;
      r.hierarchy = SpoolRegions[mAnimRegion].hierarchy;
    }
  }
  // The built custom skaters play the same animations.
  for (int32_t c = 0; mAnimRegion >= 0 && mCustomManager && c < NUM_CUSTOM_SKATERS; ++c) {
    CustomSkater* built = mCustomManager->mSkaters[c];
    SpoolRegion* r = built ? built->GetBuildRegionRecord() : nullptr;
    if (r == nullptr) continue;
    r->animations = SpoolRegions[mAnimRegion].animations;
    r->hierarchy = SpoolRegions[mAnimRegion].hierarchy;
  }
  mDisplay->mLightMatrix = &mLight;
  mDisplay->mPos = CVector{};
  mDisplay->mAngles.y = int16_t(SkaterRoster[0].mSelectTurn & 0xFFFF);
  mDisplay->mRegion = uint8_t(mDisplayRegion >= 0 ? mDisplayRegion : 255);
  mDisplay->mModelIndex = 0;
  mDisplay->SetAnimRate(0x14000);
  CycleAnim(mDisplay, 0, 1);
}

// Walks in one direction to the next entry that may be shown, wrapping between 0 and 20. Entry 17
// is passed over, so a step up from 16 tries 18. The load entry is offered only for game types
// other than 1, 2 and 3, and selects the skater of the current custom index if there is one.
void SkaterScreenElement::StepSkater(int32_t direction) {
  const int32_t d = direction < 0 ? -1 : 1;
  const bool twoPlayer = IsTwoPlayerType(ShellGameType);
  int32_t entry = mShownEntry;
  // At most one lap: with nothing to offer the shown entry stays.
  for (int32_t step = 0; step < PLAYER_PREVIEW_ENTRIES; ++step) {
    entry += d;
    if (entry > PLAYER_LOAD_ENTRY) entry = 0;
    if (entry < 0) entry = PLAYER_LOAD_ENTRY;
    if (entry == 17) continue;
    if (entry == PLAYER_LOAD_ENTRY) {
      if (!twoPlayer) continue;
    } else if (SkaterRoster[entry].mAvailable == 0) {
      continue;
    }
    mShownEntry = entry;
    if (entry == PLAYER_LOAD_ENTRY) {
      const int32_t custom = SkaterManager_FindCustomSkater(TheSkaterManager.GetCurrentCustomIndex());
      if (ValidId(custom)) TheSkaterManager.SetCurrentSkater(custom);
    } else {
      TheSkaterManager.SetCurrentSkater(entry);
    }
    return;
  }
}

// The mask keeps the angle within 0 to 4095 in both directions: 4090 plus 10 gives 4, and 5 minus
// 10 gives 4091.
void SkaterScreenElement::Rotate(int32_t delta) {
  if (mDisplay) mDisplay->mAngles.y = int16_t((mDisplay->mAngles.y + delta) & 0xFFF);
}

// Only the manager's costume changes here. PlayerSpool::Update notices that its entry differs and
// fetches the new model.
void SkaterScreenElement::NextCostume() {
  TheSkaterManager.SetCostume(FrontCurrentPlayer, TheSkaterManager.GetCurrentCostume() + 1, 1);
}

// Brings the display in line with the current skater. It has to run again after the spooler is
// reset, because mFace may point to a sprite that the reset deletes.
void SkaterScreenElement::Refresh() {
  const int32_t id = CurrentId();
  const bool custom = IsCustomId(id);
  const int32_t modelId = custom ? 0 : id;
  // Cleared first, so a model left in the region from the previous skater is not drawn while the
  // new one is still loading.
  mModelShown = 0;
  if (mSpool.IsLoaded(modelId) && mSpool.mEntries[modelId].buffer) {
    mSpool.LoadModel(mDisplayRegion, modelId);
    mModelShown = mDisplayRegion >= 0 && SpoolRegions[mDisplayRegion].modelTable != nullptr;
  }
  CustomSkater* built = custom ? BuiltCustom(id) : nullptr;
  if (!IsLoadEntry() && mDisplay) {
    // A custom skater wears the model its record built; a roster skater
    // takes its own part order (and none of a custom skater's body size).
    if (custom) {
      if (built) {
        Create_BuildSkater(built, mDisplay);
        mModelShown = mDisplay->mRegion < MAXPSXS && SpoolRegions[mDisplay->mRegion].modelTable != nullptr;
      } else {
        mModelShown = 0;
      }
    } else {
      // The region and model index are set again because a custom skater shown before may have
      // left the object on its own region.
      mDisplay->mRegion = uint8_t(mDisplayRegion >= 0 ? mDisplayRegion : 255);
      mDisplay->mModelIndex = 0;
      mDisplay->mItemFlags &= ~ITEM_SCALED;
      for (int16_t& c : mDisplay->mScale) c = 4096;
      mSpool.ApplyPartOrder(mDisplay, id);
    }
  }
  if (mDisplay) {
    mDisplay->mAngles.y = int16_t(SkaterRoster[id].mSelectTurn & 0xFFF);
    CycleAnim(mDisplay, SkaterRoster[id].mIdleVariant, 1);
  }
  // The player's deck on the board.
  if (!IsLoadEntry() && mModelShown && mDisplay) {
    uint32_t board = 0;
    // The board is found by part for a roster skater and by the stored checksum for a custom one,
    // where 0xFFFFFFFF counts as none.
    if (!custom) board = FE_GetPartModelIndex(id, mDisplay);
    else if (built && built->mBoardChecksum != 0xFFFFFFFFu) board = built->mBoardChecksum;
    ZV_ASSERT(board != 0, "No board on skater %d", id);
    FE_ReplaceTextureChecksum(board, id, FrontCurrentPlayer);
  }
  if (custom) mFace = mFallbackFaces[2];
  else if (id == 0 && TheSkaterManager.GetCurrentCostume() == 2) mFace = mFallbackFaces[1];
  else mFace = mSpool.GetFace(id) ? mSpool.GetFace(id) : mFallbackFaces[0];
}

// While the custom build is pending no roster file is requested; spooling begins on the call after
// the buffers are released.
void SkaterScreenElement::UpdateSpool() {
  if (mBuildPending) {
    if (Create_ReleaseBuildBuffers(4, mCustomManager ? mCustomManager->mSkaters : nullptr)) mBuildPending = 0;
    return;
  }
  mSpool.Update(CurrentId());
}

int32_t SkaterScreenElement::Update() {
  const int32_t id = CurrentId();
  const bool custom = IsCustomId(id);
  if (mArrows[0]) mArrows[0]->mHidden = 1;
  if (mArrows[1]) mArrows[1]->mHidden = 1;
  bool loading = false;
  // A custom skater waits for the build, a roster skater for its ready flag. Ready also covers a
  // failed read, so the loading text doesn't stay up forever.
  if (custom) loading = mBuildPending != 0;
  else loading = !mSpool.mEntries[id].ready && SkaterRoster[id].mAvailable != 0;
  mLoading->mHidden = loading ? 0 : 1;
  int32_t style = SkaterRoster[id].mStyle, stance = SkaterRoster[id].mStance;
  if (custom) {
    const int32_t c = SkaterManager_GetCustomIndex(id);
    if (c >= 0 && c < NUM_CUSTOM_SKATERS) {
      // Style and stance come from fixed byte positions in the career record, so a change to that
      // record's layout must be matched here.
      const auto* record = reinterpret_cast<const uint8_t*>(&Career.mCustom[c]);
      style = record[36];
      stance = record[37];
    }
  }
  for (SpriteScreenElement* icon : mIcons) icon->mHidden = 1;
  mIcons[custom ? 0 : 1]->mHidden = 0;
  if (style == 1) mIcons[2]->mHidden = 0;
  else if (style == 0) mIcons[3]->mHidden = 0;
  else if (style == 2) mIcons[4]->mHidden = 0;
  if (stance == 0) mIcons[5]->mHidden = 0;
  else if (stance == 1) mIcons[6]->mHidden = 0;
  if (IsLoadEntry()) {
    // The load entry overrides the choices above: a custom skater may be current underneath, but
    // neither its icons nor the loading text belong on this entry.
    for (SpriteScreenElement* icon : mIcons) icon->mHidden = 1;
    mLoading->mHidden = 1;
  }
  if (mMemCard) mMemCard->mHidden = IsLoadEntry() ? 0 : 1;
  if (mDisplay) {
    if (mDisplay->mRegion < MAXPSXS && SpoolRegions[mDisplay->mRegion].animations) Ob_StepAnim(mDisplay);
    if (custom || stance == 1) mDisplay->mFlags = uint16_t(mDisplay->mFlags & ~2u);
    else mDisplay->mFlags = uint16_t(mDisplay->mFlags | 2u);
  }
  return ScreenElementList::Update();
}

void SkaterScreenElement::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden || mDelay >= 1) return;
  int32_t left, top, right, bottom;
  if (mFreeMode) {
    left = 226;
    top = 5;
    right = 482;
    bottom = 215;
  } else {
    // The preview follows the frame as it moves. With the element and frame at 0 and no offsets,
    // the view spans 6 to 137 across and 15 to 127 down.
    const int32_t fx = mFrame ? mFrame->GetCurrentX() : 0, fy = mFrame ? mFrame->GetCurrentY() : 0;
    left = mCurrentX + xOffset + fx + 6;
    right = left + 131;
    top = mCurrentY + yOffset + fy + 15;
    bottom = top + 112;
  }
  // Clamping comes before scaling, since a negative edge would wrap to a huge unsigned value: -10
  // at width 640 scales to -12 and would be stored as 65524.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > kVirtualWidth) right = kVirtualWidth;
  if (bottom > kVirtualHeight) bottom = kVirtualHeight;
  mViewport.left = ScaleX(left);
  // A view pushed fully off the right edge would end up with right below left. It is stored with
  // zero width, and the test below skips the 3D drawing.
  mViewport.right = ScaleX(right > left ? right : left);
  mViewport.top = ScaleY(top);
  mViewport.bottom = ScaleY(bottom > top ? bottom : top);
  const bool custom = IsCustom() != 0;
  if (mModelShown && !(custom && mBuildPending) && mDisplay && pDoubleBuffer && pDoubleBuffer->orderingTable &&
      right > left && bottom > top) {
    M3d_BeginViewport(&mCamera, &mViewport, pDoubleBuffer->orderingTable);
    if (!IsLoadEntry()) {
      // The shade vector is global, so it is put back after the skater is drawn and other 3D
      // objects keep their own shading.
      const int16_t kept[3] = {M3dShadeVector[0], M3dShadeVector[1], M3dShadeVector[2]};
      M3dShadeVector[0] = -32;
      M3dShadeVector[1] = 32;
      M3dShadeVector[2] = 64;
      M3d_BuildObjectMatrix(mDisplay);
      M3d_RenderSuper(mDisplay);
      for (int32_t k = 0; k < 3; ++k) M3dShadeVector[k] = kept[k];
    }
    M3d_EndViewport();
  }
  if (!IsLoadEntry() && mFace) {
    mFace->Draw(mCurrentX + xOffset - 38 + (mFreeMode ? 132 : 0), mCurrentY + yOffset + 32 + (mFreeMode ? 62 : 0), 0);
  }
  // The full-screen draw area is set before the child elements when RenderMode is on and after
  // them when it is off.
  if (RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 1);
  ScreenElementList::Draw(xOffset, yOffset);
  if (!RenderMode) Image_SetDrawArea(0, 0, kVirtualWidth, kVirtualHeight, 1);
}
