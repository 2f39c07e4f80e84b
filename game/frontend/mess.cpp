/*
 * Keeps a plain list of timed messages and writes their text to the log instead of drawing it.
 * Mess_Add appends an entry with a fixed lifetime, and Mess_Update ages the whole list once per
 * call and drops what has run out.
 */
#include "game/frontend/mess.h"

#include <vector>

#include "pc/debug.h"

namespace {

struct Message {
  const char* id;
  int32_t framesLeft;
};
std::vector<Message> Messages;
int32_t MessScale = 256;

// How long a message stays before the message programs exist.
constexpr int32_t MESSAGE_FRAMES = 90;

}  // namespace

void Mess_Add(const char* text, int32_t program, int32_t stacked, int32_t x, int32_t y) {
  Debug_Printf("Mess_Add \"%s\" (%d, %d, %d, %d)\n", text ? text : "", program, stacked, x, y);
  Messages.push_back(Message{text, MESSAGE_FRAMES});
}

void Mess_DeleteById(const char* text) {
  // Compares pointers, not characters: an entry goes only if it was added with this very pointer,
  // and all entries sharing it go together.
  std::erase_if(Messages, [text](const Message& m) { return m.id == text; });
}

void Mess_DeleteAll() { Messages.clear(); }

void Mess_Update() {
  for (Message& m : Messages) m.framesLeft--;
  // With a lifetime of 90, a message is still counted after 89 updates and goes in the 90th.
  std::erase_if(Messages, [](const Message& m) { return m.framesLeft <= 0; });
}

void Mess_Draw() {}

int32_t Mess_Count() { return static_cast<int32_t>(Messages.size()); }

void Mess_SetFont(const char* name, int32_t, int32_t, int32_t) {
  Debug_Printf("Mess_SetFont %s\n", name ? name : "");
}
void Mess_FreeFont() {}
void Mess_SetCurrentFont(const char*) {}
void Mess_SetColour(int32_t, int32_t, int32_t) {}
void Mess_SetScale(int32_t scale) { MessScale = scale; }
int32_t Mess_GetScale() { return MessScale; }
void Mess_SetJustify(int32_t) {}
void Mess_DrawString(int32_t x, int32_t y, const char* text, int32_t) {
  Debug_Printf("Mess_DrawString (%d, %d) %s\n", x, y, text ? text : "");
}
