// The trick database: the catalogue of tricks the career and the trick
// screens work with. Only what the career reset needs stands here so far.
#pragma once
#include <cstdint>

#include "game/engine/mem.h"

struct SkaterProgress;

class TrickDatabase : public CClass {
 public:
  TrickDatabase();
  ~TrickDatabase() override;
  int32_t GetCount();
};

// Gives roster skater `skater` every trick of its default key table and
// returns its progress record.
SkaterProgress* TrickDB_GiveDefaultTricks(TrickDatabase* db, int32_t skater, int32_t alternate);
// Builds the skater's trick configuration (the costume-2 one when alternate)
// from its key table.
void TrickDB_BuildSkaterTricks(TrickDatabase* db, int32_t skater, int32_t alternate);
