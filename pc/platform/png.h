// Frames as PNG files: the presented frame is read back with glReadPixels and
// written through libpng (the --screenshot option).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes w x h RGBA pixels, top row first. False when the file cannot be written.
bool Png_WriteRGBA(const std::string& path, uint32_t w, uint32_t h, const uint8_t* rgba);
// Reads the current GL colour buffer (bottom-up) into top-down RGBA.
std::vector<uint8_t> Png_ReadFrame(uint32_t w, uint32_t h);
// Keeps a copy of the frame about to be presented; the last one is written.
void Png_CaptureFrame(uint32_t w, uint32_t h);
bool Png_HasCapturedFrame();
bool Png_WriteCapturedFrame(const std::string& path);
// While held, the frame captured so far stays: later presents (the closing
// message screens after a frame limit) do not replace it. Dropping the
// frame releases the hold.
void Png_HoldCapturedFrame(bool hold);
void Png_DropCapturedFrame();
