// Replay recording and playback: the replay header, the two skaters'
// stream records and the highlight index the level start reads.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"

class CBody;
class CVesk;

// Skater count of the loaded replay; 0 when none is loaded.
extern int16_t ReplaySkaterCount;

constexpr uint32_t VIDEO_BLOCK_SIZE = 524288;
constexpr uint32_t VIDEO_HEADER_SIZE = 640;
constexpr uint32_t VIDEO_HIGHLIGHTS = 5;
constexpr uint32_t VIDEO_HEADER_SKATERS = 44;  // s16; negated once loaded
constexpr uint32_t VIDEO_HEADER_SKATER2 = 47;  // u8
constexpr int32_t VIDEO_LAST_FRAME = 0x7FFFFFFF;

// The replay header bytes.
extern uint8_t GVideoRestart[VIDEO_HEADER_SIZE];
// The header's second-skater byte, sign-extended.
extern int32_t VideoSecondSkater;

struct VideoHighlight {
  int16_t mStart;
  int16_t mEnd;
  int32_t mScore;
};
// 0 records the run, negative plays from the start, n > 0 from highlight n.
extern int32_t VideoHighlightIndex;
extern int32_t VideoCurrentHighlight;
// A replay the shell loaded from a save file waits to be played.
extern uint8_t ShellReplayLoaded;

// Level start: starts recording or playback of the skaters' streams.
void Video_Startup();

// ---- Replay stream format ----

// Replay buffer layout: the saved part is the first VIDEO_SAVE_SIZE bytes.
constexpr uint32_t VIDEO_SAVE_SIZE = 523776;
constexpr uint32_t VIDEO_SAVE_HEADER_AT = 0;
constexpr uint32_t VIDEO_START_HEADER_AT = 512;
constexpr uint32_t VIDEO_STREAM_AT = 18432;
constexpr uint32_t VIDEO_STREAM_SIZE = 505856;
// The words that still reach the save file.
constexpr uint32_t VIDEO_STREAM_SAVED_WORDS = (VIDEO_SAVE_SIZE - VIDEO_STREAM_AT) / 4;
constexpr uint32_t VIDEO_CARS = 8;
// Widest and narrowest frame records, in bits.
constexpr uint32_t VIDEO_FRAME_MAX_BITS = 1043;
constexpr uint32_t VIDEO_FRAME_MIN_BITS = 894;
constexpr int32_t VIDEO_TIME_MAX = 15;
constexpr int32_t VIDEO_LEVELS = 14;
constexpr int32_t VIDEO_GAME_MODES = 11;

// Header field offsets.
constexpr uint32_t VIDEO_HEADER_FRAMES = 0;
constexpr uint32_t VIDEO_HEADER_HIGHLIGHTS = 4;
constexpr uint32_t VIDEO_HEADER_SKATER = 46;
constexpr uint32_t VIDEO_HEADER_COSTUME1 = 48;
constexpr uint32_t VIDEO_HEADER_COSTUME2 = 49;
constexpr uint32_t VIDEO_HEADER_LEVEL = 50;
constexpr uint32_t VIDEO_HEADER_GAME = 52;
constexpr uint32_t VIDEO_HEADER_GOALS = 56;
constexpr uint32_t VIDEO_HEADER_SCRIPT_FLAGS = 57;
constexpr uint32_t VIDEO_HEADER_MONEY = 60;
constexpr uint32_t VIDEO_HEADER_DECKS = 68;
constexpr uint32_t VIDEO_HEADER_DECK_OWNERS = 76;
constexpr uint32_t VIDEO_HEADER_CUSTOM1 = 128;
constexpr uint32_t VIDEO_HEADER_CUSTOM2 = 384;
constexpr uint32_t VIDEO_CUSTOM_SIZE = 128;
constexpr uint32_t VIDEO_CUSTOM_NAME_SIZE = 33;

// One bit-packed stream over 32-bit little-endian words. Writing and reading
// stop at mCapacity words: past it mOverrun is set, nothing is stored and
// reads give 0.
struct VideoBits {
  uint8_t* mStart = nullptr;
  uint32_t mCapacity = 0;  // words
  uint32_t mAt = 0;        // current word index
  uint32_t mWord = 0;
  uint32_t mBits = 0;      // free bits when writing, bits left when reading
  bool mOverrun = false;
};
void Video_BeginWrite(VideoBits* s, uint8_t* start, uint32_t words);
void Video_BeginRead(VideoBits* s, const uint8_t* start, uint32_t words);
void Video_WriteBits(VideoBits* s, uint32_t value, int32_t n);
void Video_FlushBits(VideoBits* s);
uint32_t Video_ReadBits(VideoBits* s, int32_t n);
int32_t Video_ReadSignedBits(VideoBits* s, int32_t n);
uint32_t Video_ReadBit(VideoBits* s);
int32_t Video_BitsNeeded(int32_t v);
// Bits written (or read) so far.
uint32_t Video_BitsUsed(const VideoBits* s);

enum VideoWidthTable { VIDEO_POS_WIDTHS, VIDEO_ANGLE_WIDTHS, VIDEO_FLIP_WIDTHS };
// The smallest class whose width holds `bits`, or -1 when none does.
int32_t Video_ClassFor(VideoWidthTable table, int32_t bits);
int32_t Video_ClassWidth(VideoWidthTable table, int32_t k);
void Video_WriteClass(VideoBits* s, int32_t k);
int32_t Video_ReadClass(VideoBits* s);

struct VideoCar {
  int32_t mPos[3];  // whole units
  int16_t mAng[3];
};
// One decoded frame record.
struct VideoFrame {
  VideoCar mCars[VIDEO_CARS];
  int32_t mPos[3];  // whole units
  int16_t mAng[3];  // 12-bit angles
  int32_t mState;
  int32_t mAnim;
  int32_t mFrame;
  int32_t mMirrored;
  int32_t mFlipTurns;  // non-zero while flipping; the reader gives 1000
  int32_t mFlipAngle;
  int32_t mTime;       // ticks since the previous frame, 0..15
  int32_t mSound;      // -1 none, else the 9-bit number
  int32_t mSoundKind;  // 1 play a sound effect, 0 stop a voice
  int32_t mSplat;      // -1 none, else the body part 0..3
  int32_t mTrickOb;    // -1 none, else the trick object's index 0..511
};
// The predictions both sides keep from frame to frame.
struct VideoCoder {
  int32_t mPos1[3], mPos2[3];
  int16_t mAng[3];
  int32_t mState, mAnim, mFrame;
  int32_t mFlipAngle, mFlipDelta;
  uint32_t mTick;  // the recorder's time of its last frame
};
void Video_ResetCoder(VideoCoder* c, uint32_t tick);
// Ticks to record for a frame at `now`: at most 15, the coder's time moving
// on by the same amount so the stream catches up over the next frames.
int32_t Video_FrameTime(VideoCoder* c, uint32_t now);

enum VideoFrameResult {
  VIDEO_FRAME_OK = 0,
  VIDEO_FRAME_FULL,       // a widest frame would no longer fit the stream
  VIDEO_FRAME_TOO_WIDE,   // a value does not fit its field; nothing written
  VIDEO_FRAME_PAST_END,   // decoding would pass the end of the stream
  VIDEO_FRAME_BAD,        // a code the recorder never writes
};
// Appends one frame record; writes nothing unless the whole frame fits and
// every value fits its field.
VideoFrameResult Video_EncodeFrame(VideoBits* s, VideoCoder* c, const VideoFrame& f);
VideoFrameResult Video_DecodeFrame(VideoBits* s, VideoCoder* c, VideoFrame* f);

// The header fields, decoded.
struct VideoHeader {
  uint32_t mNumFrames;
  VideoHighlight mHighlights[VIDEO_HIGHLIGHTS];
  int16_t mNumSkaters;
  uint8_t mSkater[2];
  uint8_t mCostume[2];
  uint16_t mLevel;
  uint16_t mGame;
  uint8_t mGoals;
  uint8_t mScriptFlags;
  uint32_t mMoney[2];
  uint32_t mDeck[2];
  uint32_t mDeckOwner[2];
  uint8_t mHasCustom[2];
  uint8_t mCustom[2][VIDEO_CUSTOM_SIZE];
};
// Fills a 640-byte header; a skater number other than 0 or 1 leaves the
// frame count and highlights unwritten.
void Video_WriteHeader(uint8_t* buffer, int32_t skaterNum, const VideoHeader& h);
void Video_ReadHeader(const uint8_t* buffer, VideoHeader* h);
// Checks a replay file: 0 and its header (player 1's, with player 2's frame
// count and highlights in `second`) when every field is in range, else -1.
int32_t Video_CheckReplay(const uint8_t* file, uint32_t size, VideoHeader* first, VideoHeader* second);
// The same checks over the two saved blocks (the second may be null for a
// one-skater replay).
int32_t Video_CheckBlocks(const uint8_t* first, const uint8_t* second, VideoHeader* h1, VideoHeader* h2);

// The skater's orientation as the stream's three 12-bit angles: its matrix
// with the second column negated, decomposed for the Y, X, Z angle-to-matrix
// conversion; and back, negating the column again.
void Video_MatrixToAngles(const int16_t (*m)[3], int16_t* out);
void Video_AnglesToMatrix(const int16_t* angles, int16_t (*m)[3]);

// ---- Highlights ----

constexpr int32_t VIDEO_HIGHLIGHT_LAST_FRAME = 3599;
// A combo seen from its start (frame and score there) to now (`frames`
// recorded, the skater's `score`); value: the combo's points, negative for a
// bail, 0 for none. Inserts the candidate before the first with a lower
// score, dropping the fifth; one that beats none is dropped.
void Video_AddHighlight(VideoHighlight* list, int32_t eventStart, int32_t eventScore, int32_t frames,
                        int32_t score, int32_t value);
// Orders the candidates by start, merges an entry into the one before it when
// it starts within 15 frames after that one's end, and packs them to the front.
void Video_MergeHighlights(VideoHighlight* list, uint32_t frames);

// The run's end: both skaters' streams stop.
void Video_CloseStreams();

// ---- Recording and playback ----

// The replay camera director's state of one skater.
struct VideoCamState {
  int32_t mCurrent;   // -1 none
  CVector mPos;       // the current point's position
  uint32_t mCutTick;  // game tick of the last cut
  int32_t mExcluded;  // -1 none
  int32_t mBlocked;   // frames without line of sight
  int32_t mPrevious;  // -2 none
  int32_t mFraming;
};

struct VideoCarSlot {
  int32_t mPos[3];  // 20.12
  int16_t mAng[3];
};

// One player's replay stream record.
struct GVInfoRecord {
  uint32_t mMode;  // 0 off, 1 recording, 2 playing
  uint8_t* mBlockStart;
  uint8_t* mHeader;       // block start + 512: the recording-start header
  uint8_t* mStreamStart;  // block start + 18432
  VideoBits mBits;        // the stream's word pointer, word and bits
  VideoCoder mCoder;      // the predictions and the recorder's time
  uint32_t mFramesRecorded;
  uint32_t mFramesLeft;
  uint32_t mFramesPlayed;  // frames decoded since the playback started
  uint32_t mPaused;
  VideoCamState mCam;
  VideoHighlight mHighlights[VIDEO_HIGHLIGHTS];
  uint32_t mHighlight;   // the highlight playing, 0 for the whole replay
  uint32_t mStreamTime;  // the player's game time
  VideoCarSlot mCars[VIDEO_CARS];
  VideoFrame mLast;  // the frame played last
};
extern GVInfoRecord GVInfo[2];
// The bit of ClockHold that a paused playback holds the game clock with.
constexpr uint32_t VIDEO_CLOCK_HOLD = 2;
constexpr uint32_t VIDEO_NAME_SIZE = 64;
constexpr uint32_t VIDEO_MODE_OFF = 0;
constexpr uint32_t VIDEO_MODE_RECORD = 1;
constexpr uint32_t VIDEO_MODE_PLAY = 2;
// The record of a skater: the first player's for PlayerSkaters[0], else the
// second's.
GVInfoRecord* Video_InfoOf(const CVesk* skater);

// Pending events of the next frame of skater 1 and 2; -1 none.
extern int32_t VideoPendingSplat[2];
extern int32_t VideoPendingTrickOb[2];
// Set while frames are skipped: no sounds, no waits.
extern uint8_t VideoFastForwarding;
// Set while the replay menu is up; the playback then does not open it again.
extern uint8_t VideoMenuShown;

// 1 while player 1's stream plays back.
int32_t Video_IsReplaying();
void Video_StaticInit();
void Video_InitInfo();
void Video_StopAll();
// The level's replay buffers: player 1's always, player 2's in two-player games.
void Video_InitStreams();
void Video_FreeStreams();
// mode 1 records, 2 plays frames first..last (VIDEO_LAST_FRAME: all recorded).
void Video_StartReplay(CVesk* skater, int32_t mode, int32_t first, int32_t last);
// Records the skater's frame; the recording ends at a frame that does not fit.
void Video_Record(CVesk* skater);
// One playback step in place of the skater's physics.
void Video_Play(CVesk* skater);
void Video_EndStream(CVesk* skater);
void Video_RecordSplat(CVesk* skater, int32_t bodyPart);
// A trick object hit by player 1 or 2: its place in the trick-object list.
void Video_RecordTrickOb(int32_t player, int32_t index);
// Traffic-car slots 0..7 of player 1's record; angles a and b packed low and
// high in `ab`.
void Video_SaveCarPos(CBody* car, int32_t slot, int32_t x, int32_t y, int32_t z, uint32_t ab, int32_t c);
void Video_GetCarPos(CBody* car, int32_t slot, CVector* position, int16_t* angles);
void Video_StartPanelEvent(CVesk* skater);
void Video_RecordPanelEvent(CVesk* skater, int32_t value);
void Video_PickHighlights();
void Video_RestartAtHighlight();
void Video_FastForward(int32_t frames);
// Per frame from the game logic: the playback's pause and stepping, and the
// attract demo's any-button check.
void Video_HandlePad();
// Loads the chosen saved replay into the buffers; 0, or -1 with EndCode 9.
int32_t Video_BeginReplay();
void Video_ScanAnimations();
// Fills a header at `buffer` from the skater's record and the game state.
void Video_WriteHeader(uint8_t* buffer, int32_t skaterNum);
// 0 while the pad does not hold the playback; the playback's pause and step.
extern uint32_t VideoStepCount;
