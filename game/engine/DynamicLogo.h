// Replaceable logos: once a level is loaded, every placeholder logo texture is
// rebuilt from a logo bitmap of its width taken from the players' sponsor
// lists, starting at a random place in the list.
#pragma once
#include <cstdint>

struct SkaterRosterRow;

// A logo list: zero-terminated array of file names whose last digit before
// the period is the width class: 1 = 32 texels (type 0) .. 4 = 128 (type 3).
using LogoList = const char* const*;

constexpr int32_t LOGO_PLACEHOLDER_COUNT = 12;
extern const uint32_t LogoPlaceholderChecksums[LOGO_PLACEHOLDER_COUNT + 1];
constexpr int32_t LOGO_BUILTIN_LIST_SIZE = 20;
extern const char* const LogoBuiltInLists[2][LOGO_BUILTIN_LIST_SIZE + 1];
// Entries of a two-player merged list, without the terminator.
constexpr int32_t LOGO_MERGED_MAX = 98;
// The folder the logo bitmaps load from.
extern const char LogoSubDir[];

int32_t DynamicLogo_HasType(const char* name, int32_t type);
LogoList DynamicLogo_FindNext(LogoList position, LogoList wrapStart, int32_t type);
void DynamicLogo_ReplaceAll();

// The steps of the replacement, for the level loader and tests.
// Alternates entries of a and b into out (LOGO_MERGED_MAX + 1 slots); returns
// the entry count.
int32_t DynamicLogo_MergeLists(LogoList a, LogoList b, const char** out);
// The list the players' skaters give; a merged list is built in `merged`.
LogoList DynamicLogo_ChooseList(const SkaterRosterRow* roster, int32_t rows, const char** merged);
// The width class of a placeholder texture record (0..3).
int32_t DynamicLogo_TypeOfTexture(const void* textureRecord, uint32_t checksum);
void DynamicLogo_ReplaceFromList(LogoList list);

// Test seam: where each chosen logo goes (Main_LoadBMPTexture by default).
using LogoLoadFn = void (*)(uint32_t checksum, const char* fileName);
void DynamicLogo_SetLoadHook(LogoLoadFn load);
