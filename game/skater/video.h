// Replay recording and playback: the replay header, the two skaters'
// stream records and the highlight index the level start reads.
#pragma once
#include <cstdint>

#include "game/engine/vector.h"

class CVesk;

// 1 while a recorded replay plays back.
int32_t Video_IsReplaying();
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
// One skater's stream: its block, length, highlights and mode (0 idle, 1
// recording, 2 playing back) over a frame range.
struct VideoStream {
  uint8_t* mBlock;
  uint32_t mLength;
  VideoHighlight mHighlights[VIDEO_HIGHLIGHTS];
  int32_t mMode;
  int32_t mFrom, mTo;
};
extern VideoStream VideoStreams[2];
// 0 records the run, negative plays from the start, n > 0 from highlight n.
extern int32_t VideoHighlightIndex;
extern int32_t VideoCurrentHighlight;
// A replay the shell loaded from a save file waits to be played.
extern uint8_t ShellReplayLoaded;

// 0 idle, 1 recording, 2 playing back.
int32_t Video_Mode();
void Video_RecordSkater(CVesk* skater);
// A trick object hit by a player: its place in the trick-object list.
void Video_RecordTrickOb(int32_t player, int32_t index);
void Video_PlaySkater(CVesk* skater);
// Starts a skater's stream in a mode over a frame range.
void Video_StartStream(int32_t skater, int32_t mode, int32_t from, int32_t to);
void Video_RestartAtHighlight(int32_t highlight);
// Plays the replay the shell loaded; 0 on success, -1 when it failed.
int32_t Video_StartLoadedReplay();
// Level start: starts recording or playback of the skaters' streams.
void Video_Startup();
// A traffic car's slot of the replay (slots 0..7): written while recording,
// read while playing. Angles a and b are packed in one word (a low).
constexpr int32_t VIDEO_CAR_SLOTS = 8;
void Video_SaveCarPos(CVesk* skater, int32_t slot, int32_t x, int32_t y, int32_t z, uint32_t anglesAB,
                      int32_t angleC);
void Video_GetCarPos(CVesk* skater, int32_t slot, CVector& position, CSVector& angles);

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
