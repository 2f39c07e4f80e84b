// Model files with animations written by the content library, loaded into
// spool regions, and animated objects on them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "game/engine/decomp.h"
#include "game/engine/item.h"
#include "game/engine/m3dutils.h"
#include "tests/models/models_fixture.h"
#include "tools/content/anim_writer.h"

// Gives animation tests a way to write a model file, load it into a spool region and place objects
// on it. Load returns the region that NewSuper takes, and the fixture owns the objects until
// TearDown deletes them. The helper below the class builds small files to load, with one box model
// and one item for each part.
class AnimFixture : public ModelsFixture {
 protected:
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : DebugCapture::Lines()) std::fprintf(stderr, "report: %s", l.c_str());
    // The objects go before the base class tears down the state they refer to.
    for (CSuper* s : supers) delete s;
    supers.clear();
    ModelsFixture::TearDown();
  }
  // Gives -1 if the request is refused, the region is not found or it is still loading after the
  // sync, so tests check for r >= 0 first.
  int32_t Load(const std::string& name, const psxw::File& f) {
    WriteModel(name, f);
    if (Spool_PSX(name.c_str(), SPOOL_MODE_MODEL, 0, 1) < 0) return -1;
    Spool_Sync();
    const int32_t r = Spool_FindRegion(name.c_str());
    return r >= 0 && SpoolRegions[r].state != SPOOL_STATE_LOADING ? r : -1;
  }
  CSuper* NewSuper(int32_t region, uint16_t anim = 0, int16_t frame = 0) {
    CSuper* s = new CSuper();
    s->mRegion = uint8_t(region);
    s->mAnim = anim;
    s->mFrame = frame;
    supers.push_back(s);
    return s;
  }
  std::vector<CSuper*> supers;
};

// A two-part file whose animation chunk holds the given animations.
inline psxw::File TwoPartFile(const std::vector<psxw::Anim>& anims, bool compressed,
                              std::vector<uint16_t> parents = {0, 0}) {
  psxw::File f;
  f.models.push_back(psxw::BoxModel(-5, -5, -5, 5, 5, 5, 0x808080, -1, 0xB0000001u));
  f.models.push_back(psxw::BoxModel(-5, -5, -5, 5, 5, 5, 0x808080, -1, 0xB0000002u));
  // Parents beyond the first two add a part each.
  for (size_t i = 2; i < parents.size(); i++) {
    f.models.push_back(psxw::BoxModel(-5, -5, -5, 5, 5, 5, 0x808080, -1, 0xB0000003u + uint32_t(i)));
  }
  for (size_t i = 0; i < f.models.size(); i++) {
    psxw::Item it;
    it.model = uint16_t(i);
    f.items.push_back(it);
  }
  f.chunks.push_back(psxw::AnimChunk(anims, compressed));
  f.chunks.push_back(psxw::HierChunk(parents));
  return f;
}
