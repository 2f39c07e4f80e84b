// Colour post-effects: walk the chain of the ordering table's last entry and
// rewrite each packet's colour bytes (offsets 4, 5, 6).
#include "game/engine/post.h"

#include <cstring>

#include "game/engine/db.h"
#include "pc/debug.h"
#include "pc/platform/gamemem.h"

PostStateRecord PostState;

namespace {

constexpr uint32_t END_MARKER = 0x00FFFFFFu;

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A link must name an 8-byte element inside the game memory space.
bool LinkUsable(uint32_t link) { return link < GameMem_Size() && GameMem_Size() - link >= 8; }

}  // namespace

void Post_StartFade(int32_t shift, int32_t red, int32_t green, int32_t blue) {
  PostState.fadeShift = static_cast<uint8_t>(shift);
  PostState.fadeRed = static_cast<uint8_t>(red);
  PostState.fadeGreen = static_cast<uint8_t>(green);
  PostState.fadeBlue = static_cast<uint8_t>(blue);
  const uint32_t s = PostState.fadeShift;
  PostState.fadeFactor = static_cast<uint16_t>(s < 16 ? 1u << s : 0u);
}

void Post_Update() {
  if (PostState.fadeFactor == 0) return;
  Post_WalkPrimitives(Post_FadeColourCallback);
  PostState.fadeFactor--;
}

void Post_StartBrightness() {
  if (PostState.brightnessOn) return;
  PostState.brightnessOn = 1;
  PostState.brightness = 128;
}

void Post_StepBrightness() {
  if (!PostState.brightnessOn) return;
  if (PostState.brightness < 8) {
    PostState.brightnessOn = 0;
    PostState.brightness = 0;
  }
  Post_WalkPrimitives(Post_ScaleBrightnessCallback);
  if (PostState.brightness != 0) PostState.brightness = static_cast<uint8_t>(PostState.brightness - 8);
}

void Post_WalkPrimitives(PostCallback callback) {
  if (callback == nullptr || pDoubleBuffer == nullptr || pDoubleBuffer->orderingTable == nullptr) return;
  if (OTLength <= POST_WALK_ENTRY) return;
  uint32_t link = pDoubleBuffer->orderingTable[POST_WALK_ENTRY].link;
  bool afterCallback = false;
  // Each packet of the frame is met once; the bound only stops a broken chain.
  for (uint32_t steps = 0; link != 0 && link != END_MARKER && steps < (1u << 24); steps++) {
    if (!LinkUsable(link)) {
      // Nothing can be followed beyond a link that leaves the space.
      Debug_SetAssertSite("post", afterCallback ? 79 : 72);
      Debug_AssertReport(0, "eh?");
      return;
    }
    uint8_t* element = GameMem_Ptr<uint8_t>(link, 8);
    afterCallback = false;
    if (element[7] != 0 && U32(element + 4) != 0) {
      callback(element);
      afterCallback = true;
    }
    link = U32(element);
  }
}

void Post_FadeColourCallback(uint8_t* packet) {
  const uint8_t target[3] = {PostState.fadeRed, PostState.fadeGreen, PostState.fadeBlue};
  const int32_t shift = PostState.fadeShift < 31 ? PostState.fadeShift : 31;
  for (int k = 0; k < 3; k++) {
    const int32_t c = packet[4 + k];
    packet[4 + k] = static_cast<uint8_t>((c + (((int32_t(target[k]) - c) * int32_t(PostState.fadeFactor)) >> shift)) & 0xFF);
  }
}

void Post_ScaleBrightnessCallback(uint8_t* packet) {
  for (int k = 0; k < 3; k++) packet[4 + k] = static_cast<uint8_t>((PostState.brightness * packet[4 + k]) >> 7);
}

void Post_IdentityCallback(uint8_t*) {}
