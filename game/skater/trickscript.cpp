// The trick-script interpreter and the command skipper. Scripts live in the
// loaded trick table; every command is checked to lie inside it before it is
// read, and every jump to land inside it.
#include "game/skater/trickscript.h"

#include "game/engine/m3dutils.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/engine/vector.h"
#include "game/skater/mech.h"
#include "game/skater/physics.h"
#include "game/skater/physmath.h"
#include "game/skater/trickdb.h"
#include "game/skater/tricktable.h"
#include "game/world/main.h"
#include "pc/debug.h"
#include "pc/fixmath.h"
#include "pc/matrix.h"
#include "pc/platform/gamemem.h"

namespace {

// Fixed lengths by opcode; 0 for undefined codes and the variable ones.
constexpr uint8_t kLength[90] = {
    //   0  1  2  3  4  5  6  7  8  9
    0, 3, 1, 1, 0, 0, 0, 1, 0, 3,  // 0
    3, 0, 1, 3, 3, 7, 3, 3, 3, 1,  // 10
    1, 3, 1, 5, 3, 3, 1, 3, 1, 3,  // 20
    1, 3, 1, 3, 1, 3, 3, 3, 3, 3,  // 30
    3, 3, 3, 7, 1, 3, 3, 3, 1, 1,  // 40
    1, 1, 3, 1, 3, 5, 7, 0, 3, 1,  // 50
    1, 3, 1, 3, 3, 3, 3, 3, 3, 7,  // 60
    1, 5, 5, 3, 1, 3, 4, 1, 3, 9,  // 70
    0, 3, 2, 3, 3, 2, 1, 1, 3, 2,  // 80
};

// Reads the low byte first and sign-extends: bytes 34 12 give 0x1234, ff ff give -1. Reading
// single bytes avoids any need for alignment.
int16_t Word(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// Long balance times would overflow the 32-bit products.
int32_t Cut32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v)); }

}  // namespace

// A length of 0 in kLength marks both undefined codes and commands of variable length, so the
// three variable ones are named here. The range test comes first and keeps the index inside the
// table.
bool TrickScript_IsDefined(uint8_t op) {
  return op >= 1 && op <= 89 && (kLength[op] != 0 || op == TRICK_NAME || op == TRICK_DBNAME || op == TRICK_RANDOMGOTO);
}

// Gives the position of the 16-bit jump target in bytes after the opcode, or -1. A state byte
// precedes it in TRICK_IFSTATE, a 16-bit operand in TRICK_IFFAST and TRICK_IFFRAME.
// TRICK_RANDOMGOTO also gives -1, as it holds a list of targets.
int32_t TrickScript_OffsetOperand(uint8_t op) {
  switch (op) {
    case TRICK_IFHELD: case TRICK_GOTO: case TRICK_DROPSCRIPT: case TRICK_IFGRIND0: case TRICK_IFGRIND1:
    case TRICK_IFGRIND2: case TRICK_IFGRIND3: case TRICK_IFGRIND4: case TRICK_TAKEOFFSCRIPT: case TRICK_IFAIR:
    case TRICK_IFGRIND7: case TRICK_IFSWITCH: case TRICK_GOSUB: case TRICK_IFGRIND5: case TRICK_IFMIRRORED:
    case TRICK_IFBACKWARDS: case TRICK_IFNOLLIE: case TRICK_IFGROUNDARG:
      return 0;
    case TRICK_IFSTATE:
      return 1;
    case TRICK_IFFAST: case TRICK_IFFRAME:
      return 2;
    default:
      return -1;
  }
}

// Returns 0 when the command does not fit before end. Lengths include the opcode: the name "Ollie"
// takes 1 + 5 + 1 = 7 bytes, a TRICK_RANDOMGOTO with three targets 3 + 2 * 3 = 9. An undefined
// code counts as 1 byte, so callers must check TrickScript_IsDefined themselves.
int32_t TrickScript_CommandLength(const uint8_t* p, const uint8_t* end) {
  if (p == nullptr || p >= end) return 0;
  const uint8_t op = *p;
  const int32_t room = int32_t(end - p);
  int32_t len = 1;
  if (op == TRICK_NAME || op == TRICK_DBNAME) {
    int32_t i = 1;
    while (i < room && p[i] != 0) i++;
    if (i >= room) return 0;
    len = i + 1;
  } else if (op == TRICK_RANDOMGOTO) {
    if (room < 3) return 0;
    // A count of 0 or below has no offsets: the command is its 3 bytes.
    const int32_t n = Word(p + 1);
    len = 3 + 2 * (n > 0 ? n : 0);
  } else if (op <= 89 && kLength[op] != 0) {
    len = kLength[op];
  }
  return len <= room ? len : 0;
}

// Takes no end pointer: p must be at a command that lies wholly inside the table. An undefined
// code is reported and skipped as one byte.
const uint8_t* TrickScript_SkipCommand(const uint8_t* p) {
  const uint8_t op = *p;
  if (!TrickScript_IsDefined(op)) {
    Debug_Printf("Script Error %d\n", int(op));
    const int8_t* s = reinterpret_cast<const int8_t*>(p);
    const bool in = GTricks.mImage != nullptr && p - GTricks.mImage >= 4 && GTricks.mImage + GTricks.mSize - p > 3;
    if (in) {
      ZV_ASSERT(false, "Undefined Script command or script parse error\n%d %d %d %d >%d< %d %d %d\n", s[-4], s[-3],
                s[-2], s[-1], s[0], s[1], s[2], s[3]);
    } else {
      ZV_ASSERT(false, "Undefined Script command or script parse error\n%d %d %d %d >%d< %d %d %d\n", 0, 0, 0, 0,
                s[0], 0, 0, 0);
    }
    return p + 1;
  }
  if (op == TRICK_NAME || op == TRICK_DBNAME) {
    const uint8_t* q = p + 1;
    while (*q != 0) q++;
    return q + 1;
  }
  if (op == TRICK_RANDOMGOTO) {
    const int32_t n = Word(p + 1);
    return p + 3 + 2 * (n > 0 ? n : 0);
  }
  return p + kLength[op];
}

// Moves the caller's pointer past the value, so operands must be read in the order they are
// stored.
int16_t Script_ReadShort(const uint8_t** p) {
  const int16_t v = Word(*p);
  *p += 2;
  return v;
}

int32_t Script_ReadLong(const uint8_t** p) {
  const uint8_t* b = *p;
  const int32_t v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  *p += 4;
  return v;
}

uint8_t Script_ReadByte(const uint8_t** p) { return *(*p)++; }

// 10001 means mAnimEnd. Negative values count back from the end against the direction of play:
// with an end of 20, -5 gives 15; played backwards to an end of 0, it gives 5.
int16_t TrickScript_ClampFrame(CVesk* s, int32_t v) {
  const int32_t end = s->mAnimEnd;
  const int32_t count = s->mFrameCount;
  int32_t r;
  if (v == 10001) {
    r = end;
  } else if (v >= 0) {
    r = v < count - 1 ? v : count - 1;
  } else if (s->mAnimDir > 0) {
    r = end + v > 0 ? end + v : 0;
  } else {
    r = end - v < count - 1 ? end - v : count - 1;
  }
  return int16_t(r);
}

void TrickScript_LoadTable() {
  // The key tables are built inside the loaded image, so loading must come first.
  Physics_LoadGTricks();
  TrickDB_Build();
}

// Replaces whatever script was running; the commands themselves run at the next TrickScript_Run.
// Clearing mGosubReturn keeps the new script from returning into the old one. A script that sets
// no name or points scores as "Trick" with 123.
void CVesk::StartTrickScript(uint32_t script) {
  mTrickName = "Trick";
  mScriptPtr = script;
  mScriptEnded = 0;
  mDropScript = mTakeOffScript = mGosubReturn = 0;
  mGrindBailType = mLandBailType = 0;
  mGroundTrickScript = 0;
  mScriptByte = 0;
  mBalanceLimit = mBalanceTime = 0;
  mGrindGraceFrames = 0;
  mTrickInProgress = 1;
  mScriptRunning = 1;
  mAnimRate = ANIM_RATE_NORMAL;
  mTrickPoints = 123;
}

namespace {

void EndScript(CVesk* s) {
  s->mScriptEnded = 1;
  s->mTrickInProgress = 0;
  s->mScriptRunning = 0;
}

// Multiplying by the direction lets one comparison serve both: played backwards, frame 5 has
// passed 8 because -5 >= -8. A finished animation counts as reached, so a script does not wait for
// a frame that will not come.
bool Reached(CVesk* s, int32_t f) { return s->mFrame * s->mAnimDir >= f * s->mAnimDir || s->mAnimDone; }

}  // namespace

namespace {
// A bail runs its script at once, so a bail script that bails again would
// nest without end: past this depth the script ends.
constexpr int32_t RUN_DEPTH = 4;
int32_t RunDepth = 0;
void RunScript(CVesk* s);
}  // namespace

void TrickScript_Run(CVesk* s) {
  if (s == nullptr || !s->mScriptRunning) return;
  if (RunDepth >= RUN_DEPTH) {
    ZV_ASSERT(false, "Trick scripts nest %d deep", int(RunDepth));
    EndScript(s);
    return;
  }
  // RunScript has many exits, so the depth is counted around the call.
  RunDepth++;
  RunScript(s);
  RunDepth--;
}

namespace {

// Runs commands until one waits, ends the script or has it replaced. mScriptPtr carries the place
// from one call to the next, so a wait is simply a return.
void RunScript(CVesk* s) {
  const uint8_t* image = GTricks.mImage;
  if (image == nullptr) {
    EndScript(s);
    return;
  }
  const uint8_t* imageEnd = image + GTricks.mSize;
  // mScriptPtr holds a game memory address, while jump operands are offsets into the table; base
  // converts between them.
  const uint32_t base = GameMem_Offset(image);
  for (int32_t steps = 0;; steps++) {
    if (steps == TRICKSCRIPT_RUN_LIMIT) {
      ZV_ASSERT(false, "Trick script ran %d commands without a wait", int(TRICKSCRIPT_RUN_LIMIT));
      EndScript(s);
      return;
    }
    // Checked on each step, because code outside this loop sets mScriptPtr too, such as
    // StartTrickScript.
    const int32_t at = int32_t(s->mScriptPtr - base);
    if (s->mScriptPtr < base || at >= GTricks.mSize) {
      ZV_ASSERT(false, "Trick script outside the trick table");
      EndScript(s);
      return;
    }
    const uint8_t* cmd = image + at;
    const int32_t len = TrickScript_CommandLength(cmd, imageEnd);
    if (len == 0) {
      ZV_ASSERT(false, "Trick script runs past the end of the trick table");
      EndScript(s);
      return;
    }
    const uint8_t* p = cmd + 1;
    const int8_t op = int8_t(*cmd);
    s->mScriptPtr += uint32_t(len);  // the next command, unless the command moves it
    // Jumps and script addresses must land inside the table.
    auto target = [&](int32_t off, uint32_t* out) {
      if (off < 0 || off >= GTricks.mSize) {
        ZV_ASSERT(false, "Trick script offset %d outside the trick table", int(off));
        return false;
      }
      *out = base + uint32_t(off);
      return true;
    };
    // On a bad target the script is already ended when this returns false, so callers just return.
    // Commands that only store an address use target directly and keep their old address instead.
    auto jump = [&](int32_t off) {
      uint32_t to = 0;
      if (!target(off, &to)) {
        EndScript(s);
        return false;
      }
      s->mScriptPtr = to;
      return true;
    };
    // Puts the pointer back on the current command, so a wait tests its condition again on the
    // next run.
    auto retry = [&] { s->mScriptPtr = base + uint32_t(at); };

    // An undefined byte does not end the script: reading resumes one byte further on, and the step
    // limit still bounds the loop.
    if (!TrickScript_IsDefined(uint8_t(op))) {
      auto byte = [&](int32_t k) { return at + k >= 0 && at + k < GTricks.mSize ? int(int8_t(image[at + k])) : 0; };
      Debug_Printf("%d %d %d %d (%d) %d %d %d\n", byte(-4), byte(-3), byte(-2), byte(-1), byte(0), byte(1), byte(2),
                   byte(3));
      ZV_ASSERT(false, "Undefined Scrip command or script parse error");
      s->mTrickInProgress = 0;
      s->mScriptPtr = base + uint32_t(at) + 1;
      continue;
    }

    switch (uint8_t(op)) {
      case TRICK_ANIM:
        s->mAnim = uint16_t(Script_ReadShort(&p));
        s->mFrame = 0;
        break;
      case TRICK_PLAYANIM:
        s->PlayAnim(s->mAnim);
        break;
      // Swaps both ends along with the direction: 0 to 20 becomes 20 to 0. mAnimDone is cleared,
      // as the old end is now the start.
      case TRICK_REVERSEANIM: {
        s->mAnimDir = int8_t(-s->mAnimDir);
        const int16_t start = s->mBounceFrame;
        s->mBounceFrame = s->mAnimEnd;
        s->mAnimEnd = int8_t(start);
        s->mAnimDone = 0;
        break;
      }
      case TRICK_END:
        EndScript(s);
        return;
      // n counts in the direction of play. Played backwards from 20 to 0, frame 3 with n = 5 gives
      // -2, which is held at 0.
      case TRICK_STEPFRAME: {
        const int16_t n = Script_ReadShort(&p);
        int32_t f = int16_t(s->mFrame + n * s->mAnimDir);
        const int32_t start = s->mBounceFrame, end = s->mAnimEnd;
        if (s->mAnimDir > 0) {
          if (f < start) f = start;
          if (f > end) f = end;
        } else {
          if (f > start) f = start;
          if (f < end) f = end;
        }
        s->mFrame = int16_t(f);
        break;
      }
      case TRICK_POINTS:
        s->mTrickPoints = Script_ReadShort(&p);
        break;
      // The name is not copied here: it points into the loaded table, which must stay in place as
      // long as the name is used.
      case TRICK_NAME:
        s->mTrickName = reinterpret_cast<const char*>(p);
        break;
      // Off the rail a combo is opened when none is open; on the rail AddTrick ignores the trick
      // unless one is open already. Rail and manual tricks pass type 1, the rest 0.
      case TRICK_ADDTRICK:
        if (s->mPhysicsState == PHYS_RAIL) {
          s->AddTrick(s->mTrickName, s->mTrickPoints, 1, -1);
        } else {
          if (!s->mTricksAllowed) s->ResetTrickState();
          s->AddTrick(s->mTrickName, s->mTrickPoints, s->mInManual ? 1 : 0, -1);
        }
        s->mTrickAdded = 1;
        break;
      case TRICK_WAITFRAME:
        if (!Reached(s, TrickScript_ClampFrame(s, Script_ReadShort(&p)))) {
          retry();
          return;
        }
        break;
      case TRICK_FREEZE:
        s->mScriptHold = Script_ReadShort(&p);
        break;
      case TRICK_SETVEL: {
        const int32_t x = Script_ReadShort(&p), y = Script_ReadShort(&p), z = Script_ReadShort(&p);
        s->mVel = {x * 4096, y * 4096, z * 4096};
        break;
      }
      // Goes on when the frame is reached or the trick button is released, whichever comes first.
      case TRICK_HOLDFRAME:
        if (!Reached(s, TrickScript_ClampFrame(s, Script_ReadShort(&p))) && s->ButtonPressedSince()) {
          retry();
          return;
        }
        break;
      // Stays on this command and adds tweak points on each run while the button is held.
      case TRICK_HOLDTWEAK: {
        const int16_t v = Script_ReadShort(&p);
        if (s->ButtonPressedSince()) {
          const uint32_t next = s->mScriptPtr;
          s->TweakTrick(v);
          // A fall off the lip has started the bail script in this one's place.
          if (s->mScriptPtr == next) retry();
          return;
        }
        break;
      }
      case TRICK_IFHELD: {
        const int16_t off = Script_ReadShort(&p);
        if (s->ButtonPressedSince() && !jump(off)) return;
        break;
      }
      case TRICK_ANIMHOLD:
        s->mAnimMode = ANIM_HELD;
        break;
      case TRICK_ANIMONCE:
        s->mAnimMode = ANIM_PLAY;
        break;
      case TRICK_GOTO:
        if (!jump(Script_ReadShort(&p))) return;
        break;
      case TRICK_WAIT:
        return;
      // The rate grows with the square of the balance time: a = 50, b = 2, t = 100 and a FrameStep
      // of 256 give 20 + 50 = 70. Unlike TRICK_HOLDTWEAK it does not wait, so a script loop around
      // it needs a wait of its own.
      case TRICK_BALANCETWEAK: {
        const int64_t a = Script_ReadShort(&p), b = Script_ReadShort(&p);
        const int64_t t = s->mBalanceTime >> 12;
        const uint32_t next = s->mScriptPtr;
        s->TweakTrick(Cut32((b * t * t) / 1000 + ((a * FrameStep) >> 8)));
        // The bail script replaced this one: it runs from the next frame.
        if (s->mScriptPtr != next) return;
        break;
      }
      case TRICK_PINGPONG:
        s->mPingPongFrom = s->mFrame;
        s->mPingPongTo = TrickScript_ClampFrame(s, Script_ReadShort(&p));
        s->mPingPongStart = int16_t(FrameStepWhole);
        s->mAnimMode = ANIM_PINGPONG;
        break;
      case TRICK_DROPSCRIPT: {
        uint32_t to = 0;
        if (target(Script_ReadShort(&p), &to)) s->mDropScript = to;
        break;
      }
      case TRICK_WAITRAIL:
        if (s->mOnRail) {
          retry();
          return;
        }
        break;
      case TRICK_RAILFLIP: {
        const int16_t v = Script_ReadShort(&p);
        ZV_ASSERT(v == 1 || v == -1, "RailFlip must be 1 or -1");
        s->mRailFlip = v;
        break;
      }
      case TRICK_ANIMBOUNCE:
        s->mAnimMode = ANIM_BOUNCE;
        break;
      case TRICK_ANIMRATE:
        // 60 gives 131072 and 30 gives 65536. The product is taken in 64 bits, because 32767 *
        // 131072 does not fit a signed 32-bit value.
        s->mAnimRate = int32_t(int64_t(Script_ReadShort(&p)) * 131072 / 60);
        break;
      case TRICK_BAIL:
        // The bail starts its own script in place of this one.
        s->Bail(0, 0);
        return;
      case TRICK_LIPTRACE:
        s->mLipSoundTrace = Script_ReadShort(&p);
        break;
      // Lets RunQueuedTrick start the next trick while this script is still running; CancelCombo
      // then no longer bails the combo on its account.
      case TRICK_RELEASE:
        s->mTrickInProgress = 0;
        break;
      // The mask wraps the angle into 0 to 4095, so -1024 turns by 3072. The product goes to a
      // separate record because the skater's matrix is one of its inputs, and only the 3 by 3 part
      // is copied back.
      case TRICK_TURN: {
        const int16_t angles[3] = {0, int16_t(Script_ReadShort(&p) & 0xfff), 0};
        MatrixRecord r{};
        Matrix_FromAngles(angles, r.m);
        MatrixRecord out = s->mMatrix;
        Matrix_Multiply(out.m, s->mMatrix.m, r.m);
        for (int32_t i = 0; i < 3; i++)
          for (int32_t j = 0; j < 3; j++) s->mMatrix.m[i][j] = out.m[i][j];
        s->SaveMatrix();
        break;
      }
      case TRICK_MIRROR:
        s->mMirrorFlags ^= VESK_MIRRORED;
        break;
      case TRICK_MANUALTRICK:
        s->mHeldTrick = Script_ReadShort(&p);
        break;
      // The five opcodes must stay consecutive, as their distance from TRICK_IFGRIND0 is the
      // index. The entry is only tested, whereas TRICK_IFGRIND7 also clears its own.
      case TRICK_IFGRIND0: case TRICK_IFGRIND1: case TRICK_IFGRIND2: case TRICK_IFGRIND3: case TRICK_IFGRIND4: {
        const int16_t off = Script_ReadShort(&p);
        if (s->mGrindEntry[op - TRICK_IFGRIND0] != 0 && !jump(off)) return;
        break;
      }
      case TRICK_GRINDSOUNDALT:
        s->mGrindSoundAlt = Script_ReadShort(&p);
        break;
      case TRICK_TAKEOFFSCRIPT: {
        uint32_t to = 0;
        if (target(Script_ReadShort(&p), &to)) s->mTakeOffScript = to;
        break;
      }
      case TRICK_ROTATE: {
        const int32_t axis = Script_ReadShort(&p), amount = Script_ReadShort(&p), rate = Script_ReadShort(&p);
        const bool ok = axis >= 0 && axis <= 2;
        ZV_ASSERT(ok, "TRICK_ROTATE axis (%d) not 0 to 2", int(axis));
        if (!ok) break;
        s->mAxisLeft[axis] = amount;
        s->mAxisRate[axis] = rate;
        // A rate of 0 cancels the rotation, so that TRICK_WAITROTATE does not wait on this axis.
        if (rate == 0) s->mAxisLeft[axis] = s->mAxisDone[axis] = 0;
        break;
      }
      case TRICK_WAITROTATE:
        if (s->mAxisLeft[0] || s->mAxisLeft[1] || s->mAxisLeft[2]) {
          retry();
          return;
        }
        break;
      case TRICK_GRINDGRACE: {
        const int32_t n = Script_ReadShort(&p);
        s->mGrindGraceFrames = n < 0 ? -n : n;
        break;
      }
      case TRICK_BAILSLIDE:
        s->mBailSlideDivisor = Script_ReadShort(&p);
        break;
      case TRICK_IFAIR: {
        const int16_t off = Script_ReadShort(&p);
        if ((s->mPhysicsState == PHYS_AIR || s->mPhysicsState == PHYS_VERT) && !jump(off)) return;
        break;
      }
      case TRICK_BLOOD:
        s->RequestBloodSplat(0, 250);
        break;
      // Ends the bail, so DetectButtonTrick and RunQueuedTrick work again. The crouch is kept only
      // if its button is still held, and the skater starts again from a standstill.
      case TRICK_GETUP:
        s->mBailSlideDivisor = 0;
        s->mBailing = 0;
        s->mPushCooldown = 4;
        if (s->mCrouching && s->mPad != nullptr && s->mPad->buttons[1].held) {
          s->PlayAnimEx(8, 0, 26, 19);
        } else {
          s->mCrouching = 0;
          s->PlayAnim(0);
        }
        s->mVel = {0, 0, 0};
        Mech_ClearPartFlags(s);
        break;
      case TRICK_PARTSOFF:
        Mech_ClearPartFlags(s);
        break;
      case TRICK_PARTSON:
        Mech_SetPartFlags(s);
        break;
      case TRICK_IFGRIND7: {
        const int16_t off = Script_ReadShort(&p);
        const int32_t w = s->mGrindEntry[7];
        s->mGrindEntry[7] = 0;
        if (w != 0 && !jump(off)) return;
        break;
      }
      // Only notes the mirror as pending, where TRICK_MIRROR toggles the flag at once.
      case TRICK_MIRRORNEXT:
        s->mPendingMirror = 1;
        break;
      case TRICK_SOUND:
        SFX_Play(Script_ReadShort(&p), 8192, 0);
        break;
      case TRICK_SOUNDVOL: {
        const int32_t id = Script_ReadShort(&p), volume = Script_ReadShort(&p);
        SFX_Play(id, volume, 0);
        break;
      }
      case TRICK_SOUNDVOLPITCH: {
        const int32_t id = Script_ReadShort(&p), volume = Script_ReadShort(&p), pitch = Script_ReadShort(&p);
        SFX_Play(id, volume, pitch);
        break;
      }
      case TRICK_RANDOMGOTO: {
        // No offsets: the script goes on after the command.
        const int32_t n = Script_ReadShort(&p);
        if (n <= 0) break;
        const int32_t k = Utils_Rand(n);
        // TrickScript_CommandLength has already made sure that all n offsets lie in the table. One
        // is picked by index without moving p, since the jump sets mScriptPtr.
        if (!jump(Word(p + 2 * k))) return;
        break;
      }
      case TRICK_IFSWITCH: {
        const int16_t off = Script_ReadShort(&p);
        const int32_t mirrored = (s->mMirrorFlags & VESK_MIRRORED) ? 1 : 0;
        if (mirrored != s->mNaturalStance && !jump(off)) return;
        break;
      }
      case TRICK_LOCKSPIN:
        s->mSpinLocked = 1;
        break;
      case TRICK_UNLOCKSPIN:
        s->mSpinLocked = 0;
        break;
      // mScriptPtr already points past this command, so it serves as the return address. There is
      // a single slot: a subroutine may not call another before TRICK_RETURN has cleared it.
      case TRICK_GOSUB: {
        const int16_t off = Script_ReadShort(&p);
        ZV_ASSERT(s->mGosubReturn == 0, "Double nested Gosub");
        s->mGosubReturn = s->mScriptPtr;
        if (!jump(off)) return;
        break;
      }
      case TRICK_RETURN:
        ZV_ASSERT(s->mGosubReturn != 0, "No return address from Gosub");
        if (s->mGosubReturn == 0) {
          EndScript(s);  // nowhere to go back to
          return;
        }
        s->mScriptPtr = s->mGosubReturn;
        s->mGosubReturn = 0;
        break;
      case TRICK_GRINDBAIL:
        s->mGrindBailType = Script_ReadShort(&p);
        break;
      case TRICK_LANDBAIL:
        s->mLandBailType = Script_ReadShort(&p);
        break;
      case TRICK_IFGRIND5: {
        const int16_t off = Script_ReadShort(&p);
        if (s->mGrindEntry[5] != 0 && !jump(off)) return;
        break;
      }
      case TRICK_SHIFT: {
        const int32_t d = Script_ReadShort(&p);
        // The side is flattened and normalised, so the shift is level and its length does not
        // depend on the skater's lean.
        CVector side{s->mSide.x, 0, s->mSide.z};
        M3dUtils_NormaliseVector(&side.x);
        CVector step{};
        Vec_Scale(step, side, d);
        Vec_AddTo(s->mPos, step);
        break;
      }
      case TRICK_IFMIRRORED: {
        const int16_t off = Script_ReadShort(&p);
        if ((s->mMirrorFlags & VESK_MIRRORED) && !jump(off)) return;
        break;
      }
      case TRICK_GRAVITY:
        s->mGravityPercent = Script_ReadShort(&p);
        break;
      case TRICK_VIBRATE: {
        const int32_t duration = Script_ReadShort(&p), motor = Script_ReadShort(&p), power = Script_ReadShort(&p);
        ZV_ASSERT(motor == 0 || motor == 1, "TRICK_VIBRATE Motor (%d) not 0 or 1", int(motor));
        ZV_ASSERT(power >= 0 && power <= 255, "TRICK_VIBRATE Invalid Power (%d) ", int(power));
        s->Vibrate(int16_t(duration < 0 ? -duration : duration), motor, power);
        break;
      }
      case TRICK_DUST:
        s->mDust.Start(s->mTerrain, 1);
        break;
      case TRICK_IFFAST: {
        const int32_t speed = Script_ReadShort(&p);
        const int16_t off = Script_ReadShort(&p);
        // The speed is in whole units: a velocity of 100 * 4096 gives a dot product of 40960000, a
        // root of 6400 and, times 64 and shifted, 100.
        const int32_t v = (Math_SqrtInt(Vector_Dot12(&s->mVel.x, &s->mVel.x)) * 64) >> 12;
        if (v > speed && !jump(off)) return;
        break;
      }
      case TRICK_IFFRAME: {
        const int16_t f = TrickScript_ClampFrame(s, Script_ReadShort(&p));
        const int16_t off = Script_ReadShort(&p);
        if (Reached(s, f) && !jump(off)) return;
        break;
      }
      // Puts the skater into a lip balance: the clock starts at 0, and TweakTrick bails once the
      // limit, scaled by the stat, is passed. The position is set 30 along the up vector from the
      // lip point.
      case TRICK_LIPSTART: {
        const int32_t t = Script_ReadShort(&p);
        s->mVel.x = s->mVel.z = 0;
        s->mVel.y = -s->mVel.y;
        s->mBalanceTime = 0;
        s->mBalanceLimit = t;
        s->mOnRail = 0;
        s->mPhysicsState = PHYS_LIP;
        CVector up{};
        Vec_ScalarMul(up, 30, s->mUp);
        s->mPos = s->mLipPos;
        Vec_AddTo(s->mPos, up);
        s->WalkRailNodes();
        s->mComboFlag = 0;
        s->mTrickInProgress = 0;
        break;
      }
      // Entry 5 decides between landing the combo and going back into the air with it still open.
      // mTrickAdded must be set before LandCombo, which otherwise skips the trick items and the
      // special meter.
      case TRICK_LIPEND:
        if (s->mGrindEntry[5]) {
          s->mAirborne = 0;
          s->SetPhysicsState(PHYS_GROUND);
          s->mTrickAdded = 1;
          s->LandCombo();
        } else {
          s->mTrickAdded = 1;
          s->SetPhysicsState(PHYS_AIR);
        }
        // A longer balance gives a faster exit: a whole balance time of 100 gives 3 * 100 / 2 + 40
        // = 190, stored as 20.12.
        s->mVel.y = Cut32((3 * int64_t(s->mBalanceTime >> 12) / 2 + 40) * 4096);
        break;
      case TRICK_IFBACKWARDS: {
        const int16_t off = Script_ReadShort(&p);
        // The margin of 2048 keeps a skater who is almost still from counting as rolling
        // backwards.
        if (Vector_Dot12(&s->mForward.x, &s->mVel.x) < -2048 && !jump(off)) return;
        break;
      }
      case TRICK_IFSTATE: {
        const int32_t state = Script_ReadByte(&p);
        const int16_t off = Script_ReadShort(&p);
        if (s->mPhysicsState == state && !jump(off)) return;
        break;
      }
      case TRICK_TURNAROUNDNEXT:
        s->mPendingTurnAround = 1;
        break;
      case TRICK_IFNOLLIE: {
        const int16_t off = Script_ReadShort(&p);
        // The flag is used up by the test, so a second TRICK_IFNOLLIE falls through until it is
        // set again.
        if (s->mNollieTakeOff) {
          s->mNollieTakeOff = 0;
          if (!jump(off)) return;
        }
        break;
      }
      case TRICK_LIPSND: {
        int32_t ids[4];
        for (int32_t& id : ids) id = Script_ReadShort(&p);
        // Rail types above 3 exist on rails; the command has four sounds.
        const int32_t type = s->mGrindTerrain < 0 ? 0 : (s->mGrindTerrain > 3 ? 3 : s->mGrindTerrain);
        SFX_Play(ids[type], 8192, 0);
        if (s->mLipSoundTrace)
          Debug_Printf("TRICK_LIPSND %d,%d,%d,%d (%d)\n", ids[0], ids[1], ids[2], ids[3], int(s->mGrindTerrain));
        break;
      }
      // Nothing to do while the script runs; mScriptPtr is already past the command.
      case TRICK_DBNAME: case TRICK_COST: case TRICK_FLAGS:
        break;
      // While mInManual is set, AddTrick blanks the button ring and CountHalfTurns adds no new
      // turns.
      case TRICK_MANUAL:
        s->mInManual = Script_ReadByte(&p);
        if (s->mHalfTurns == 0) s->mPerfect = 0;
        break;
      case TRICK_IFGROUNDARG: {
        const int16_t off = Script_ReadShort(&p);
        if (s->mManualStartArg != 0 && !jump(off)) return;
        break;
      }
      case TRICK_MANUALFRICTION:
        s->mManualFriction = Script_ReadShort(&p);
        break;
      case TRICK_SETNOLLIE:
        s->mNollieTakeOff = Script_ReadByte(&p);
        break;
      case TRICK_RIDE:
        if (s->mCrouching) {
          s->PlayAnimEx(8, 19, 26, 19);
        } else {
          s->PlayAnim(0);
        }
        break;
      case TRICK_MARKFLIP:
        s->mPendingFlipMark = 1;
        break;
      case TRICK_SETBYTE:
        s->mScriptByte = Script_ReadByte(&p);
        break;
      default:
        break;
    }
    if (!s->mScriptRunning) return;  // a command ended or replaced the script
  }
}

}  // namespace
