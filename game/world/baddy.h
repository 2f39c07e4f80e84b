// Scripted world objects: the object-script interpreter every scripted object
// shares (CBaddy), and the invisible object that only runs its script
// (CScriptOnlyBaddy). Cars and platforms derive from CBaddy and extend the
// language through the three virtual operations.
//
// A script is 16-bit words stored behind an object node's position and
// angles. The interpreter reads it in place through a bounded reader: the
// program counter is a byte offset into the trigger file, and every word,
// string and 32-bit argument is checked against the extent of the node the
// script belongs to, so a script never reads outside its node.
#pragma once
#include <cstdint>

#include "game/engine/item.h"

class CVesk;

// No water: the skater is never below this line.
constexpr int32_t WATER_NONE = 0x7FFFFFFF;

// World y of the water surface, per player (the first for the head of the
// skater list, the second for the other).
extern int32_t WaterHeight[2];

// The skater whose trigger is creating objects (the owner of what a pulse
// makes); null at level start. The trigger code's TriggerSkater under the
// name the object code uses.
extern CVesk*& TriggeringSkater;

constexpr int32_t MAX_BADDY_LABELS = 8;
constexpr uint16_t BADDY_END = 0x4100;
// Words one run of a script may take before it is stopped as a runaway.
constexpr uint32_t BADDY_RUN_WORD_LIMIT = 10000;
// Nesting of parameter words read as operands of parameter words.
constexpr int32_t BADDY_PARAM_DEPTH_LIMIT = 16;
constexpr int32_t BADDY_SCRATCH_WORDS = 16;

// The looping voice a script object starts, moves along with it every
// `period` frames (-1: never) and stops.
struct ScriptLoopVoice {
  int32_t voice = -1;
  int32_t period = -1;
  void Stop();
  // A position update falls on this frame.
  bool Due() const;
};

class CBaddy : public CSuper {
 public:
  CBaddy();
  ~CBaddy() override;

  int32_t Kill() override;
  // Returns 0 to yield until the next frame.
  virtual int32_t ExecuteCommand(uint16_t word);
  virtual void ExecuteSetCommand(uint16_t word);
  virtual int32_t EvalParam(uint16_t word);
  // A Wait began on a platform (display flag 0x100): it counts steps.
  virtual void OnPlatformWait() {}

  // Binds the script to a node's extent and starts it at `pc` (a file offset).
  void BindScript(uint16_t node, uint32_t pc);
  void RunScript(uint32_t pc);
  void SkipBlock();
  int32_t ReadParam();
  // An inline argument: a parameter word gives its value, any other word itself.
  int32_t ReadInline();
  void StopScript() { mScriptRunning = 0; }
  void StartScript() { mScriptRunning = 1; }
  void SetScriptFlags(uint32_t mask) { mScriptFlags |= mask; }
  void ClearScriptFlags(uint32_t mask) { mScriptFlags &= ~mask; }
  int16_t GetVar(int32_t n) const { return (n >= 0 && n < 8) ? mVars[n] : 0; }
  void SetVar(int32_t n, int16_t v) {
    if (n >= 0 && n < 8) mVars[n] = v;
  }
  void PulseNodeLinks();
  // Commands 0x4507 (play a sound, looping), 0x4508 (play a looping sound at
  // the object, moved along every given number of frames) and 0x4509 (stop
  // it) on `loop`; false for any other word.
  bool LoopVoiceCommand(uint16_t word, ScriptLoopVoice& loop);

  // The bounded reader. Reads outside the script's extent report once, give
  // the end word (0 for 32-bit words) and end the script.
  uint16_t PeekWord();
  uint16_t NextWord();
  uint32_t NextU32Aligned();
  // The NUL-terminated string at the program counter (null when it does not
  // end inside the extent); the counter moves to the even offset behind it.
  const char* NextString();

  // Reads the record behind a node's position: position and angles; returns
  // the offset of the script behind them (0 when the node is no object).
  uint32_t ReadRecord(uint16_t node);

  uint8_t mScriptRunning = 0;
  uint8_t mScriptByte = 0;
  uint8_t mSignalCount = 0;
  uint8_t mLinksPulsed = 0;
  uint16_t mFrameFlagsCopy = 0;
  uint32_t mScriptFlags = 0;
  uint32_t mScriptPC = 0;  // byte offset of the next word
  uint32_t mLabels[MAX_BADDY_LABELS] = {};  // 0: never set
  uint16_t mParams[8] = {};
  int16_t mVars[8] = {};
  uint32_t mWaitTimer = 0;
  int32_t mVoice = -1;
  int32_t mVoicePeriod = -1;
  CVesk* mOwner = nullptr;
  int16_t mHealth = 0;
  int16_t mObjectType = 0;

  // The extent the reader is bound to: bytes [mScriptLo, mScriptHi) of
  // mScriptBase (the trigger file, or the scratch script of AddTo).
  const uint8_t* mScriptBase = nullptr;
  uint32_t mScriptLo = 0, mScriptHi = 0;

 protected:
  void OverRun();
  void AddOrSubtract(bool add);
  int32_t mParamDepth = 0;
  uint16_t mScratch[BADDY_SCRATCH_WORDS] = {};
};

class CScriptOnlyBaddy : public CBaddy {
 public:
  CScriptOnlyBaddy(uint32_t record, uint16_t node);
  ~CScriptOnlyBaddy() override;
  void AI() override;
  int32_t ExecuteCommand(uint16_t word) override;

  ScriptLoopVoice mLoop;
  int32_t mLoopVolume = 100;
};

// Unlinks a scripted object from its list, or from the suspended list while
// it is suspended.
void Baddy_Unlink(CBody* body, CBody** list);
// The skater a baddy's value 0 or 1 names: the head of MechList or the other.
CVesk* Baddy_HeadSkater();
