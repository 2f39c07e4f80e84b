/*
 * Builds the text table at compile time as a constant array indexed by row number.
 */
#include "game/frontend/uitext.h"

namespace {
constexpr std::array<const char*, UI_TEXT_ROWS> BuildTable() {
  std::array<const char*, UI_TEXT_ROWS> t{};
  // Blanks the whole table first, so a row not assigned below reads as an empty string instead of
  // a null pointer.
  for (const char*& row : t) row = "";
  t[UITEXT_PERFECT] = "Perfect";
  t[UITEXT_SLOPPY] = "Sloppy";
  t[UITEXT_CASH_250] = "250 Bucks!!!";
  t[UITEXT_CASH_50] = "50 Bucks";
  t[UITEXT_CASH_100] = "100 Bucks!";
  t[UITEXT_BLUE_STEALS] = "blue steals!";
  t[UITEXT_RED_STEALS] = "red steals!";
  t[UITEXT_LOADING] = "Loading...";
  t[UITEXT_SKATE_S] = "S";
  t[UITEXT_SKATE_S + 1] = "K";
  t[UITEXT_SKATE_S + 2] = "A";
  t[UITEXT_SKATE_S + 3] = "T";
  t[UITEXT_SKATE_S + 4] = "E";
  return t;
}
}  // namespace

constexpr std::array<const char*, UI_TEXT_ROWS> UiTextTable = BuildTable();
