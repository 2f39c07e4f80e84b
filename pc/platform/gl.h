// Thin call layer over OpenGL ES 1.1 (Common profile, fixed-point entry
// points). Every GL call of the device layer goes through here so that tests
// can switch on a call log and check batching and state caching directly.
#pragma once
#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#ifndef GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

// Call log (off by default). Entries read like "glEnable(0x0BE2)".
void GlLog_Enable(bool on);
bool GlLog_Enabled();
void GlLog_Clear();
const std::vector<std::string>& GlLog_Calls();
// Entries whose name (the text before '(') equals fn.
size_t GlLog_Count(const char* fn);
// An entry of a call made outside GL (an EGL swap) where it falls among them.
void GlLog_Mark(const char* entry);

// Draw capture (off by default), for measuring GL alone on the exact arrays
// the device sent: each glDrawArrays keeps a copy of its interleaved 40-byte
// vertices with the state that selects how they are read.
struct GlCapturedDraw {
  GLenum mode;
  GLsizei count;
  GLint vertexSize;       // components of the position
  bool colours, texcoords;
  bool texturing;         // GL_TEXTURE_2D enabled
  GLuint texture;         // bound 2D texture name
  std::vector<uint8_t> vertices;  // count * 40 bytes
  // The blend, depth and fog state the draw was made with.
  bool blend = false, depthTest = false, fog = false;
  GLboolean depthMask = GL_TRUE;
  GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, depthFunc = GL_LESS;
};
void GlCapture_Enable(bool on);
void GlCapture_Clear();
const std::vector<GlCapturedDraw>& GlCapture_Draws();

// Measuring our own work without GL's: while on, every call below except
// Gl_GenTextures and Gl_GetError is logged, captured and tracked as usual
// but never sent to GL.
void Gl_SetDiscard(bool on);

void Gl_Enable(GLenum cap);
void Gl_Disable(GLenum cap);
void Gl_EnableClientState(GLenum array);
void Gl_DisableClientState(GLenum array);
void Gl_BlendFunc(GLenum src, GLenum dst);
void Gl_ShadeModel(GLenum mode);
void Gl_DepthMask(GLboolean on);
void Gl_DepthFunc(GLenum func);
void Gl_FrontFace(GLenum mode);
void Gl_MatrixMode(GLenum mode);
void Gl_LoadIdentity();
void Gl_Orthox(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f);
void Gl_Scalex(GLfixed x, GLfixed y, GLfixed z);
void Gl_Translatex(GLfixed x, GLfixed y, GLfixed z);
void Gl_Fogx(GLenum pname, GLfixed param);
void Gl_TexParameterx(GLenum target, GLenum pname, GLfixed param);
void Gl_ClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a);
void Gl_ClearDepthx(GLfixed depth);
void Gl_Clear(GLbitfield mask);
void Gl_Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
void Gl_DepthRangex(GLfixed n, GLfixed f);
void Gl_Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
void Gl_PixelStorei(GLenum pname, GLint param);
void Gl_GenTextures(GLsizei n, GLuint* names);
void Gl_BindTexture(GLenum target, GLuint name);
void Gl_DeleteTextures(GLsizei n, const GLuint* names);
void Gl_TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                   GLenum format, GLenum type, const void* data);
void Gl_VertexPointer(GLint size, GLenum type, GLsizei stride, const void* p);
void Gl_ColorPointer(GLint size, GLenum type, GLsizei stride, const void* p);
void Gl_TexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p);
void Gl_DrawArrays(GLenum mode, GLint first, GLsizei count);
void Gl_ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out);
void Gl_Finish();
void Gl_Flush();
GLenum Gl_GetError();

// Mesa has no PVRTC: the compressed entry point is logged under its own name
// but reaches GL as the RGBA image the caller decoded.
void Gl_CompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei w, GLsizei h,
                             GLint border, GLsizei size, const void* data, const void* rgba8888);
