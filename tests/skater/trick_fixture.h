// Skater tests with a trick table: a set written by the content library,
// loaded into heap 1 as the game loads "tricks.bin".
#pragma once
#include <cstring>
#include <map>
#include <string>

#include "game/engine/mem.h"
#include "game/skater/trickdb.h"
#include "game/skater/tricktable.h"
#include "game/skater/trickscript.h"
#include "pc/platform/gamemem.h"
#include "tests/skater/skater_fixture.h"
#include "tools/content/trick_asm.h"
#include "tools/content/tricks_writer.h"

namespace sktest {

class TrickTest : public SkaterTest {
 protected:
  void TearDown() override {
    Physics_UnloadGTricks();
    SkaterTest::TearDown();
  }

  // Loads a set; false when the table refuses it.
  bool Load(const tricksw::TrickSet& set) {
    image_ = tricksw::Write(set);
    // The code ends the image: its labels, assembled at the writer's base.
    const uint32_t base = uint32_t(image_.size() - trickasm::Assemble(set.code, 0).bytes.size());
    labels_ = trickasm::Assemble(set.code, base).labels;
    return LoadBytes(image_);
  }
  bool LoadBytes(const std::vector<uint8_t>& bytes) {
    Physics_UnloadGTricks();
    auto* block = static_cast<uint8_t*>(Mem_Alloc(uint32_t(bytes.size()), 1, 1));
    std::memcpy(block, bytes.data(), bytes.size());
    return GTricks_Adopt(block, int32_t(bytes.size()));
  }
  // A set holding only scripts (every index points at the first label).
  static tricksw::TrickSet Scripts(const std::string& code, const std::string& first) {
    tricksw::TrickSet set;
    set.code = code;
    set.grindDefault = first;
    set.bails = {first};
    return set;
  }
  // Image offset and game-memory address of a label of the loaded set.
  int32_t Id(const std::string& label) const { return int32_t(labels_.at(label)); }
  uint32_t Addr(const std::string& label) const { return GTricks_ScriptAddress(Id(label)); }
  bool LoadScripts(const std::string& code, const std::string& first) {
    return Load(Scripts(code, first));
  }
  uint32_t Offset(const uint8_t* p) const { return GameMem_Offset(p); }

  std::vector<uint8_t> image_;
  std::map<std::string, uint32_t> labels_;
};

}  // namespace sktest
