// Timed on-screen messages and the immediate text of the message layer.
// Until the fonts exist each message is logged and kept for its time.
#pragma once
#include <cstdint>

void Mess_Add(const char* text, int32_t program, int32_t stacked, int32_t x, int32_t y);
void Mess_DeleteById(const char* text);
void Mess_DeleteAll();
void Mess_Update();
void Mess_Draw();
// Live messages.
int32_t Mess_Count();

void Mess_SetFont(const char* name, int32_t a, int32_t b, int32_t c);
void Mess_FreeFont();
void Mess_SetCurrentFont(const char* name);
void Mess_SetColour(int32_t r, int32_t g, int32_t b);
void Mess_SetScale(int32_t scale);
int32_t Mess_GetScale();
void Mess_SetJustify(int32_t justify);
void Mess_DrawString(int32_t x, int32_t y, const char* text, int32_t layer);
