/*
 * Interprets object scripts, which are 16-bit words read in place from the trigger file, while the
 * program counter, labels, flags and variables live in the object. RunScript passes command words
 * to ExecuteCommand and set words to ExecuteSetCommand; both fetch operands through the bounded
 * reader, and ReadInline and ReadParam turn parameter words into values with EvalParam. A command
 * that returns 0 yields, and mScriptPC then marks where the next run resumes. CScriptOnlyBaddy
 * binds and starts its script in its constructor, runs it from AI, and is killed by AI once the
 * script has stopped.
 */
#include "game/world/baddy.h"

#include <algorithm>
#include <cstring>

#include "game/engine/anim.h"
#include "game/engine/flash.h"
#include "game/engine/mem.h"
#include "game/engine/sfx.h"
#include "game/engine/spool.h"
#include "game/engine/utils.h"
#include "game/skater/career.h"
#include "game/skater/goals.h"
#include "game/skater/mech.h"
#include "game/skater/panel.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "game/world/bit.h"
#include "game/world/camera.h"
#include "game/world/main.h"
#include "game/world/powerup.h"
#include "game/world/trig.h"
#include "pc/debug.h"

int32_t WaterHeight[2] = {WATER_NONE, WATER_NONE};
CVesk*& TriggeringSkater = TriggerSkater;

namespace {

// Builds the word from single bytes, low byte first, so neither the alignment of p nor the host's
// byte order matters.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Returns null outside the career levels, which also protects callers: they index the per-level
// arrays with LevelIndex only after a non-null result. Before the first player's skater exists,
// the skater selected for player 0 is used instead.
SkaterProgress* HeadProgress() {
  if (LevelIndex < 0 || LevelIndex >= CAREER_LEVELS) return nullptr;
  const CVesk* s = PlayerSkaters[0];
  return Career_GetSkaterProgress(s ? s->mSkaterIndex : Get_Selected_Skater(0));
}

}  // namespace

// An empty MechList gives null, so callers test the result before they use it.
CVesk* Baddy_HeadSkater() { return static_cast<CVesk*>(MechList); }

// A body without a predecessor that is not the list head belongs to no list, and then only its own
// links are cleared. That makes a second call harmless. BODY_SUSPENDED has to match the list the
// body is really in, because it alone selects which head pointer is corrected.
void Baddy_Unlink(CBody* body, CBody** list) {
  CBody** from = (body->mFlags & BODY_SUSPENDED) ? &SuspendedList : list;
  if (from && (body->mPrev != nullptr || *from == body)) {
    if (body->mNext) body->mNext->mPrev = body->mPrev;
    if (body->mPrev) body->mPrev->mNext = body->mNext;
    if (*from == body) *from = static_cast<CBody*>(body->mNext);
  }
  body->mNext = body->mPrev = nullptr;
}

// ---- CBaddy ----

CBaddy::CBaddy() {
  // 0xFFFF means that no node is attached; PulseNodeLinks tests for it and sends nothing.
  mNode = 0xFFFF;
  mCollisionRadius = 128;
  mWaitTimer = 0;
  mVoice = -1;
  mVoicePeriod = -1;
}

CBaddy::~CBaddy() {
  if (mVoice != -1) SFX_StopVoice(mVoice);
  mVoice = -1;
}

// Marks and hides the object but does not delete it, so a script can kill its own object through
// 0x4205 while RunScript is still working on it. The script is not stopped here: mScriptRunning
// stays as it was and the words after the kill still run. A repeated call returns 1 and changes
// nothing.
int32_t CBaddy::Kill() {
  if (Ob_IsKilled(this)) return 1;
  PulseNodeLinks();
  mFlags |= BODY_KILLED;
  Hide();
  return 0;
}

// Sends the pulse to the node's links once per object. The latch is set before sending, so a pulse
// that finds its way back to this object cannot start a second round.
void CBaddy::PulseNodeLinks() {
  if (mLinksPulsed || mNode == 0xFFFF) return;
  mLinksPulsed = 1;
  Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
}

// Sets the byte range that the reader accepts, cut to the file size. An unknown node or a missing
// trigger file gives an empty range, so the first read ends the script instead of touching memory.
// Neither mNode nor mScriptRunning is changed here.
void CBaddy::BindScript(uint16_t node, uint32_t pc) {
  mScriptBase = TrigFileData;
  if (TrigFileData != nullptr && node < NumNodes) {
    mScriptLo = Trig_NodeOffset(node);
    mScriptHi = Trig_NodeEnd(node);
    if (mScriptHi > TrigFileSize) mScriptHi = TrigFileSize;
  } else {
    mScriptLo = mScriptHi = 0;
  }
  mScriptPC = pc;
}

// The record is a position followed by six bytes of angles, with the script directly behind them,
// hence the result behind + 6. A result of 0 tells the caller that there is no script to start.
uint32_t CBaddy::ReadRecord(uint16_t node) {
  CVector pos{};
  const uint32_t behind = Trig_GetPosition(pos, node);
  mPos = pos;
  const uint8_t* a = behind ? Trig_Bytes(behind, 6) : nullptr;
  if (a == nullptr) {
    ZV_ASSERT(0, "Object node too short for its angles");
    return 0;
  }
  Ob_ReadAngles(this, a);
  return behind + 6;
}

// Clearing mScriptRunning silences further reports, and moving the counter to the end of the
// extent makes later word reads fail as well.
void CBaddy::OverRun() {
  if (mScriptRunning) ZV_ASSERT(0, "Script runs outside its node (node %d)", mNode);
  mScriptRunning = 0;
  mScriptPC = mScriptHi;
}

uint16_t CBaddy::PeekWord() {
  if (mScriptBase == nullptr || mScriptPC < mScriptLo || mScriptPC + 2 > mScriptHi) return BADDY_END;
  return Le16(mScriptBase + mScriptPC);
}

uint16_t CBaddy::NextWord() {
  if (mScriptBase == nullptr || mScriptPC < mScriptLo || mScriptPC + 2 > mScriptHi) {
    OverRun();
    return BADDY_END;
  }
  const uint16_t w = Le16(mScriptBase + mScriptPC);
  mScriptPC += 2;
  return w;
}

// Rounds the counter up to a multiple of 4 first: at offset 0x102 the value is taken from 0x104
// and the counter ends at 0x108. The test at < mScriptPC catches a counter so large that the
// rounding wraps round to 0.
uint32_t CBaddy::NextU32Aligned() {
  const uint32_t at = (mScriptPC + 3) & ~3u;
  if (mScriptBase == nullptr || at < mScriptLo || at + 4 > mScriptHi || at < mScriptPC) {
    OverRun();
    return 0;
  }
  const uint8_t* p = mScriptBase + at;
  mScriptPC = at + 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The result points into the script bytes themselves, so the caller must not free it. The counter
// goes past the NUL and up to an even offset: a 3-letter string at 100 has its NUL at 103 and
// continues at 104, a 4-letter one has it at 104 and continues at 106.
const char* CBaddy::NextString() {
  if (mScriptBase == nullptr || mScriptPC < mScriptLo || mScriptPC >= mScriptHi) {
    OverRun();
    return nullptr;
  }
  const uint8_t* s = mScriptBase + mScriptPC;
  const void* nul = std::memchr(s, 0, mScriptHi - mScriptPC);
  if (nul == nullptr) {
    OverRun();
    return nullptr;
  }
  const uint32_t len = uint32_t(static_cast<const uint8_t*>(nul) - s);
  mScriptPC = (mScriptPC + len + 2) & ~1u;
  return reinterpret_cast<const char*>(s);
}

// Unlike ReadInline, this cuts a parameter's value to a signed 16-bit number, while a literal
// comes back as 0 to 65535. mParamDepth bounds the recursion, since EvalParam may call back here
// for the operands of the parameter word.
int32_t CBaddy::ReadParam() {
  const uint16_t w = NextWord();
  if (w < 0x8000 && (w & 0x2000)) {
    if (mParamDepth >= BADDY_PARAM_DEPTH_LIMIT) {
      ZV_ASSERT(0, "Parameter words nested too deep");
      return 0;
    }
    mParamDepth++;
    const int32_t v = int16_t(EvalParam(w));
    mParamDepth--;
    return v;
  }
  return w;
}

int32_t CBaddy::ReadInline() {
  const uint16_t w = NextWord();
  // No parameter word lies at 0x8000 or above: such a word is a literal,
  // as for the parameter reader (0xFFFF compares as 65535).
  if (!(w & 0x2000) || w >= 0x8000) return w;
  if (mParamDepth >= BADDY_PARAM_DEPTH_LIMIT) {
    ZV_ASSERT(0, "Parameter words nested too deep");
    return 0;
  }
  mParamDepth++;
  const int32_t v = EvalParam(w);
  mParamDepth--;
  return v;
}

// Runs words until a command yields, the script stops or the limit is reached. After a yield
// mScriptRunning is still 1 and mScriptPC is the resume point; after an end it is 0. The limit
// counts executed command words, not their operands, and breaks a script that loops with goto and
// never yields, which would otherwise hang the frame.
void CBaddy::RunScript(uint32_t pc) {
  mScriptPC = pc;
  for (uint32_t words = 0;; words++) {
    if (words >= BADDY_RUN_WORD_LIMIT) {
      ZV_ASSERT(0, "Script runs without yielding (node %d); stopped", mNode);
      mScriptRunning = 0;
      return;
    }
    if (PeekWord() == BADDY_END) {
      // A program counter outside the extent reads as the end word too.
      if (mScriptPC < mScriptLo || mScriptPC + 2 > mScriptHi) OverRun();
      mScriptRunning = 0;
      return;
    }
    const uint16_t w = NextWord();
    if (w & 0x4000) {
      if (ExecuteCommand(w) == 0) return;
    } else if (w & 0x2000) {
      ExecuteSetCommand(w);
    }
    if (!mScriptRunning) return;
  }
}

// Called when a condition fails, with the counter behind the condition's operands; leaves it
// behind the matching 0x4120. Words 0x4112 to 0x4116 raise the depth and 0x4120 lowers it, so with
// one such block nested inside, the first 0x4120 closes the inner block and the second ends the
// skip.
void CBaddy::SkipBlock() {
  int32_t depth = 0;
  for (;;) {
    const uint16_t w = PeekWord();
    if (w == BADDY_END) return;  // the run loop stops on it
    mScriptPC += 2;
    if (w == 0x4120) {
      if (depth == 0) return;
      depth--;
    } else if (w >= 0x4112 && w <= 0x4116) {
      depth++;
    }
  }
}

// Reads the current value with EvalParam, then stores the result by building a tiny script in
// mScratch and running the matching set command on it. If variable 3 holds 10 and the script adds
// 5 to parameter 0x2120 with operand 3, the scratch words are 3 and 15, and
// ExecuteSetCommand(0x2120) reads them as index and value. Overridden set commands therefore work
// here without extra code.
void CBaddy::AddOrSubtract(bool add) {
  const uint16_t v = NextWord();
  const uint32_t operandsAt = mScriptPC;
  const int32_t current = EvalParam(v);
  const uint32_t operandsEnd = mScriptPC;
  const int32_t d = ReadInline();
  if (!mScriptRunning) return;
  const uint32_t operandWords = (operandsEnd - operandsAt) / 2;
  if (operandWords + 1 > BADDY_SCRATCH_WORDS) {
    ZV_ASSERT(0, "Too many operand words for AddTo");
    return;
  }
  for (uint32_t i = 0; i < operandWords; i++) mScratch[i] = Le16(mScriptBase + operandsAt + 2 * i);
  mScratch[operandWords] = uint16_t(add ? current + d : current - d);
  // The reader state is saved and swapped as a whole, because the set command reads through the
  // same bounded functions. Leaving out one of the four fields would resume the real script with a
  // wrong range or counter.
  const uint8_t* base = mScriptBase;
  const uint32_t lo = mScriptLo, hi = mScriptHi, pc = mScriptPC;
  mScriptBase = reinterpret_cast<const uint8_t*>(mScratch);
  mScriptLo = 0;
  mScriptHi = 2 * (operandWords + 1);
  mScriptPC = 0;
  // The scratch script's own end is no fault of the script.
  const uint8_t running = mScriptRunning;
  ExecuteSetCommand(v);
  mScriptRunning = running;
  mScriptBase = base;
  mScriptLo = lo;
  mScriptHi = hi;
  mScriptPC = pc;
}

// Each case has to consume exactly the operands its word carries, even when the command has no
// effect; otherwise RunScript would take the leftover operands for commands.
int32_t CBaddy::ExecuteCommand(uint16_t word) {
  switch (word) {
    case 0x4101:
    case 0x4102: {
      const uint16_t n = NextWord();
      if (n >= MAX_BADDY_LABELS || mLabels[n] == 0) {
        ZV_ASSERT(0, "Goto to label %d that was never set; script stopped", n);
        mScriptRunning = 0;
        return 0;
      }
      mScriptPC = mLabels[n];
      // Both words jump; 0x4101 goes on in the same run, while 0x4102 yields first, which lets a
      // script loop once per frame.
      return word == 0x4101 ? 1 : 0;
    }
    case 0x4104: {
      const uint16_t n = NextWord();
      if (n < MAX_BADDY_LABELS) mLabels[n] = mScriptPC;
      return 1;
    }
    case 0x4105: {
      // Scans ahead from here to the first end word and records the labels on the way, so that a
      // goto can jump forward to a label not yet executed. The counter is put back afterwards and
      // normal execution continues.
      const uint32_t saved = mScriptPC;
      for (;;) {
        const uint16_t w = PeekWord();
        if (w == BADDY_END) break;
        mScriptPC += 2;
        if (w != 0x4104) continue;
        if (PeekWord() == BADDY_END && mScriptPC + 2 > mScriptHi) break;
        const uint16_t n = Le16(mScriptBase + mScriptPC);
        mScriptPC += 2;
        if (n >= MAX_BADDY_LABELS) ZV_ASSERT(0, "Label exceeds MAX_BADDY_LABELS");
        else mLabels[n] = mScriptPC;
      }
      mScriptPC = saved;
      return 1;
    }
    case 0x4106: {
      const uint16_t node = uint16_t(ReadInline());
      CVector unused{};
      const int32_t type = Trig_NodeType(node);
      const uint32_t behind = (type == NODE_OBJECT || type == NODE_SEED) ? Trig_GetPosition(unused, node) : 0;
      if (behind == 0) {
        ZV_ASSERT(0, "GotoNodeScript to node %d, which has no script; script stopped", node);
        mScriptRunning = 0;
        return 0;
      }
      // Only the reader moves to the other node. mNode keeps the object's own number, so parameter
      // 0x212A and the pulse sent by Kill still refer to the original node.
      BindScript(node, behind + 6);
      return 1;
    }
    case 0x4107: return 0;
    case 0x4110: AddOrSubtract(true); return 1;
    case 0x4111: AddOrSubtract(false); return 1;
    case 0x4112:
    case 0x4113:
    case 0x4114: {
      const int32_t a = ReadInline();
      const int32_t b = ReadInline();
      const bool holds = word == 0x4112 ? a > b : word == 0x4113 ? a < b : a == b;
      if (!holds) SkipBlock();
      return 1;
    }
    case 0x4115:
    case 0x4116: {
      const uint32_t mask = NextWord();
      // 0x4115 needs all bits of the mask set and 0x4116 needs none of them. With flags 0x1 and
      // mask 0x3 both conditions fail, so the two are not opposites.
      const bool holds = word == 0x4115 ? (mScriptFlags & mask) == mask : (mScriptFlags & mask) == 0;
      if (!holds) SkipBlock();
      return 1;
    }
    case 0x4120: return 1;
    case 0x4121: {
      const uint16_t n = NextWord();
      // Nothing is stored during a replay, so playing one back leaves the career progress as it
      // was. The operand has been read before this test and the counter is right either way.
      if (GameMode != GAMEMODE_CAREER || Video_IsReplaying() || n > 7) return 1;
      if (SkaterProgress* p = HeadProgress()) p->mScriptFlags[LevelIndex] |= uint8_t(1u << n);
      return 1;
    }
    case 0x4122: {
      const uint16_t n = NextWord();
      uint32_t byte = 0;
      // A replay takes its flags from MoneyMask instead of the career, so the script branches on
      // the replay's own state.
      if (Video_IsReplaying()) byte = uint8_t(MoneyMask.mProgress);
      else if (const SkaterProgress* p = HeadProgress()) byte = p->mScriptFlags[LevelIndex];
      if (n > 7 || !(byte >> n & 1)) SkipBlock();
      return 1;
    }
    case 0x4123: {
      const uint16_t n = NextWord();
      const SkaterProgress* p = HeadProgress();
      if (n > 15 || p == nullptr || !(p->mGoals[LevelIndex] >> n & 1)) SkipBlock();
      return 1;
    }
    case 0x4200: {
      const char* name = NextString();
      if (name) Ob_SetModel(this, name);
      return 1;
    }
    case 0x4201: {
      const uint16_t anim = NextWord();
      const int8_t speed = int8_t(NextWord() & 0xFF);
      CycleAnim(this, anim, speed);
      return 1;
    }
    case 0x4202: RunAnim(this, NextWord(), 0, -1, -1); return 1;
    case 0x4203: Show(); return 1;
    case 0x4204: Hide(); return 1;
    case 0x4205: Kill(); return 1;
    case 0x4226: mVelocity = CVector{}; return 1;
    case 0x4227:
      if (NextWord() == 0) mScriptFlags &= ~0x2u;
      else mScriptFlags |= 0x2u;
      return 1;
    case 0x4240: mScriptRunning = 0; return 0;
    case 0x4280: {
      const uint32_t t = uint16_t(ReadInline());
      if (mItemFlags & 0x100) {
        mWaitTimer = t;
        OnPlatformWait();
      } else {
        // Ordinary objects count in ticks scaled by 4096, so a wait of 2 becomes 8192. The largest
        // operand, 65535, still fits in 32 bits after the scaling.
        mWaitTimer = t * 4096;
      }
      return 0;
    }
    case 0x4281:
      if (mFrameFlagsCopy & 1) return 1;
      // Steps back onto this same command word and yields, so the command is tested again on the
      // next run until a signal has arrived.
      mScriptPC -= 2;
      return 0;
    case 0x4290: SFX_Play(NextWord(), 8192, 0); return 1;
    case 0x4291: SFX_PlayAtPosition(NextWord(), mPos, 0); return 1;
    case 0x4292: {
      const uint16_t count = NextWord();
      if (LiveBitCount >= BIT_BURST_CEILING) return 1;
      // The CSpark constructor reads these globals, so they have to be set before the loop. Of
      // them, only SparkSemiTrans is put back afterwards; the others keep these values for whoever
      // makes sparks next.
      SparkDirection = mAngles;
      SparkSpread = CSVector{512, 4096, 0};
      SparkSize = 1;
      SparkColour[0] = SparkColour[1] = SparkColour[2] = 128;
      SparkFade[0] = SparkFade[1] = SparkFade[2] = 4;
      SparkSemiTrans = 0;
      // The ceiling is checked once per burst; a huge count is still cut
      // to one ceiling's worth, so it cannot fill the heap everything else
      // must get from.
      const uint32_t n = std::min<uint32_t>(count, uint32_t(BIT_BURST_CEILING));
      for (uint32_t i = 0; i < n; i++) {
        if (Mem_GetFreeBytes(1) <= 10000) break;
        // The pointer can be dropped because the spark links itself into PixelList, and that list
        // owns it from then on.
        new CSpark(mPos, 32, 8192, 32);
      }
      SparkSemiTrans = 1;
      return 1;
    }
    case 0x4293: Debug_Printf("ignoring script cmd: setting fmv checksum %x\n", NextU32Aligned()); return 1;
    case 0x4294: Debug_Printf("ignoring script cmd: starting fmv\n"); return 1;
    case 0x4298: {
      const uint16_t k = uint16_t(ReadInline());
      if (CameraList == nullptr) return 1;
      const int32_t type = k == 0 ? 2 : k == 1 ? 1 : 0;
      for (int32_t i = 0; i < 2; i++)
        if (PlayerSkaters[i] && PlayerSkaters[i]->mCamera) PlayerSkaters[i]->mCamera->Shake(&mPos, type);
      return 1;
    }
    case 0x4299: Debug_Printf("ignoring script cmd: setting fmv track %d\n", NextWord()); return 1;
    case 0x429A: {
      ReadInline();
      // The first word behind the inline argument decides the length: a 2 is followed by three
      // more operands, which have to be consumed too.
      if (NextWord() == 2) {
        ReadParam();
        NextWord();
        NextWord();
      }
      return 1;
    }
    case 0x429C: {
      // Separate declarators are evaluated from left to right, so the words arrive in script
      // order. Calls written directly as arguments of Flash_Start would have no fixed order.
      const uint16_t r = NextWord(), g = NextWord(), b = NextWord(), frames = NextWord(), mode = NextWord();
      Flash_Start(r & 255, g & 255, b & 255, frames, 0, mode);
      return 1;
    }
    case 0x429D: Debug_Printf("ignoring script cmd: starting framebuffer fmv\n"); return 1;
    case 0x429E:
      // An object without an owner sets the water for both players; otherwise only the owner's
      // side changes, and the head of MechList counts as the first player.
      if (mOwner == nullptr) WaterHeight[0] = WaterHeight[1] = mPos.y;
      else if (static_cast<CBody*>(mOwner) == MechList) WaterHeight[0] = mPos.y;
      else WaterHeight[1] = mPos.y;
      return 1;
    case 0x42A0: {
      const uint16_t type = uint16_t(ReadInline());
      // The operands are read before the heap test, so a refused power-up still leaves the counter
      // on the next command.
      const uint16_t flags = NextWord(), lifetime = NextWord(), gravity = NextWord();
      if (Mem_GetFreeBytes(1) < TRIG_OBJECT_HEAP_RESERVE) {
        ZV_ASSERT(0, "Too many objects: no power-up dropped");
        return 1;
      }
      if (CPowerUp* p = PowerUp_Create(type, mPos, flags, lifetime, -1)) p->SetParams(int32_t(gravity) * 4096, 5);
      return 1;
    }
    case 0x42A2: NextWord(); return 1;
    case 0x42A6:
      if (NextWord() == 2) {
        ReadParam();
        NextWord();
        NextWord();
      }
      return 1;
    case 0x42B0: NextString(); return 1;
    case 0x42B1: Trig_SendSignal(Trig_GetLinksPointer(uint16_t(ReadInline()))); return 1;
    case 0x42B2: Trig_SendPulseToLinks(Trig_GetLinksPointer(uint16_t(ReadInline()))); return 1;
    case 0x42B3: {
      const uint16_t node = uint16_t(ReadInline());
      Trig_SignalObjectsOfNode(BaddyList, node);
      Trig_SignalObjectsOfNode(EnvironmentalObjectList, node);
      return 1;
    }
    case 0x42B4: Trig_SendPulseToNode(uint16_t(ReadInline())); return 1;
    case 0x42C0: {
      const uint16_t n = NextWord();
      (void)n;
      if (GameMode == GAMEMODE_CAREER && !Career_HasGoalOfType(4) && !Video_IsReplaying())
        Panel_AdvanceCollectCounter();
      return 1;
    }
    default: return 1;
  }
}

void CBaddy::ExecuteSetCommand(uint16_t word) {
  switch (word) {
    // Plain value words; only 0x2120 and the positions go through the
    // parameter reader.
    case 0x2100: mHealth = int16_t(NextWord()); break;
    case 0x2101: mCollisionRadius = NextWord(); break;
    case 0x2114: mVars[6] = int16_t(NextWord()); break;
    case 0x2115: mVars[7] = int16_t(NextWord()); break;
    case 0x2120: {
      // The index is cut to 8 bits, and SetVar then ignores what is not 0 to 7, so a bad index
      // costs the write but not the reading position.
      const int32_t n = ReadParam() & 255;
      const int16_t v = int16_t(ReadParam());
      SetVar(n, v);
      break;
    }
    case 0x2121: SetAnimRate(int16_t(NextWord())); break;
    case 0x2122: mParams[6] = NextWord(); break;
    case 0x2125: {
      const uint16_t n = NextWord();
      const uint16_t v = NextWord();
      if (n < 8) mParams[n] = v;
      break;
    }
    case 0x212C: mSignalCount = uint8_t(NextWord()); break;
    case 0x212D: mScriptByte = uint8_t(NextWord()); break;
    case 0x212E: NextWord(); break;
    case 0x212F: {
      const uint32_t sum = NextU32Aligned();
      // A failed read returns 0 and stops the script; the test keeps that 0 from being looked up
      // as a model. A model that is not found leaves the old index in place.
      if (!mScriptRunning) break;
      const int32_t m = Spool_GetModel(sum, mRegion);
      if (m >= 0) mModelIndex = uint16_t(m);
      break;
    }
    case 0x2131:
      if (NextWord() != 0) mItemFlags |= 0x8;
      else mItemFlags &= uint16_t(~0x8u);
      break;
    case 0x2135: NextU32Aligned(); break;
    // Scripts hold whole units while positions carry 12 fraction bits. The word 0xFFFF becomes -1
    // and then -4096; EvalParam undoes the scaling with a shift by 12.
    case 0x2140: mPos.x = int32_t(int16_t(ReadParam())) * 4096; break;
    case 0x2141: mPos.y = int32_t(int16_t(ReadParam())) * 4096; break;
    case 0x2142: mPos.z = int32_t(int16_t(ReadParam())) * 4096; break;
    default: break;
  }
}

int32_t CBaddy::EvalParam(uint16_t word) {
  CVesk* head = Baddy_HeadSkater();
  switch (word) {
    case 0x2100: return mHealth;
    case 0x2120: return GetVar(ReadParam() & 255);
    case 0x2129: {
      const int32_t n = ReadParam();
      return n > 0 ? Utils_Rand(n > 32768 ? 32768 : n) : 0;
    }
    case 0x212A: return mNode;
    case 0x212B: {
      const uint32_t links = Trig_GetLinksPointer(uint16_t(ReadInline()));
      return Trig_LinkCount(links) ? Trig_Link(links, 0) : 0;
    }
    case 0x212C: return mSignalCount;
    case 0x212D: return mScriptByte;
    case 0x2132: {
      // Without a skater the distance reads as its own upper limit, so scripts that test for
      // closeness see the skater as far away.
      if (head == nullptr) return 8191;
      const int32_t d = Utils_DistanceXZ(mPos, head->mPos);
      return d > 8191 ? 8191 : d;
    }
    case 0x2133: {
      if (head == nullptr) return 0;
      CVector eye = mPos;
      // World y grows downwards, so subtracting mParams[7] lifts the eye above the object's
      // position.
      eye.y -= int32_t(mParams[7]) * 4096;
      return Utils_HasLineOfSight(eye, head->mPos) ? 1 : 0;
    }
    case 0x2140: return mPos.x >> 12;
    case 0x2141: return mPos.y >> 12;
    case 0x2142: return mPos.z >> 12;
    case 0x2150: return head ? head->mPos.x >> 12 : 0;
    case 0x2151: return head ? head->mPos.y >> 12 : 0;
    case 0x2152: return head ? head->mPos.z >> 12 : 0;
    default: return 0;
  }
}

// ---- Looping voices ----

void ScriptLoopVoice::Stop() {
  if (voice != -1) SFX_StopVoice(voice);
  voice = -1;
}

// The test period > 0 rules out the -1 of a voice that does not move and also guards the modulo
// against 0. With a period of 5, updates fall on frames 0, 5, 10 and so on.
bool ScriptLoopVoice::Due() const {
  return period > 0 && voice != -1 && GameFrameCount % uint32_t(period) == 0;
}

bool CBaddy::LoopVoiceCommand(uint16_t word, ScriptLoopVoice& loop) {
  switch (word) {
    case 0x4507:
      // The running voice is stopped before its number is overwritten; otherwise nothing could
      // stop it any more. The period of -1 keeps Due false, as this sound has no position.
      loop.Stop();
      loop.voice = SFX_Play(NextWord(), 8192, 0);
      loop.period = -1;
      return true;
    case 0x4508: {
      const uint16_t sound = NextWord();
      const uint16_t period = NextWord();
      loop.Stop();
      loop.period = period;
      loop.voice = SFX_PlayAtPosition(sound, mPos, 0);
      return true;
    }
    case 0x4509: loop.Stop(); return true;
    default: return false;
  }
}

// ---- CScriptOnlyBaddy ----

CScriptOnlyBaddy::CScriptOnlyBaddy(uint32_t record, uint16_t node) {
  (void)record;
  mOwner = TriggeringSkater;
  const uint32_t script = ReadRecord(node);
  BindScript(node, script);
  // Only marks the script as running; its first word is executed by the first AI call. If the
  // record has no script, the mark stays clear and that AI call kills the object.
  if (script) StartScript();
  mNode = node;
  Hide();
  mFlags &= uint16_t(~BODY_TARGET);
  Ob_LinkToList(this, &BaddyList);
  mCollisionRadius = 0;
  mObjectType = 203;
}

// Baddy_Unlink also handles an object that is suspended at this moment. mLoop is separate from
// mVoice, which the base destructor stops, so it has to be stopped here.
CScriptOnlyBaddy::~CScriptOnlyBaddy() {
  Baddy_Unlink(this, &BaddyList);
  mLoop.Stop();
}

int32_t CScriptOnlyBaddy::ExecuteCommand(uint16_t word) {
  switch (word) {
    case 0x4506:
      if (CVesk* head = Baddy_HeadSkater()) mPos = head->mPos;
      return 1;
    case 0x4507:
    case 0x4508:
      LoopVoiceCommand(word, mLoop);
      // The sound layer's own percentage is always 0 and would silence the
      // voice at its first update: the voice keeps its full volume.
      mLoopVolume = 100;
      return 1;
    case 0x4509: return LoopVoiceCommand(word, mLoop) ? 1 : 0;
    case 0x4700:
      if (NextWord() != 0) mScriptFlags |= 0x100u;
      else mScriptFlags &= ~0x100u;
      return 1;
    case 0x4504:
      // The command does nothing here, but its ten operand words must be skipped to reach the next
      // command.
      for (int i = 0; i < 10; i++) NextWord();
      return 1;
    case 0x429B:
    case 0x42A1:
      for (int i = 0; i < 6; i++) NextWord();
      return 1;
    case 0x429F:
    case 0x4503: return 1;
    default: return CBaddy::ExecuteCommand(word);
  }
}

void CScriptOnlyBaddy::AI() {
  // Repeated on each call because the script itself can make the object visible with 0x4203.
  Hide();
  // The signal bit is copied and then cleared before the script runs. Command 0x4281 tests the
  // copy, so one signal is visible for exactly one AI call.
  mFrameFlagsCopy = mFrameFlags;
  if (mFrameFlags & 1) {
    mSignalCount = uint8_t(mSignalCount + 1);
    mFrameFlags &= uint16_t(~1u);
  }
  if (mScriptRunning) {
    if (mWaitTimer != 0) {
      const uint32_t step = uint32_t(ElapsedTicksScaled);
      // Stops at 0 instead of wrapping round. The call that brings the timer to 0 does not run the
      // script; the following one does.
      mWaitTimer = mWaitTimer > step ? mWaitTimer - step : 0;
    } else {
      RunScript(mScriptPC);
    }
  }
  if (!mScriptRunning) Kill();
  if (mLoop.Due()) {
    const int32_t master = SfxVolume;
    // The global volume is scaled just for this one voice update and put back right after it, so
    // other sounds keep theirs. With mLoopVolume at 100 the value does not change.
    SfxVolume = master * mLoopVolume / 100;
    SFX_SetVoicePosition(mLoop.voice, mPos);
    SfxVolume = master;
  }
}
