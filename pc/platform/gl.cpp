/*
 * Passes device calls on to OpenGL ES, with up to three things done on the way: a text entry added
 * to the log, a shadow copy of some state updated, and the vertices of a draw copied for capture.
 * The setters update the shadow state whether or not capture is on, so a capture switched on
 * midway still sees state set earlier. Gl_DrawArrays gathers that state into one record. All of it
 * lives in file-level variables without a lock, so the calls belong on one thread.
 */
#include "pc/platform/gl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
bool g_logOn = false;
bool g_discard = false;
std::vector<std::string> g_log;

// What a capture needs of the array and texture state.
bool g_captureOn = false;
std::vector<GlCapturedDraw> g_draws;
// Kept as the caller's address, not a copy: the array has to stay valid until the draws that read
// it.
const void* g_vertexPointer = nullptr;
GLint g_vertexSize = 0;
GLsizei g_vertexStride = 0;
bool g_colourArray = false, g_texcoordArray = false, g_texture2D = false;
GLuint g_boundTexture = 0;
// These start at GL's own initial values, so the shadow matches a new context before the first
// setter call.
bool g_blend = false, g_depthTest = false, g_fog = false;
GLboolean g_depthMask = GL_TRUE;
GLenum g_blendSrc = GL_ONE, g_blendDst = GL_ZERO, g_depthFunc = GL_LESS;

// Other capabilities leave no trace here, as a captured draw has no field for them.
void TrackCap(GLenum cap, bool on) {
  if (cap == GL_TEXTURE_2D) g_texture2D = on;
  if (cap == GL_BLEND) g_blend = on;
  if (cap == GL_DEPTH_TEST) g_depthTest = on;
  if (cap == GL_FOG) g_fog = on;
}
void TrackArray(GLenum a, bool on) {
  if (a == GL_COLOR_ARRAY) g_colourArray = on;
  if (a == GL_TEXTURE_COORD_ARRAY) g_texcoordArray = on;
}

void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 159 characters is cut, since vsnprintf keeps the last byte of buf for the
// terminator.
void Log(const char* fmt, ...) {
  char buf[160];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_log.emplace_back(buf);
}
}  // namespace

// Calls that reach GL; the discard seam leaves them out (logging, capture and
// the tracked state stay).
#define SEND(call)              \
  do {                          \
    if (!g_discard) call; \
  } while (0)

// The test stands outside the call, so with the log off no argument is evaluated and no text
// formatted.
#define GLLOG(...) \
  do {             \
    if (g_logOn) Log(__VA_ARGS__); \
  } while (0)

void GlLog_Enable(bool on) { g_logOn = on; }
bool GlLog_Enabled() { return g_logOn; }
void GlLog_Clear() { g_log.clear(); }
const std::vector<std::string>& GlLog_Calls() { return g_log; }
size_t GlLog_Count(const char* fn) {
  size_t n = 0, len = std::strlen(fn);
  // Asking for the bracket right after the name keeps longer names out: with fn "glClear", len is
  // 7 and "glClearColorx(" has 'C' there, so it is not counted. A marked entry without a bracket
  // is not counted either.
  for (const std::string& s : g_log)
    if (s.compare(0, len, fn) == 0 && s.size() > len && s[len] == '(') ++n;
  return n;
}

void GlLog_Mark(const char* entry) {
  // Stored as given, not through Log, so a percent sign stays literal and no length limit applies.
  if (g_logOn) g_log.emplace_back(entry);
}

// State set while discarding is not replayed afterwards: GL still holds what it had before, so a
// caller that goes on drawing has to set it again.
void Gl_SetDiscard(bool on) { g_discard = on; }

void GlCapture_Enable(bool on) { g_captureOn = on; }
void GlCapture_Clear() { g_draws.clear(); }
const std::vector<GlCapturedDraw>& GlCapture_Draws() { return g_draws; }

void Gl_Enable(GLenum cap) {
  GLLOG("glEnable(0x%04X)", cap);
  TrackCap(cap, true);
  SEND(glEnable(cap));
}
void Gl_Disable(GLenum cap) {
  GLLOG("glDisable(0x%04X)", cap);
  TrackCap(cap, false);
  SEND(glDisable(cap));
}
void Gl_EnableClientState(GLenum a) {
  GLLOG("glEnableClientState(0x%04X)", a);
  TrackArray(a, true);
  SEND(glEnableClientState(a));
}
void Gl_DisableClientState(GLenum a) {
  GLLOG("glDisableClientState(0x%04X)", a);
  TrackArray(a, false);
  SEND(glDisableClientState(a));
}
void Gl_BlendFunc(GLenum s, GLenum d) {
  GLLOG("glBlendFunc(0x%04X,0x%04X)", s, d);
  g_blendSrc = s;
  g_blendDst = d;
  SEND(glBlendFunc(s, d));
}
void Gl_ShadeModel(GLenum m) { GLLOG("glShadeModel(0x%04X)", m); SEND(glShadeModel(m)); }
void Gl_DepthMask(GLboolean on) {
  GLLOG("glDepthMask(%d)", on ? 1 : 0);
  g_depthMask = on;
  SEND(glDepthMask(on));
}
void Gl_DepthFunc(GLenum f) {
  GLLOG("glDepthFunc(0x%04X)", f);
  g_depthFunc = f;
  SEND(glDepthFunc(f));
}
void Gl_FrontFace(GLenum m) { GLLOG("glFrontFace(0x%04X)", m); SEND(glFrontFace(m)); }
void Gl_MatrixMode(GLenum m) { GLLOG("glMatrixMode(0x%04X)", m); SEND(glMatrixMode(m)); }
void Gl_LoadIdentity() { GLLOG("glLoadIdentity()"); SEND(glLoadIdentity()); }
void Gl_Orthox(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f) {
  GLLOG("glOrthox(%d,%d,%d,%d,%d,%d)", l, r, b, t, n, f);
  SEND(glOrthox(l, r, b, t, n, f));
}
void Gl_Scalex(GLfixed x, GLfixed y, GLfixed z) { GLLOG("glScalex(%d,%d,%d)", x, y, z); SEND(glScalex(x, y, z)); }
void Gl_Translatex(GLfixed x, GLfixed y, GLfixed z) {
  GLLOG("glTranslatex(%d,%d,%d)", x, y, z);
  SEND(glTranslatex(x, y, z));
}
void Gl_Fogx(GLenum p, GLfixed v) { GLLOG("glFogx(0x%04X,%d)", p, v); SEND(glFogx(p, v)); }
void Gl_TexParameterx(GLenum t, GLenum p, GLfixed v) {
  GLLOG("glTexParameterx(0x%04X,0x%04X,0x%04X)", t, p, static_cast<unsigned>(v));
  SEND(glTexParameterx(t, p, v));
}
void Gl_ClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a) {
  GLLOG("glClearColorx(%d,%d,%d,%d)", r, g, b, a);
  SEND(glClearColorx(r, g, b, a));
}
void Gl_ClearDepthx(GLfixed d) { GLLOG("glClearDepthx(%d)", d); SEND(glClearDepthx(d)); }
void Gl_Clear(GLbitfield m) { GLLOG("glClear(0x%04X)", m); SEND(glClear(m)); }
void Gl_Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { GLLOG("glScissor(%d,%d,%d,%d)", x, y, w, h); SEND(glScissor(x, y, w, h)); }
void Gl_DepthRangex(GLfixed n, GLfixed f) { GLLOG("glDepthRangex(%d,%d)", n, f); SEND(glDepthRangex(n, f)); }
void Gl_Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { GLLOG("glViewport(%d,%d,%d,%d)", x, y, w, h); SEND(glViewport(x, y, w, h)); }
void Gl_PixelStorei(GLenum p, GLint v) { GLLOG("glPixelStorei(0x%04X,%d)", p, v); SEND(glPixelStorei(p, v)); }
void Gl_GenTextures(GLsizei n, GLuint* names) {
  glGenTextures(n, names);  // names are needed even when nothing is sent
  GLLOG("glGenTextures(%d)", n);
}
void Gl_BindTexture(GLenum t, GLuint name) {
  GLLOG("glBindTexture(0x%04X,%u)", t, name);
  if (t == GL_TEXTURE_2D) g_boundTexture = name;
  SEND(glBindTexture(t, name));
}
void Gl_DeleteTextures(GLsizei n, const GLuint* names) {
  // names[0] is read for the log just when n is above zero, so an empty list is not touched.
  GLLOG("glDeleteTextures(%d,%u)", n, n > 0 ? names[0] : 0u);
  SEND(glDeleteTextures(n, names));
}
void Gl_TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                   GLenum format, GLenum type, const void* data) {
  GLLOG("glTexImage2D(0x%04X,%d,0x%04X,%d,%d,%d,0x%04X,0x%04X)", target, level, internal, w, h, border,
        format, type);
  SEND(glTexImage2D(target, level, internal, w, h, border, format, type, data));
}
void Gl_VertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  GLLOG("glVertexPointer(%d,0x%04X,%d)", size, type, stride);
  g_vertexPointer = p;
  g_vertexSize = size;
  g_vertexStride = stride;
  SEND(glVertexPointer(size, type, stride, p));
}
// The pointer is not tracked: a capture takes colours from the same 40-byte vertices that start at
// the position.
void Gl_ColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  GLLOG("glColorPointer(%d,0x%04X,%d)", size, type, stride);
  SEND(glColorPointer(size, type, stride, p));
}
void Gl_TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  GLLOG("glTexCoordPointer(%d,0x%04X,%d)", size, type, stride);
  SEND(glTexCoordPointer(size, type, stride, p));
}
void Gl_DrawArrays(GLenum mode, GLint first, GLsizei count) {
  GLLOG("glDrawArrays(%d,%d,%d)", mode, first, count);
  // The device's arrays are interleaved 40-byte vertices from the position.
  if (g_captureOn && g_vertexPointer && g_vertexStride == 40 && count > 0) {
    // The offset is in bytes: first = 4 starts 160 bytes in, and count = 3 then copies 120.
    const auto* from = static_cast<const uint8_t*>(g_vertexPointer) + static_cast<size_t>(first) * 40;
    // The braces fill the fields in their declared order, mode to vertices, so reordering
    // GlCapturedDraw changes what lands where. Copying the bytes lets the caller reuse its array
    // after the draw.
    GlCapturedDraw d{mode, count, g_vertexSize, g_colourArray, g_texcoordArray, g_texture2D,
                     g_boundTexture, std::vector<uint8_t>(from, from + static_cast<size_t>(count) * 40)};
    d.blend = g_blend, d.depthTest = g_depthTest, d.fog = g_fog, d.depthMask = g_depthMask;
    d.blendSrc = g_blendSrc, d.blendDst = g_blendDst, d.depthFunc = g_depthFunc;
    g_draws.push_back(std::move(d));
  }
  SEND(glDrawArrays(mode, first, count));
}
void Gl_ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out) {
  GLLOG("glReadPixels(%d,%d,%d,%d)", x, y, w, h);
  SEND(glReadPixels(x, y, w, h, format, type, out));
}
void Gl_Finish() {
  GLLOG("glFinish()");
  SEND(glFinish());
}
void Gl_Flush() {
  GLLOG("glFlush()");
  SEND(glFlush());
}
// Not logged, so asking for errors leaves the recorded call sequence as it was.
GLenum Gl_GetError() { return glGetError(); }

void Gl_CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei w, GLsizei h,
                             GLint border, GLsizei size, const void* data, const void* rgba8888) {
  GLLOG("glCompressedTexImage2D(0x%04X,%d,0x%04X,%d,%d,%d,%d)", target, level, format, w, h, border, size);
  (void)data;
  // The log has the compressed format and size, while GL reads rgba8888 at 4 bytes a pixel: 64 by
  // 64 needs 16384 bytes, whatever size says.
  SEND(glTexImage2D(target, level, GL_RGBA, w, h, border, GL_RGBA, GL_UNSIGNED_BYTE, rgba8888));
}
