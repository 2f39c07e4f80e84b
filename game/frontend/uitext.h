// The user-interface texts, by fixed row number. Until the whole table is
// written only the rows the level code shows carry their texts; every other
// row is empty. "&" marks a line break; colour escapes are font characters.
#pragma once
#include <array>
#include <cstdint>

constexpr int32_t UI_TEXT_ROWS = 549;
extern const std::array<const char*, UI_TEXT_ROWS> UiTextTable;

enum : int32_t {
  UITEXT_PERFECT = 37,
  UITEXT_SLOPPY = 38,
  UITEXT_CASH_250 = 99,
  UITEXT_CASH_50 = 100,
  UITEXT_CASH_100 = 101,
  UITEXT_BLUE_STEALS = 196,
  UITEXT_LOADING = 225,
  UITEXT_RED_STEALS = 197,
  UITEXT_SKATE_S = 474,  // then K, A, T, E
};
