#include "pc/pcinput.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/pad.h"
#include "game/frontend/front.h"
#include "game/skater/career.h"
#include "pc/D3dTimer.h"
#include "pc/WinMain.h"
#include "pc/config/config.h"
#include "pc/debug.h"
#include "pc/platform/keys.h"
#include "pc/touchpad.h"

const uint16_t KeySlotPadBits[KEY_MAP_SLOTS] = {
    PADW_TRIANGLE, PADW_CROSS, PADW_SQUARE, PADW_CIRCLE, PADW_UP, PADW_DOWN, PADW_LEFT,
    PADW_RIGHT,    PADW_L1,    PADW_L2,     PADW_R1,     PADW_R2, PADW_START, PADW_SELECT,
};

const InputAction InputActions[INPUT_ACTIONS] = {
    {"JUMP", 1, PADW_CROSS},      {"GRIND", 0, PADW_TRIANGLE}, {"GRAB", 2, PADW_SQUARE},
    {"KICK", 3, PADW_CIRCLE},     {"SPINLEFT", 8, PADW_L1},    {"NOLLIE", 9, PADW_L2},
    {"SPINRIGHT", 10, PADW_R1},   {"SWITCH", 11, PADW_R2},     {"UP", 4, PADW_UP},
    {"DOWN", 5, PADW_DOWN},       {"LEFT", 6, PADW_LEFT},      {"RIGHT", 7, PADW_RIGHT},
    {"PAUSE", 12, PADW_START},    {"CAMERA", 13, PADW_SELECT},
};

namespace {

enum : uint8_t {
  K_ENTER = 13,
  K_LEFT = 37,
  K_UP = 38,
  K_RIGHT = 39,
  K_DOWN = 40,
  K_SOFTA = 101,
  K_SOFTB = 102,
  K_SOFTC = 103,
  K_A = 30,
  K_S = 31,
  K_D = 32,
  K_SOFTD = 104,
  K_CALENDAR = 193,
  K_CONTACTS = 194,
  K_MESSAGING = 195,
  K_HOME = 196,
  K_RECORD = 197,
  K_WIRELESS = 198,
};
constexpr int32_t kStylusCode = 1;
constexpr int32_t kReturnCode = 28;      // also counts as Cross
constexpr int32_t kScreenshotCode = 67;  // screenshot-name search while held
constexpr int32_t kClearWordCode = 15;   // clears the typed word
constexpr size_t kTypedMax = 16;

// Slot order: Triangle, Cross, Square, Circle, Up, Down, Left, Right, L1, L2,
// R1, R2, Start, Select.
// The level lists before any configuration is read.
// Grind, push and grab: the soft keys (a controller's stick presses and
// right shoulder) and A, S and D; spin left on Wireless, nollie on Home.
constexpr KeyMap kInitialLevelMap = {{
    {K_SOFTC, K_A}, {K_ENTER}, {K_SOFTA, K_S}, {K_SOFTB, K_D}, {K_UP}, {K_DOWN}, {K_LEFT},
    {K_RIGHT}, {K_WIRELESS}, {K_HOME}, {K_CALENDAR}, {K_CONTACTS}, {K_RECORD}, {K_MESSAGING},
}};
// What a reset of the key map sets.
constexpr KeyMap kResetLevelMap = {{
    {K_SOFTC, K_A}, {K_SOFTD}, {K_SOFTA, K_S}, {K_SOFTB, K_D}, {K_UP}, {K_DOWN}, {K_LEFT},
    {K_RIGHT}, {K_CALENDAR}, {K_CONTACTS}, {K_MESSAGING}, {K_HOME}, {K_RECORD}, {},
}};
// Front end and park editor: fixed.
constexpr KeyMap kMenuMap = {{
    {K_HOME}, {K_ENTER}, {K_CALENDAR}, {K_CONTACTS}, {K_UP}, {K_DOWN}, {K_LEFT},
    {K_RIGHT}, {}, {}, {}, {}, {K_RECORD}, {K_MESSAGING},
}};

// The park editor: the menu keys, and the shoulder buttons it steps sets
// (L1, L2) and pieces (R1, R2) with, which the menus leave without a key:
// F1 to F4 as the editor's own prompts name them, and Page Up, Page Down,
// ']' and '['.
constexpr KeyMap kEditorMap = {{
    {K_HOME}, {K_ENTER}, {K_CALENDAR}, {K_CONTACTS}, {K_UP}, {K_DOWN}, {K_LEFT},
    {K_RIGHT}, {59, 201}, {60, 209}, {61, 27}, {62, 26}, {K_RECORD}, {K_MESSAGING},
}};

constexpr int32_t kJoypadDefaults[JOYPAD_VALUES] = {1, 4, 2, 0, 3, 6, 5, 7, -1, -1};
const char* const kJoypadKeys[JOYPAD_VALUES] = {"JUMP",      "GRIND",  "GRAB",  "KICK",  "SPINLEFT",
                                                "NOLLIE", "SPINRIGHT", "SWITCH", "PAUSE", "CAMERA"};
constexpr const char* kNoKeyName = "-?-";

// The ".XX." form of every code, for codes whose own name is shadowed.
char g_hexNames[256][8];
bool g_hexNamesBuilt = false;

std::string g_typed;
bool g_keyWasDown = false;
uint32_t g_keyWord = 0;

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* HexName(int32_t code) {
  if (!g_hexNamesBuilt) {
    for (int i = 0; i < 256; ++i) std::snprintf(g_hexNames[i], sizeof g_hexNames[i], ".%02X.", i);
    g_hexNamesBuilt = true;
  }
  return g_hexNames[code & 0xFF];
}

// The list as the file holds it: "-?-", or up to three names with commas.
std::string ListText(const KeyList list) {
  std::string text;
  for (int j = 0; j < 3 && list[j]; ++j) {
    if (j) text += ',';
    text += Input_GetSaveName(list[j]);
  }
  return text.empty() ? kNoKeyName : text;
}

std::vector<std::string> SplitTokens(const char* text) {
  std::vector<std::string> tokens;
  if (!*text) return {kNoKeyName};
  std::string cur;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == 0) {
      tokens.push_back(cur);
      cur.clear();
      if (*p == 0 || tokens.size() == 3) break;
    } else {
      cur += *p;
    }
  }
  return tokens;
}

// Some code is bound to two actions (every byte of every pair of lists).
bool HasDuplicate(const KeyMap& map) {
  for (int a = 0; a < INPUT_ACTIONS; ++a)
    for (int b = a + 1; b < INPUT_ACTIONS; ++b) {
      const KeyList& la = map.slots[InputActions[a].slot];
      const KeyList& lb = map.slots[InputActions[b].slot];
      for (int p = 0; p < KEY_LIST_SIZE; ++p)
        for (int q = 0; q < KEY_LIST_SIZE; ++q)
          if (la[p] && la[p] == lb[q]) return true;
    }
  return false;
}

void ResetBindings() {
  Input_InitKeyMap();
  PCINPUT_Save();
}

}  // namespace

int32_t InputMode = INPUT_MODE_FRONTEND;
KeyMap LevelKeyMap = kInitialLevelMap;
KeyMap FrontEndKeyMap = kMenuMap;
KeyMap EditorKeyMap = kEditorMap;
KeyMap* CurrentKeyMap = &FrontEndKeyMap;
int32_t JoypadValues[JOYPAD_VALUES] = {1, 4, 2, 0, 3, 6, 5, 7, -1, -1};
uint16_t PadWords[2];
InputStylus InputStylusState;
uint16_t InjectedPadButton = 0;
uint8_t InjectBlockCounter = 0;
uint8_t StylusSuppressed = 0;
int32_t KeyboardConfigFlag = 0;

const char* const KeyNames[256] = {
    "-?-", "ESC", "1", "2 ", "3", "4", "5", "6",  // 0
    "7", "8", "9", "0", "-", "Enter", "BACK", "TAB",  // 8
    "Q", "W", "E", "R", "T", "Y", "U", "I",  // 16
    "O", "P", "LBRACE", "RBRACE", "RETURN", "LCTRL", "A", "S",  // 24
    "D", "F", "G", "H", "J", "Left", "Up", "Right",  // 32
    "Down", "Tilde", "LSHIFT", "BKSLASH", "Z", "X", "C", "V",  // 40
    "B", "N", "M", "COMMA", ".", "/", "RSHIFT", "STAR",  // 48
    "LALT", "SPACE", "CAPITAL", "F1", "F2", "F3", "F4", "F5",  // 56
    "F6", "F7", "F8", "F9", "F10", "NUMLOCK", "SCROLL", "PAD7",  // 64
    "PAD8", "PAD9", "PAD-", "PAD4", "PAD5", "PAD6", "PAD+", "PAD1",  // 72
    "PAD2", "PAD3", "PAD0", "PadDel", ".54.", ".55.", "OEM_102", "F11",  // 80
    "F12", ".59.", ".5A.", ".5B.", ".5C.", ".5D.", ".5E.", ".5F.",  // 88
    "*60", ".61.", ".62.", ".63.", "F13", "SoftA", "SoftB", "SoftC",  // 96
    "SoftD", ".69.", ".6A.", ".6B.", ".6C.", ".6D.", ".6E.", ".6F.",  // 104
    "KANA", ".71.", ".72.", "ABNT_C1", ".74.", ".75.", ".76.", ".77.",  // 112
    ".78.", ".79.", "CONVERT", ".7B.", ".7C.", ".7D.", "NOCONVERT", ".7F.",  // 120
    ".80.", ".81.", ".82.", "YEN", "ABNT_C2", ".85.", ".86.", ".87.",  // 128
    ".88.", ".89.", ".8A.", ".8B.", ".8C.", "PADEQ", ".8E.", ".8F.",  // 136
    "PREVTRK", "AT", "COLON", "UNDERLINE", "KANJI", "STOP", "AX", ".97.",  // 144
    ".98.", "NEXTTRK", ".9A.", ".9B.", "PADENTR", "RCTRL", ".9E.", "MUTE",  // 152
    "CALC", "PLAYPAUSE", ".A2.", "MEDIASTOP", ".A4.", ".A5.", ".A6.", ".A7.",  // 160
    ".A8.", ".A9.", "VOLDOWN", ".AB.", ".AC.", ".AD.", ".AE.", "VOLUMEUP",  // 168
    ".B0.", ".B1.", "WEBHOME", "PADCOMMA", ".B4.", "PAD/", ".B6.", "SYSRQ",  // 176
    "RALT", ".B0.", ".BA.", ".BB.", ".BC.", ".BD.", ".BE.", ".BF.",  // 184
    ".C0.", "Calendar", "Contacts", "Messaging", "Home", "Record", "Wireless", "HOME",  // 192
    "UP", "PGUP", ".CA.", "LEFT", ".CC.", "RIGHT", ".CE.", "END",  // 200
    "DOWN", "PGDOWN", "INS", "DEL", ".D4.", ".D5.", ".D6.", ".D7.",  // 208
    ".D8.", ".D9.", ".DA.", "LWIN", "RWIN", "APPS", ".DE.", "POWER",  // 216
    "SLEEP", ".E1.", ".E2.", ".E3.", "WAKE", "WEBSEARCH", "WEBFAV", "WEBREF",  // 224
    ".E8.", "WEBSTOP", "WEBFWD", "WEBBACK", "MYCOMPUTER", "MAIL", "MEDIASLCT", ".EF.",  // 232
    ".F0.", ".F1.", ".F2.", ".F3.", ".F4.", ".F5.", ".F6.", ".F7.",  // 240
    ".F8.", ".F9.", ".FA.", ".FB.", ".FC.", ".FD.", ".FE.", ".FF.",  // 248
};

const int8_t KeyChars[256] = {
    'x', 27, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8, 9,  // 0
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', '\r', 0, 'A', 'S',  // 16
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '\'', 0, 0, '\\', 'Z', 'X', 'C', 'V',  // 32
    'B', 'N', 'M', ',', '.', '/', 0, '*', 0, ' ', 0, 0, 0, 0, 0, 0,  // 48
    0, 0, 0, 0, 0, 0, 0, '7', '8', '9', '-', '4', '5', '6', '+', '1',  // 64
    '2', '3', '0', '.', '\r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 96
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 112
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 128
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\r', 0, 0, 0, 0, 0,  // 144
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 160
    0, 0, 0, '/', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 176
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 192
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 208
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 224
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 240
};

void InitDirectInput(HWND window, HINSTANCE) {
  Career_ResetPlayerSlot(0);
  Career_ResetPlayerSlot(1);
  Input_InitKeyMap();
  PCINPUT_Load();
  GXOpenInput();
  SetCapture(window);
  Debug_Printf("InitDirectInput()\n");
}

void Input_Close() {
  GXCloseInput();
  ReleaseCapture();
}

void Input_SetMode(int32_t mode) {
  InputMode = mode;
  if (mode == INPUT_MODE_LEVEL)
    CurrentKeyMap = &LevelKeyMap;
  else if (mode == INPUT_MODE_EDITOR)
    CurrentKeyMap = &EditorKeyMap;
  else
    CurrentKeyMap = &FrontEndKeyMap;
  if (mode == INPUT_MODE_FRONTEND || mode == INPUT_MODE_EDITOR)
    MenuPc_ResetStylus();
  else if (mode == INPUT_MODE_LEVEL)
    MENUPC_Close();
}

int32_t Input_IsKeyDown(int32_t code) {
  if (code >= KEY_SOFT_A && code <= KEY_SOFT_D) {
    uint8_t b[TOUCH_BUTTONS];
    TouchPad_GetButtons(&b[0], &b[1], &b[2], &b[3]);
    return b[code - KEY_SOFT_A] ? 1 : 0;
  }
  return (GetAsyncKeyState(code) & 0x8000) ? 1 : 0;
}

int32_t Input_IsKeyDownByte(int32_t code) { return Input_IsKeyDown(code & 0xFF); }

int32_t Input_AnyKeyDown(const uint8_t* keyList) {
  if (!keyList) return 0;
  for (int j = 0; j < KEY_LIST_SIZE && keyList[j]; ++j)
    if (Input_IsKeyDown(keyList[j])) return 1;
  return 0;
}

int32_t Input_FirstKeyDown() {
  for (int32_t code = 8; code <= 207; ++code)
    if (Input_IsKeyDown(code)) return code;
  return 0;
}

int8_t Input_KeyToChar(int32_t code) { return KeyChars[code & 0xFF]; }

const char* Input_GetKeyName(int32_t code) { return KeyNames[code & 0xFF]; }

int32_t Input_LookupKeyName(const char* token) {
  if (!token) return -1;
  for (int32_t code = 0; code < 256; ++code)
    if (EqualNoCase(token, KeyNames[code])) return code;
  // ".XX.": how a code whose name another code shadows is written.
  if (std::strlen(token) == 4 && token[0] == '.' && token[3] == '.') {
    int hi = HexDigit(token[1]), lo = HexDigit(token[2]);
    if (hi >= 0 && lo >= 0 && (hi << 4 | lo) != 0) return hi << 4 | lo;
  }
  return -1;
}

const char* Input_GetSaveName(int32_t code) {
  code &= 0xFF;
  // "Up" and "UP", "Home" and "HOME", ... compare equal, so the later code
  // of such a pair would load back as the earlier one.
  if (code == 0 || Input_LookupKeyName(KeyNames[code]) == code) return KeyNames[code];
  return HexName(code);
}

void Input_InjectPadButton(uint16_t value) {
  // A later injection in the same frame replaces an earlier one.
  if (InjectBlockCounter < 1) InjectedPadButton = value;
}

void Input_OnMouseMessage(UINT msg, LPARAM position) {
  if (msg == WM_LBUTTONDOWN) InputStylusState.down = 1;
  if (msg == WM_LBUTTONUP) InputStylusState.down = 0;
  InputStylusState.x = static_cast<int16_t>(position & 0xFFFF);
  InputStylusState.y = static_cast<int16_t>((position >> 16) & 0xFFFF);
}

void Input_ReadPad() {
  PadWords[0] = PadWords[1] = 0;
  uint16_t word = 0;
  const KeyMap& map = CurrentKeyMap ? *CurrentKeyMap : FrontEndKeyMap;
  for (int s = 0; s < KEY_MAP_SLOTS; ++s)
    if (Input_AnyKeyDown(map.slots[s])) word |= KeySlotPadBits[s];
  if (GamePaused && Input_IsKeyDown(K_ENTER)) word |= PADW_CROSS;
  if (InputMode == INPUT_MODE_LEVEL) {
    // While a pause menu is up and no key is held, a stylus touch clears the
    // key input.
    if (Input_IsKeyDown(kStylusCode) && StylusSuppressed) word = 0;
    if (!GamePaused)
      StylusSuppressed = 0;
    else if (word == 0)
      StylusSuppressed = 1;
  }
  if (InjectedPadButton) {
    word |= InjectedPadButton;
    InjectedPadButton = 0;
  }
  if (InjectBlockCounter > 0) --InjectBlockCounter;
  if (Input_IsKeyDown(kReturnCode)) word |= PADW_CROSS;
  PadWords[CurrentPlayerIndex == 1 ? 1 : 0] = word;
  if (StylusLayerActive)
    MenuPc_ShowMousePos(InputStylusState.x, InputStylusState.y, InputStylusState.down);
}

void Input_Update() {
  // The handheld's reads are the keys' state now; here that state comes with
  // the window system's events, which only a frame's present pumps otherwise,
  // so a loop that waits for a release without drawing would never see it.
  MSG pending;
  PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
  Input_ReadPad();
  // Once per read while held: the key state only changes between frames,
  // so waiting here for the key to come up would never end.
  if (Input_IsKeyDown(kScreenshotCode)) D3D_NextScreenshotName();
}

uint32_t Input_GetPadWords() {
  for (PadRecord& p : PadRecords) p.type = PAD_TYPE_DIGITAL;
  return static_cast<uint32_t>(PadWords[0]) | static_cast<uint32_t>(PadWords[1]) << 16;
}

void Input_InitKeyMap() {
  LevelKeyMap = kResetLevelMap;
  for (int i = 0; i < JOYPAD_VALUES; ++i) JoypadValues[i] = kJoypadDefaults[i];
}

void Input_SetKeyboardConfigFlag(int32_t value) { KeyboardConfigFlag = value; }

void PCINPUT_Load() {
  Debug_Printf("PCINPUT_Load \n");
  char value[CONFIG_VALUE_SIZE];
  for (int i = 0; i < JOYPAD_VALUES; ++i) {
    char def[16];
    std::snprintf(def, sizeof def, "%d", static_cast<int>(JoypadValues[i]));
    Config_GetString("JOYPAD", kJoypadKeys[i], def, value);
    int parsed;
    if (std::sscanf(value, "%d", &parsed) == 1) JoypadValues[i] = parsed;
  }
  for (int i = 0; i < JOYPAD_VALUES; ++i) {
    bool ok = JoypadValues[i] >= -1 && JoypadValues[i] <= 32;
    for (int k = i + 1; ok && k < JOYPAD_VALUES; ++k)
      if (JoypadValues[i] != -1 && JoypadValues[i] == JoypadValues[k]) ok = false;
    if (!ok) {
      ResetBindings();
      return;
    }
  }

  // The whole map is built first and checked as a whole, so that a file may
  // swap two actions' keys.
  KeyMap next = LevelKeyMap;
  for (const InputAction& action : InputActions) {
    KeyList& list = next.slots[action.slot];
    std::string def = ListText(LevelKeyMap.slots[action.slot]);
    Config_GetString("KEYBOARD", action.name, def.c_str(), value);
    // Token j sets byte j; "-?-" leaves the byte as it is, and so are the
    // bytes past the last token. The fourth byte always ends the list.
    list[KEY_LIST_SIZE - 1] = 0;
    const std::vector<std::string> tokens = SplitTokens(value);
    for (size_t j = 0; j < tokens.size() && j + 1 < KEY_LIST_SIZE; ++j) {
      if (tokens[j] == kNoKeyName) continue;
      int32_t code = Input_LookupKeyName(tokens[j].c_str());
      if (code <= 0) {
        ResetBindings();
        return;
      }
      list[j] = static_cast<uint8_t>(code);
    }
  }
  if (HasDuplicate(next)) {
    ResetBindings();
    return;
  }
  LevelKeyMap = next;
}

void PCINPUT_Save() {
  for (int i = 0; i < JOYPAD_VALUES; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(JoypadValues[i]));
    Config_SetString("JOYPAD", kJoypadKeys[i], text);
  }
  for (const InputAction& action : InputActions)
    Config_SetString("KEYBOARD", action.name, ListText(LevelKeyMap.slots[action.slot]).c_str());
}

int32_t Input_WaitKeyPress() {
  // The key state follows the window's event pump, so the waits pump it.
  MSG m;
  // A stop request ends the wait with no key.
  while (Input_FirstKeyDown() && !WinMain_CloseRequested()) PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  int32_t code = 0;
  while (!WinMain_CloseRequested() && (code = Input_FirstKeyDown()) == 0) PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  return code;
}

int32_t Input_MatchTypedWord(const char* word) {
  int32_t code = Input_FirstKeyDown();
  bool clear = Input_IsKeyDown(kClearWordCode) || code == kClearWordCode;
  if (clear) {
    g_typed.clear();
  } else if (code && !g_keyWasDown && g_typed.size() < kTypedMax) {
    char c = static_cast<char>(Input_KeyToChar(code));
    if (c) g_typed += c;
  }
  g_keyWasDown = code != 0;
  if (word && !g_typed.empty() && EqualNoCase(g_typed.c_str(), word)) {
    g_typed.clear();
    return 1;
  }
  return 0;
}

void Input_SetCursorPos(int32_t x, int32_t y) { SetCursorPos(x, y); }

void Input_ClearPadPressed() {
  for (PadRecord& p : PadRecords) Pad_ClearPressed(&p);
}

void Input_SetKeyWord(uint32_t value) { g_keyWord = value; }

void Input_ResetForTest() {
  InputMode = INPUT_MODE_FRONTEND;
  LevelKeyMap = kInitialLevelMap;
  CurrentKeyMap = &FrontEndKeyMap;
  for (int i = 0; i < JOYPAD_VALUES; ++i) JoypadValues[i] = kJoypadDefaults[i];
  PadWords[0] = PadWords[1] = 0;
  InputStylusState = InputStylus{};
  InjectedPadButton = 0;
  InjectBlockCounter = 0;
  StylusSuppressed = 0;
  KeyboardConfigFlag = 0;
  g_typed.clear();
  g_keyWasDown = false;
  g_keyWord = 0;
}
