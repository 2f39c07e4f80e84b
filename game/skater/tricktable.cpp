/*
 * Checks a trick table image, keeps it in the shared GTricks record and reads words, scripts and
 * tables out of it by offset. Physics_LoadGTricks passes the file block to GTricks_Adopt, which
 * runs GTricks_Check before it fills the record; until then the accessors answer null, 0 or -1.
 * The last part builds ExtraAnims: it resets the list, then walks the players' key tables and the
 * script of each entry for animation ids. The ids are copied, so the list stays usable after the
 * image is unloaded.
 */
#include "game/skater/tricktable.h"

#include <cstring>
#include <vector>

#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "game/skater/mech.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "game/skater/trickscript.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

GTricksImage GTricks{};

// Two lists share this array, each closed by 0xFFFF: 71 default ids at 0 to 70 with their end mark
// at 71, then the collected ids from 72 on. With 300 collected ids the last sits at 371 and its
// end mark at 372, the final element.
uint16_t ExtraAnims[DEFAULT_ANIM_COUNT + 1 + EXTRA_ANIM_MAX + 1] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  175, 14,  16,  17,  25,  26,
    27,  35,  36,  37,  38,  39,  40,  41,  42,  44,  46,  47,  49,  54,  55,  56,  57,  58,  65,
    66,  67,  68,  69,  70,  71,  72,  93,  94,  95,  99,  100, 101, 102, 103, 104, 128, 129, 132,
    133, 130, 131, 138, 137, 69,  145, 162, 163, 203, 204, 206, 207, 216, 0xFFFF, 0xFFFF};
int32_t ExtraAnimCount = 0;

namespace {

constexpr int32_t HEADER_BYTES = 2 * GTRICKS_SECTIONS;
constexpr int32_t MAX_ANIM_ID = 500;

// Reads a signed little-endian word with no bounds test, so callers check the range first. Bytes
// 0xFF 0xFF give -1, which Fits then refuses as an offset.
int32_t Word(const uint8_t* image, int32_t off) { return int16_t(image[off] | image[off + 1] << 8); }

// Walks of the load check; a position once found to lead to a good end is
// not walked again, so the check stays linear in the image.
class Checker {
 public:
  Checker(const uint8_t* image, int32_t size) : mImage(image), mSize(size), mGood(size_t(size), 0) {}

  const char* mFault = nullptr;

  // Subtracting len from the size, instead of adding it to off, keeps a large off from
  // overflowing.
  bool Fits(int32_t off, int32_t len) const { return off >= 0 && len >= 0 && off <= mSize - len; }

  // Walks straight on from off to the first TRICK_END. Jumps are not followed; their targets are
  // merely tested to lie inside the file. Since p grows with each command, a script that loops
  // through a jump cannot hang the walk.
  bool Script(int32_t off) {
    if (!Fits(off, 1)) return Fail("a script offset lies outside the file");
    std::vector<int32_t> walked;
    int32_t p = off;
    for (;;) {
      if (mGood[size_t(p)]) break;
      const uint8_t op = mImage[p];
      const int32_t len = TrickScript_CommandLength(mImage + p, mImage + mSize);
      if (len == 0) return Fail("a script runs past the end of the file");
      walked.push_back(p);
      if (op == TRICK_RANDOMGOTO) {
        // The count comes first and the targets follow: with n = 3 they are the words at p + 3, p
        // + 5 and p + 7.
        const int32_t n = Word(mImage, p + 1);
        for (int32_t k = 0; k < n; k++) {
          if (!Fits(Word(mImage, p + 3 + 2 * k), 1)) return Fail("a jump leaves the file");
        }
      } else {
        const int32_t at = TrickScript_OffsetOperand(op);
        if (at >= 0 && !Fits(Word(mImage, p + 1 + at), 1)) return Fail("a jump leaves the file");
      }
      if (op == TRICK_END) break;
      p += len;
      if (p >= mSize) return Fail("a script runs past the end of the file");
    }
    // Marking waits until the walk has reached a good end, so a failed walk leaves none of its
    // positions marked.
    for (int32_t w : walked) mGood[size_t(w)] = 1;
    return true;
  }

  // An entry is a button count n, n buttons, the script offset and one more word, n + 3 words in
  // all. For n = 2 the script offset is at off + 6 and the next entry at off + 10. A count of 0
  // ends the table.
  bool Table(int32_t off) {
    for (;;) {
      if (!Fits(off, 2)) return Fail("a key table runs past the end of the file");
      const int32_t n = Word(mImage, off);
      if (n == 0) return true;
      if (n < 1 || n > 4) return Fail("a key-table entry has not 1 to 4 buttons");
      if (!Fits(off, 2 * (n + 3))) return Fail("a key-table entry runs past the end of the file");
      if (!Script(Word(mImage, off + 2 + 2 * n))) return false;
      off += 2 * (n + 3);
    }
  }

 private:
  bool Fail(const char* what) {
    mFault = what;
    return false;
  }
  const uint8_t* mImage;
  int32_t mSize;
  std::vector<uint8_t> mGood;
};

// Section 2 runs up to the next section (or the end of the file).
int32_t BailCount(const uint8_t* image, int32_t size) {
  // Takes the nearest section start above this one, so sections may stand in any order in the
  // file. A start of 430 with the next section at 470 gives 20 entries.
  const int32_t start = Word(image, 2 * GTRICKS_BAILS);
  int32_t end = size;
  for (int32_t s = 0; s < GTRICKS_SECTIONS; s++) {
    const int32_t o = Word(image, 2 * s);
    if (o > start && o < end) end = o;
  }
  return (end - start) / 2;
}

}  // namespace

// Section bounds are tested before any content, because the later loops read the section tables
// through the unchecked Word. The first fault ends the remaining checks and is the one handed
// back; fault itself may be null.
bool GTricks_Check(const uint8_t* image, int32_t size, const char** fault) {
  const char* dummy = nullptr;
  if (fault == nullptr) fault = &dummy;
  *fault = nullptr;
  if (image == nullptr || size < HEADER_BYTES) {
    *fault = "the file is shorter than its header";
    return false;
  }
  Checker c(image, size);
  // Tables of fixed length must fit whole. The bail, all-tricks and alternate sections need just
  // their first word here, as the later walks test the rest.
  const int32_t least[GTRICKS_SECTIONS] = {2 * GTRICKS_ROSTER_TABLES, 2 * GTRICKS_GRIND_TRICKS, 2,
                                           2 * GTRICKS_TABLE_WORDS,   2 * GTRICKS_TABLE_WORDS, 2, 2};
  int32_t sec[GTRICKS_SECTIONS];
  for (int32_t s = 0; s < GTRICKS_SECTIONS; s++) {
    sec[s] = Word(image, 2 * s);
    if (!c.Fits(sec[s], least[s]) || sec[s] >= GTRICKS_MAX_IMAGE) {
      *fault = "a section lies outside the file";
      return false;
    }
  }
  bool ok = true;
  for (int32_t i = 0; ok && i < GTRICKS_ROSTER_TABLES; i++) ok = c.Table(Word(image, sec[0] + 2 * i));
  for (int32_t s : {GTRICKS_PLAYER1, GTRICKS_PLAYER2, GTRICKS_ALL, GTRICKS_ALTERNATE}) {
    if (ok) ok = c.Table(sec[s]);
  }
  for (int32_t i = 0; ok && i < GTRICKS_GRIND_TRICKS; i++) ok = c.Script(Word(image, sec[1] + 2 * i));
  const int32_t bails = BailCount(image, size);
  for (int32_t i = 0; ok && i < bails; i++) ok = c.Script(Word(image, sec[2] + 2 * i));
  *fault = c.mFault;
  return ok;
}

// Takes over the block in either case: a failed check frees it, so the caller must not touch it
// after false. Any earlier image must be unloaded first, since its pointer is overwritten.
bool GTricks_Adopt(uint8_t* block, int32_t size) {
  const char* fault = nullptr;
  if (!GTricks_Check(block, size, &fault)) {
    ZV_ASSERT(false, "Bad trick table (%s): no tricks", fault ? fault : "no data");
    Mem_Free(block);
    return false;
  }
  GTricks.mImage = block;
  GTricks.mSize = size;
  for (int32_t s = 0; s < GTRICKS_SECTIONS; s++) GTricks.mSections[s] = block + Word(block, 2 * s);
  GTricks.mBailCount = BailCount(block, size);
  return true;
}

// A 0 can mean that the table was loaded already or that loading failed; test GTricks.mImage to
// tell them apart. A caller that gets 1 has to unload.
int32_t Physics_LoadGTricks() {
  if (GTricks.mImage != nullptr) return 0;
  Debug_Printf("Loading GTricks\n");
  int32_t size = 0;
  uint8_t* block = static_cast<uint8_t*>(FileIO_OpenLoad("tricks.bin", 1, &size));
  if (block == nullptr) return 0;
  return GTricks_Adopt(block, size) ? 1 : 0;
}

void Physics_UnloadGTricks() {
  if (GTricks.mImage == nullptr) return;
  Debug_Printf("UnLoading GTricks\n");
  Mem_Free(GTricks.mImage);
  // Every section pointer goes with the image, not only the all-tricks one.
  GTricks = GTricksImage{};
}

const uint8_t* GTricks_At(int32_t off, int32_t len) {
  if (GTricks.mImage == nullptr || off < 0 || len < 0 || off > GTricks.mSize - len) return nullptr;
  return GTricks.mImage + off;
}

uint32_t GTricks_ScriptAddress(int32_t id) {
  const uint8_t* p = GTricks_At(id);
  return p ? GameMem_Offset(p) : 0;
}

// Inverse of GTricks_ScriptAddress: with the image at 0x1000, address 0x1040 gives id 64.
int32_t GTricks_ScriptId(uint32_t address) {
  if (GTricks.mImage == nullptr || address == 0) return -1;
  const uint32_t base = GameMem_Offset(GTricks.mImage);
  if (address < base || address - base >= uint32_t(GTricks.mSize)) return -1;
  return int32_t(address - base);
}

// The 0 returned outside the image equals the end mark of a key table, so a table walk stops
// there.
int16_t GTricks_Word(int32_t off) {
  const uint8_t* p = GTricks_At(off, 2);
  return p ? int16_t(p[0] | p[1] << 8) : 0;
}

int32_t GTricks_SectionOffset(int32_t section) {
  if (GTricks.mImage == nullptr || section < 0 || section >= GTRICKS_SECTIONS) return -1;
  return int32_t(GTricks.mSections[section] - GTricks.mImage);
}

int32_t GTricks_GrindScript(int32_t n) {
  if (n < 0 || n >= GTRICKS_GRIND_TRICKS) return -1;
  const int32_t s = GTricks_SectionOffset(GTRICKS_GRINDS);
  return s < 0 ? -1 : GTricks_Word(s + 2 * n);
}

// With 20 bail scripts, type 20 is reported and gets the script of type 0.
int32_t GTricks_BailScript(int32_t type) {
  const int32_t s = GTricks_SectionOffset(GTRICKS_BAILS);
  if (s < 0) return -1;
  const bool ok = type >= 0 && type < GTricks.mBailCount;
  ZV_ASSERT(ok, "Bail type %d has no script", int(type));
  return GTricks_Word(s + 2 * (ok ? type : 0));
}

int32_t GTricks_RosterTable(int32_t n) {
  const int32_t s = GTricks_SectionOffset(GTRICKS_KEYS);
  if (s < 0 || n < 0 || n >= GTRICKS_ROSTER_TABLES) return -1;
  return GTricks_Word(s + 2 * n);
}

// ---- extra anims ----

namespace {
// Finds the end mark of the defaults, which must stay in place because the collected list is
// located from it.
int32_t DefaultEnd() {
  int32_t i = 0;
  while (ExtraAnims[i] != 0xFFFF) i++;
  return i;
}
}  // namespace

// Putting the end mark in the first collected slot empties that list; older ids behind it are left
// but no longer reached.
void Physics_ResetExtraAnims() {
  const int32_t end = DefaultEnd();
  ExtraAnims[end + 1] = 0xFFFF;
  ExtraAnimCount = 0;
}

void Physics_AddExtraAnim(int32_t id) {
  const bool ok = id >= 0 && id <= MAX_ANIM_ID;
  ZV_ASSERT(ok, "Invalid anim (%d)", int(id));
  if (!ok) return;
  if (ExtraAnimCount >= EXTRA_ANIM_MAX) {
    ZV_ASSERT(false, "over 300 extra anims");
    return;
  }
  ExtraAnimCount++;
  ZV_ASSERT(ExtraAnimCount < EXTRA_ANIM_MAX, "over 300 extra anims");
  // The count has already grown, so the first id goes to 71 + 1 + 1 - 1 = 72. Duplicates are not
  // filtered and each takes a slot.
  const int32_t at = DefaultEnd() + 1 + ExtraAnimCount - 1;
  ExtraAnims[at] = uint16_t(id);
  ExtraAnims[at + 1] = 0xFFFF;
}

// Searches the defaults and the collected ids, stopping at the second end mark because what
// follows is stale. A bad id is reported but still searched for; 0xFFFF cannot match, as end marks
// are skipped before the comparison.
int32_t Physics_IsExtraAnim(int32_t id) {
  const bool ok = id >= 0 && id <= MAX_ANIM_ID;
  ZV_ASSERT(ok, "Invalid anim (%d)", int(id));
  int32_t ends = 0;
  for (const uint16_t a : ExtraAnims) {
    if (a == 0xFFFF) {
      if (++ends == 2) break;
      continue;
    }
    if (a == id) return 1;
  }
  return 0;
}

// Reads the commands in file order up to TRICK_END without following jumps, so both sides of a
// branch before it are covered. A length of 0 must end the loop, or p would stand still.
void Physics_CollectScriptAnims(const uint8_t* script) {
  if (GTricks.mImage == nullptr || script == nullptr) return;
  const uint8_t* end = GTricks.mImage + GTricks.mSize;
  const uint8_t* p = script;
  while (p >= GTricks.mImage && p < end && *p != TRICK_END) {
    const int32_t len = TrickScript_CommandLength(p, end);
    if (len == 0) break;
    if (*p == TRICK_ANIM) Physics_AddExtraAnim(int16_t(p[1] | p[2] << 8));
    p += len;
  }
}

void Physics_CollectTableAnims(const uint8_t* table) {
  if (GTricks.mImage == nullptr || table == nullptr) return;
  int32_t off = int32_t(table - GTricks.mImage);
  for (;;) {
    const uint8_t* e = GTricks_At(off, 2);
    if (e == nullptr) return;
    const int32_t n = GTricks_Word(off);
    if (n == 0) return;
    const bool ok = n >= 1 && n <= 4;
    ZV_ASSERT(ok, "Unlikely NumButtons (%d) in trick table\n", int(n));
    if (!ok || GTricks_At(off, 2 * (n + 3)) == nullptr) return;
    Physics_CollectScriptAnims(GTricks_At(GTricks_Word(off + 2 + 2 * n)));
    off += 2 * (n + 3);
  }
}

// The image has to stay loaded until both tables are walked, as the section pointers lead into it.
// It is unloaded here just when this call loaded it, leaving another owner's image alone.
void Physics_CollectSkaterAnims() {
  const int32_t loaded = Physics_LoadGTricks();
  const int32_t skater = Get_Selected_Skater(0);
  ZV_ASSERT(skater >= 0 && skater < GTRICKS_ROSTER_TABLES, "Get_Selected_Skater() (%d) is invalid", int(skater));
  Physics_ResetExtraAnims();
  TrickDB_Build();
  Physics_CollectTableAnims(GTricks.mSections[GTRICKS_PLAYER1]);
  if (PlayerCount == 2) Physics_CollectTableAnims(GTricks.mSections[GTRICKS_PLAYER2]);
  if (loaded == 1) Physics_UnloadGTricks();
}
