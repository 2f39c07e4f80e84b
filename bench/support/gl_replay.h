// Sending a frame's captured vertex arrays straight to GL again: what the
// driver costs by itself for the very draws the device made.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/platform/gl.h"

namespace bench {

inline void ReplayCap(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// A clear, the same texture binds, blend, depth and fog state and array
// set-up, glDrawArrays, finish. Returns the triangles drawn.
inline uint64_t ReplayDraws(const std::vector<GlCapturedDraw>& draws) {
  uint64_t triangles = 0;
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bool texturing = false;
  GLuint bound = 0;
  glDisable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  GlCapturedDraw state;  // what GL holds: set in full before the first draw
  bool first = true;
  for (const GlCapturedDraw& d : draws) {
    if (first || d.blend != state.blend) ReplayCap(GL_BLEND, state.blend = d.blend);
    if (first || d.depthTest != state.depthTest) ReplayCap(GL_DEPTH_TEST, state.depthTest = d.depthTest);
    if (first || d.fog != state.fog) ReplayCap(GL_FOG, state.fog = d.fog);
    if (first || d.depthMask != state.depthMask) glDepthMask(state.depthMask = d.depthMask);
    if (first || d.depthFunc != state.depthFunc) glDepthFunc(state.depthFunc = d.depthFunc);
    if (first || d.blendSrc != state.blendSrc || d.blendDst != state.blendDst)
      glBlendFunc(state.blendSrc = d.blendSrc, state.blendDst = d.blendDst);
    first = false;
    if (d.texturing != texturing) {
      texturing = d.texturing;
      if (texturing)
        glEnable(GL_TEXTURE_2D);
      else
        glDisable(GL_TEXTURE_2D);
    }
    if (d.texture != bound) glBindTexture(GL_TEXTURE_2D, bound = d.texture);
    const uint8_t* v = d.vertices.data();
    if (d.colours) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FIXED, 40, v + 16);
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
    }
    if (d.texcoords) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FIXED, 40, v + 32);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glVertexPointer(d.vertexSize, GL_FIXED, 40, v);
    glDrawArrays(d.mode, 0, d.count);
    if (d.mode == GL_TRIANGLES) triangles += static_cast<uint64_t>(d.count / 3);
    if (d.mode == GL_TRIANGLE_FAN) triangles += static_cast<uint64_t>(d.count - 2);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
  // The GL state is left as the last draw had it, behind the device's own
  // records of it: replays come after the device's last frame.
  return triangles;
}

}  // namespace bench
