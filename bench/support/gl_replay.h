// Sending a frame's captured vertex arrays straight to GL again: what the
// driver costs by itself for the very draws the device made.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/platform/gl.h"
#include "pc/wingl.h"

namespace bench {

inline void ReplayCap(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// The GL state a replay changes, kept aside so that a replay between two of
// the game's frames leaves GL as the device's own records of it say.
struct SavedGlState {
  GLboolean blend = 0, depthTest = 0, fog = 0, texturing = 0, depthMask = 0;
  GLint depthFunc = 0, blendSrc = 0, blendDst = 0, texture = 0;

  void Save() {
    blend = glIsEnabled(GL_BLEND);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    fog = glIsEnabled(GL_FOG);
    texturing = glIsEnabled(GL_TEXTURE_2D);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  }
  void Restore() const {
    ReplayCap(GL_BLEND, blend);
    ReplayCap(GL_DEPTH_TEST, depthTest);
    ReplayCap(GL_FOG, fog);
    ReplayCap(GL_TEXTURE_2D, texturing);
    glDepthMask(depthMask);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  }
};

// How a replayed frame ends: a finish, or the game's own present, which
// waits for the frame before before it submits this one.
enum class ReplayEnd { kFinish, kPresent };

// A clear, the same texture binds, blend, depth and fog state and array
// set-up, glDrawArrays, then the end asked for. Returns the triangles drawn.
inline uint64_t ReplayDraws(const std::vector<GlCapturedDraw>& draws, ReplayEnd end = ReplayEnd::kFinish) {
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
  if (end == ReplayEnd::kPresent)
    Egl_SwapBuffers();
  else
    glFinish();
  // The GL state is left as the last draw had it, behind the device's own
  // records of it: a replay comes after the device's last frame, or between
  // two of its frames inside SavedGlState's Save and Restore.
  return triangles;
}

}  // namespace bench
