// The user-interface texts, by fixed row number, in one constant array that
// runs on into null-closed lists: the skater biographies, then the short
// message lists of the levels. "&" marks a line break (text boxes and
// dialogs); colour escapes are font characters.
#pragma once
#include <cstdint>

constexpr int32_t UI_TEXT_ROWS = 549;
constexpr int32_t UI_TEXT_LINES = 656;
extern const char* const UiTextLines[UI_TEXT_LINES];

// Where each roster row's biography list and each level message list begins.
constexpr int32_t UITEXT_BIO_FIRST[20] = {549, 553, 556, 559, 562, 565, 568, 571, 574, 577,
                                          579, 582, 585, 587, 589, 591, 593, 595, 598, 601};
constexpr int32_t UITEXT_LEVEL_MESSAGES_FIRST[8] = {604, 609, 615, 623, 630, 639, 644, 650};

// Row lookup: a row outside 0..548 is reported and reads as "".
struct UiTextTableView {
  const char* operator[](int32_t row) const;
};
extern const UiTextTableView UiTextTable;

enum : int32_t {
  UITEXT_WINNER = 1,
  UITEXT_LOSER = 2,
  UITEXT_PERFECT = 37,
  UITEXT_SLOPPY = 38,
  UITEXT_SELECT = 86,
  UITEXT_ACCEPT = 87,
  UITEXT_BACK = 88,
  UITEXT_CHANGE = 89,
  UITEXT_YES = 94,
  UITEXT_NO = 95,
  UITEXT_CASH_250 = 99,
  UITEXT_CASH_50 = 100,
  UITEXT_CASH_100 = 101,
  UITEXT_DEMO_MODE = 123,
  // The park editor's menus and hints.
  UITEXT_EDITOR_MENU_FIRST = 359,   // Continue .. Exit Editor, in the menu's order
  UITEXT_EDITOR_THEME_FIRST = 367,  // the four themes
  UITEXT_EDITOR_SIZE_FIRST = 371,   // the five grid sizes
  UITEXT_EDITOR_ERASE_PARK = 376,
  UITEXT_EDITOR_SAVE_BEFORE_QUIT = 377,
  UITEXT_EDITOR_PARK_FULL = 379,
  UITEXT_GAP_MENU_FIRST = 380,      // Name Gap, Set Point Value, Set Gap Type, Adjust
  UITEXT_GAP_TYPE_FIRST = 384,      // Air, Rail, Manual, Wallride gap
  UITEXT_GAP_NAME_PROMPT = 388,
  UITEXT_GAP_DONE = 389,
  UITEXT_EDITOR_HINT_FIRST = 390,   // hint kinds 0..3 (kind 4 is row 379)
  UITEXT_BLUE_STEALS = 196,
  UITEXT_RED_STEALS = 197,
  UITEXT_LOADING = 225,
  UITEXT_SKATE_S = 474,  // then K, A, T, E
  UITEXT_SHUTDOWN = 538,
  UITEXT_LOAD_FAILED = 539,
  UITEXT_CONTINUE_PROMPT = 540,
  UITEXT_EMPTY_PARK = 546,
  UITEXT_UNSAVED_PARK = 547,
  UITEXT_NO_SAVED_PARKS = 548,
};
