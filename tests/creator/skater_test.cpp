// The custom skater whole: the slot texture rules, a record built into a
// dressed model (sync and through the texture spooler), the kept textures,
// the body size, and the manager's per-skater copies of the default body.
#include <map>

#include "game/creator/create_spool.h"
#include "game/creator/custmgr.h"
#include "game/engine/Spooler.h"
#include "game/engine/fileio.h"
#include "game/engine/utils.h"
#include "game/skater/mech.h"
#include "game/skater/trickdb.h"
#include "pc/d3dtexpcport.h"
#include "tests/creator/creator_fixture.h"
#include "tools/content/body_writer.h"

namespace {

// Fixture for whole-skater builds. It holds each built skater in a list until a test frees it, so
// one left over by a failed assertion is still deleted in TearDown.
class CustomBuild : public CreatorTest {
 protected:
  void SetUp() override {
    CreatorTest::SetUp();
    Create_ClearSpooler();
    Spooler_Create();
  }
  // Skaters go first, while the texture spooler, the file spooler and the base fixture's state
  // still exist, because a skater can have requests waiting there. The base TearDown runs last for
  // the same reason.
  void TearDown() override {
    for (CustomSkater* s : skaters) delete s;
    skaters.clear();
    Create_ReleaseSpooler();
    Spooler_Destroy();
    FileIO_SetSubDir("");
    CreatorTest::TearDown();
  }
  // The demo's sets with their "skatedit\" files, the default body, and
  // records 0..3 from a seeded generator.
  void DemoContent() {
    // The database comes first: Create_InitRecord picks each record's sets from it.
    DemoDb();
    for (const std::string& name : cretexw::TextureFiles(cretexw::Demo())) {
      const std::vector<uint8_t> bmp = cretexw::TextureBitmap(name);
      WriteBytes("data/skatedit/" + name, bmp.data(), bmp.size());
    }
    WriteModel("qz7def", bodyw::DefaultBody());
    WriteData("qz7def.psh", bodyw::DefaultBodyPartList());
    WriteData("anims_fe.psh", bodyw::AnimPartList());
    TrickDatabase* tricks = new TrickDatabase();
    // The fixed seed gives the records the same random looks on each run. The trick database is
    // needed just for the record set-up and is deleted straight after.
    Utils_SeedRand(UTILS_LEVEL_SEED);
    for (int32_t i = 0; i < CUSTOM_RECORDS; i++) Create_InitRecord(i, db, tricks);
    delete tricks;
  }
  // Loads the default body for this digit, then builds the record on it. The model has to be
  // loaded first because the build takes its parts from that region. Returns null if the build
  // fails, and then nothing is added to the list.
  CustomSkater* Build(int32_t record, int32_t digit, int32_t async = 0) {
    CustomSkaterManager m;
    m.LoadDefaultModel(record, 0, digit);
    CustomSkater* s = Create_NewWorkingSkater(record, digit, async, nullptr, db);
    if (s) skaters.push_back(s);
    return s;
  }
  // An async build with every texture through the spooler.
  CustomSkater* BuildAndSpool(int32_t record, int32_t digit) {
    CustomSkater* s = Build(record, digit, 1);
    // The release call also moves the spooler on, and returns non-zero once the files are in and
    // the buffers are gone. The limit of 1000 steps turns a stalled load into a failed check
    // instead of a hang.
    for (int steps = 0; s && !Create_ReleaseBuildBuffers(1, &s) && steps < 1000; steps++) {
    }
    return s;
  }
  void Free(CustomSkater* s) {
    // Taken off the list before it is freed, or TearDown would delete it a second time. The skater
    // must come from Build, since erasing an entry that is not in the list is undefined.
    skaters.erase(std::find(skaters.begin(), skaters.end(), s));
    Create_FreeSkater(s);
  }
  // A set's file name as a slot takes it: a toned name gets the skin tone.
  static std::string Toned(const TextureSet* set, int part, int tone) {
    std::string n = set->mParts[part]->mName;
    // Character 7 of a name is its tone digit, counted from '1', and '0' marks a texture without
    // tones. With tone 2 a '1' there becomes '3', while a '0' stays.
    if (n.size() > 7 && n[7] != '0') n[7] = char('1' + tone);
    return n;
  }
  // The reverse of Toned: a '1' at character 7 of the head's first texture is tone 0, a '3' is
  // tone 2.
  static int FaceTone(const TextureSet* head) { return head->mParts[0]->mName[7] - '1'; }
  // The first set of a kind whose second-part flag is `second`.
  int32_t SetWith(int32_t kind, int8_t second) {
    // Hidden sets are passed over, and the result is the set's id as records store it, not its
    // place in the array. It is -1 when no set fits, which callers must check.
    for (int32_t i = 0; i < db->mTextureSetCount; i++) {
      const TextureSet& s = db->mTextureSets[i];
      if (s.mKind == kind && s.mSecondPart == second && !s.mHidden) return s.mId;
    }
    return -1;
  }
  std::vector<CustomSkater*> skaters;
};

// A small body for the slot rules: named parts whose faces wear given
// textures of given sizes.
struct SmallBody {
  struct Part {
    const char* name;
    std::vector<int> textures;  // one per face, cycling
  };
  std::vector<int> sizes;  // per texture: width = height
  std::vector<Part> parts;

  // Makes one palette and one texture per size and one box model per part. Texture t is filled
  // with the index t and has its own colour and checksum, so no two can be mistaken for each
  // other.
  psxw::File File() const {
    psxw::File f;
    for (size_t t = 0; t < sizes.size(); t++) {
      psxw::Palette p;
      p.checksum = 0x97E00000u + uint32_t(t);
      p.colours.assign(256, uint16_t(0x0421 * (t + 1)));
      f.palettes256.push_back(p);
      psxw::Texture tex;
      tex.colours = 256;
      tex.palette = p.checksum;
      tex.index = uint32_t(t);
      tex.width = tex.height = uint16_t(sizes[t]);
      tex.texels.assign(size_t(sizes[t] * sizes[t]), uint8_t(t));
      f.textures.push_back(tex);
      f.textureChecksums.push_back(Checksum(int(t)));
    }
    for (size_t i = 0; i < parts.size(); i++) {
      psxw::Model m = psxw::BoxModel(-5, -5, -5, 5, 5, 5, 0x808080, parts[i].textures[0], 0xC9000000u + uint32_t(i));
      for (size_t k = 0; k < m.faces.size(); k++) {
        // Faces take the part's textures in turn: for the list 0, 1, 2 the faces wear 0, 1, 2, 0
        // and so on. A part must have at least as many faces as textures, or the last ones are
        // never worn.
        m.faces[k].texture = uint32_t(parts[i].textures[k % parts[i].textures.size()]);
        // The last texel of the texture, 31 for a size of 32, so each face spans the whole
        // texture. It is stored in a byte, so sizes may not go above 256.
        const uint8_t s = uint8_t(sizes[size_t(m.faces[k].texture)] - 1);
        const uint8_t uv[8] = {0, 0, s, 0, 0, s, s, s};
        std::memcpy(m.faces[k].uv, uv, 8);
      }
      f.models.push_back(m);
      psxw::Item it;
      // Item i shows model i, and List names the parts in the same order. That shared order is
      // what ties a part name to its box.
      it.model = uint16_t(i);
      f.items.push_back(it);
    }
    return f;
  }
  // All parts go under the single variant name "only", so variant 0 of any group finds its parts.
  std::string List() const {
    std::vector<std::pair<std::string, std::string>> l;
    for (const Part& p : parts) l.emplace_back("only", p.name);
    return psxw::PartList("qz7def", l);
  }
  // Used both when the file is written and for the expected results, so a test can name a texture
  // by its index.
  static uint32_t Checksum(int t) { return 0xC7E00000u + uint32_t(t); }
};

}  // namespace

TEST_F(CustomBuild, SlotTexturesAreFoundByTheirPartRules) {
  // Textures: 0 face 32, 1 cap 8, 2 band 16 (all on the head); 3 chest
  // only, 4 shared chest/bicep, 5 bicep only, 6 bicep and forearm.
  SmallBody body;
  body.sizes = {32, 8, 16, 16, 16, 16, 16};
  body.parts = {{"head", {0, 1, 2}},
                {"chest", {3, 4}},
                {"left_bicep", {4, 5, 6}},
                {"left_forearm", {6}},
                {"left_hand", {6}}};
  WriteModel("qz7def", body.File());
  WriteData("qz7def.psh", body.List());
  WriteData("anims_fe.psh", bodyw::AnimPartList());
  CustomSkaterManager m;
  // Index 0 matters here: a copy's checksums are the file's plus the index, so with 0 they stay
  // equal to SmallBody::Checksum.
  m.LoadDefaultModel(0, 0, 0);
  ASSERT_EQ(Spool_FindRegion("qz7def0"), m.mRegions[0]);
  CustomSkater* s = new CustomSkater(0, 0, nullptr);
  skaters.push_back(s);
  // Variants 0 ("only") show every part; the build itself is short of parts.
  s->CreateBuildRegion(0);
  // The texture wanted is one worn by part a but not by b, nor by c when it is given. The chest
  // has 3 and 4 and the bicep 4, 5 and 6, so chest without bicep leaves 3.
  struct Case {
    const char *a, *b, *c;
    uint32_t want;
  } cases[] = {
      {"chest", "left_bicep", nullptr, SmallBody::Checksum(3)},
      // Two bicep textures not in the chest: the last one wins, reported.
      {"left_bicep", "chest", nullptr, SmallBody::Checksum(6)},
      {"left_bicep", "chest", "left_forearm", SmallBody::Checksum(5)},
      // A part with one texture gives it without a look at the others.
      {"left_forearm", "left_hand", nullptr, SmallBody::Checksum(6)},
  };
  for (const Case& c : cases) {
    ClearLines();
    EXPECT_EQ(s->FindUniqueChecksum(c.a, c.b, c.c), c.want) << c.a << " " << c.b;
  }
  // The loop clears the report lines before each case, so the ambiguous one is run again alone to
  // check its message.
  ClearLines();
  s->FindUniqueChecksum("left_bicep", "chest", nullptr);
  EXPECT_TRUE(Saw("Texture to replace in left_bicep but not in chest is not unique"));
  ClearLines();
  EXPECT_EQ(s->FindUniqueChecksum("left_hand", "left_forearm", "chest"), SmallBody::Checksum(6));
  // With 1 the 32-wide face is expected and with 0 the 8-wide cap. The 16-wide band, also on the
  // head, must come out of neither call.
  EXPECT_EQ(s->FindHeadChecksum("head", 1), SmallBody::Checksum(0));
  EXPECT_EQ(s->FindHeadChecksum("head", 0), SmallBody::Checksum(1));
  // The same rules reached by slot number: slot 0 is the face, slot 1 the cap, and slot 3 the
  // bicep texture found in neither chest nor forearm.
  EXPECT_EQ(s->FindSlotTextureChecksum(0, 0), SmallBody::Checksum(0));
  EXPECT_EQ(s->FindSlotTextureChecksum(1, 0), SmallBody::Checksum(1));
  EXPECT_EQ(s->FindSlotTextureChecksum(3, 1), SmallBody::Checksum(5));
}

TEST_F(CustomBuild, ARecordBuildsIntoADressedModelAndItsTexturesAreKept) {
  DemoContent();
  const CustomSkaterRecord& rec = Career.mCustom[2];
  const TextureSet* head = Create_RecordSet(db, &rec, SET_KIND_HEAD);
  const TextureSet* torso = Create_RecordSet(db, &rec, SET_KIND_TORSO_CHOICE);
  const TextureSet* trousers = Create_RecordSet(db, &rec, SET_KIND_TROUSERS);
  const TextureSet* legs = Create_RecordSet(db, &rec, SET_KIND_LOWER_LEGS);
  const TextureSet* shoes = Create_RecordSet(db, &rec, SET_KIND_SHOES);
  ASSERT_TRUE(head && torso && trousers && legs && shoes);
  ClearLines();
  // Names are recorded as files arrive (a sync build forgets those loaded
  // before a later body variant reset its parts).
  CustomSkater* s = BuildAndSpool(2, 2);
  ASSERT_NE(s, nullptr);
  const int tone = FaceTone(head);
  EXPECT_EQ(s->mSkinTone, tone);
  EXPECT_STREQ(s->mSlotNames[0], Toned(head, 0, tone).c_str());
  // A head without a second part has no name to expect in slot 1, so the slot is checked just for
  // heads that have one.
  if (head->mSecondPart) {
    EXPECT_STREQ(s->mSlotNames[1], Toned(head, 1, tone).c_str());
  }
  EXPECT_STREQ(s->mSlotNames[2], Toned(torso, 0, tone).c_str());
  EXPECT_STREQ(s->mSlotNames[3], Toned(torso, 1, tone).c_str());
  // Slot 5 takes the torso's last part, which is index 2 of three or index 3 of four.
  EXPECT_STREQ(s->mSlotNames[5], Toned(torso, torso->mPartCount - 1, tone).c_str());
  EXPECT_STREQ(s->mSlotNames[6], Toned(trousers, 0, tone).c_str());
  std::string shoe = shoes->mParts[0]->mName;
  // Character 4 of a shoe's name follows the trousers: 's' when they have a second part and so
  // leave the lower legs bare, 'l' when they are long.
  shoe[4] = trousers->mSecondPart ? 's' : 'l';
  EXPECT_STREQ(s->mSlotNames[8], shoe.c_str());
  EXPECT_EQ(s->mBuildBuffer, nullptr);
  // The next build uses the same record and digit, and so the same region name, so this one has to
  // go first.
  Free(s);
  // Built for play: one call, buffer and part database released.
  s = Build(2, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mBuildBuffer, nullptr);
  EXPECT_EQ(s->mPartDatabase, nullptr);
  EXPECT_STREQ(s->GetBuildRegionRecord()->name, "CUSTOM2");
  EXPECT_LT(Spool_FindRegion("qz7def2"), 0);  // the default body's copy is released
  EXPECT_NE(s->mBoardChecksum, 0xFFFFFFFFu);
  EXPECT_GT(s->mKeptCount, 0);
  // The board's deck is among the kept textures.
  EXPECT_NE(std::find(s->mKept, s->mKept + s->mKeptCount, s->mBoardChecksum), s->mKept + s->mKeptCount);
  // The lines were last cleared before the spooled build, so this covers both builds.
  EXPECT_FALSE(Saw("not unique")) << "the demo body has one texture per slot";
  // Every kept texture outlives its source region by exactly the build's hold.
  std::map<uint32_t, int> usage;
  for (int32_t i = 0; i < s->mKeptCount; i++) {
    const TextureRecord* t = Spool_FindTexture(s->mKept[i]);
    ASSERT_NE(t, nullptr);
    // The source region is already released, so the single use left is the build's own. A count of
    // 2 would mean a hold that freeing the skater does not give back.
    EXPECT_EQ(t->usage, 1) << std::hex << s->mKept[i];
  }
  // Copied out because the skater's own list is gone after Free.
  const std::vector<uint32_t> kept(s->mKept, s->mKept + s->mKeptCount);
  Free(s);
  for (uint32_t c : kept) {
    const TextureRecord* t = Spool_FindTexture(c);
    // The record may be dropped at once or stay unused; both count as released.
    EXPECT_TRUE(t == nullptr || t->usage == 0) << std::hex << c;
  }
}

TEST_F(CustomBuild, TorsoSkinPartsAndTrouserLengthsChooseTheSlots) {
  DemoContent();
  const int32_t skinTorso = SetWith(SET_KIND_TORSO, 1), plainTorso = SetWith(SET_KIND_TORSO, 0);
  const int32_t shorts = SetWith(SET_KIND_TROUSERS, 1), longs = SetWith(SET_KIND_TROUSERS, 0);
  ASSERT_TRUE(skinTorso >= 0 && plainTorso >= 0 && shorts >= 0 && longs >= 0);
  struct Case {
    // The two cases take both sides of each choice: a four-part torso with short trousers, then a
    // three-part torso with long ones.
    int32_t torso, trousers;
  } cases[] = {{skinTorso, shorts}, {plainTorso, longs}};
  for (const Case& c : cases) {
    CustomSkaterRecord& rec = Career.mCustom[1];
    // The record is changed before the build, which reads its sets from there.
    rec.mTextureSets[SET_KIND_TORSO_CHOICE] = c.torso;
    rec.mTextureSets[SET_KIND_TROUSERS] = c.trousers;
    const TextureSet* torso = db->FindSet(c.torso);
    const TextureSet* trousers = db->FindSet(c.trousers);
    const TextureSet* legs = Create_RecordSet(db, &rec, SET_KIND_LOWER_LEGS);
    const TextureSet* shoes = Create_RecordSet(db, &rec, SET_KIND_SHOES);
    const int tone = FaceTone(Create_RecordSet(db, &rec, SET_KIND_HEAD));
    CustomSkater* s = BuildAndSpool(1, 1);
    ASSERT_NE(s, nullptr);
    // Torso parts 0 and 1 go to slots 2 and 3 either way. With a skin part, part 2 fills slot 4
    // and part 3 slot 5; without one, slot 4 stays "NONE" and part 2 moves up to slot 5.
    if (torso->mSecondPart) {
      EXPECT_EQ(torso->mPartCount, 4);
      EXPECT_STREQ(s->mSlotNames[4], Toned(torso, 2, tone).c_str());
      EXPECT_STREQ(s->mSlotNames[5], Toned(torso, 3, tone).c_str());
    } else {
      EXPECT_STREQ(s->mSlotNames[4], "NONE");
      EXPECT_EQ(s->mSlotPalettes[4], nullptr);
      EXPECT_STREQ(s->mSlotNames[5], Toned(torso, 2, tone).c_str());
    }
    std::string shoe = shoes->mParts[0]->mName;
    // Short trousers show the lower legs, so slot 7 takes the toned leg texture. Long ones cover
    // them and leave the slot without name or palette.
    if (trousers->mSecondPart) {
      EXPECT_EQ(s->mLongTrousers, 0u);
      EXPECT_STREQ(s->mSlotNames[7], Toned(legs, 0, tone).c_str());
      shoe[4] = 's';
    } else {
      EXPECT_EQ(s->mLongTrousers, 1u);
      EXPECT_STREQ(s->mSlotNames[7], "NONE");
      EXPECT_EQ(s->mSlotPalettes[7], nullptr);
      shoe[4] = 'l';
    }
    EXPECT_STREQ(s->mSlotNames[8], shoe.c_str());
    Free(s);
  }
}

TEST_F(CustomBuild, SyncAndAsyncBuildsEndWithTheSameTexelsAndPalettes) {
  DemoContent();
  struct Look {
    std::vector<std::string> names;
    std::vector<std::vector<uint16_t>> palettes;
    std::vector<std::vector<uint8_t>> texels;
  };
  // Copies the names, palettes and texels out of the skater, so that the result can be compared
  // after the skater has been freed.
  auto look = [](CustomSkater* s) {
    Look l;
    for (uint32_t checksum : std::vector<uint32_t>(s->mKept, s->mKept + s->mKeptCount)) {
      const TextureRecord* t = Spool_FindTexture(checksum);
      const D3DTexture* d = t ? Tex_OwnerTexture(t) : nullptr;
      std::vector<uint8_t> px;
      // One byte per texel, an index into the palette, which is why palettes are compared as well.
      // A texture without pixels gives an empty list.
      if (d && d->pixels) px.assign(d->pixels, d->pixels + size_t(d->texWidth) * size_t(d->texHeight));
      l.texels.push_back(px);
    }
    for (int k = 0; k < SKATER_SLOTS; k++) {
      l.names.push_back(s->mSlotNames[k]);
      std::vector<uint16_t> colours;
      if (const PaletteRecord* p = s->mSlotPalettes[k]) {
        if (p->colours && p->colours->source) colours.assign(p->colours->source, p->colours->source + p->colours->count);
      }
      l.palettes.push_back(colours);
    }
    return l;
  };
  CustomSkater* sync = Build(3, 3);
  ASSERT_NE(sync, nullptr);
  const Look a = look(sync);
  // Freed before the second build, which reuses digit 3 and would otherwise meet the first one's
  // region and textures.
  Free(sync);
  CustomSkater* async = Build(3, 3, 1);
  ASSERT_NE(async, nullptr);
  EXPECT_NE(async->mBuildBuffer, nullptr);
  EXPECT_STREQ(async->mSlotNames[0], "NONE");  // nothing applied before the spooler runs
  EXPECT_GT(CustomTextureSpooler.FindPending(), 3);
  int steps = 0;
  while (!Create_ReleaseBuildBuffers(1, &async) && steps < 1000) steps++;
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(async->mBuildBuffer, nullptr);
  const Look b = look(async);
  // Texels are compared in the order of the kept list, so both builds must also keep their
  // textures in the same order. Names are not compared, because a sync build forgets some of them.
  EXPECT_EQ(a.texels, b.texels);
  for (int k = 0; k < SKATER_SLOTS; k++) EXPECT_EQ(a.palettes[k], b.palettes[k]) << "slot " << k;
}

TEST_F(CustomBuild, ABadRecordOrMissingTextureLeavesTheSlotAsItWas) {
  DemoContent();
  // A texture file that does not load: the slot keeps its old name and palette.
  CustomSkater* s = Build(0, 0, 0);
  ASSERT_NE(s, nullptr);
  const std::string before = s->mSlotNames[6];
  PaletteRecord* pal = s->mSlotPalettes[6];
  ClearLines();
  // Makes SetSlotTexture load the file during the call, so the failure is reported before the next
  // line looks for it.
  s->mAsync = 0;
  s->SetSlotTexture(s->mPelvisChecksum ? s->mPelvisChecksum : 1u, "nosuchx0.bmp", 0, 6, 0, 0);
  EXPECT_TRUE(Saw("Could not load texture nosuchx0.bmp"));
  EXPECT_EQ(std::string(s->mSlotNames[6]), before);
  EXPECT_EQ(s->mSlotPalettes[6], pal);
  ClearLines();
  // The other way in: a load that finished without data, as the spooler might hand it over. The
  // slot must again keep its name and palette.
  s->ApplyLoadedTexture(nullptr, 1u, 6, "nosuch0.bmp", 0, 0);
  EXPECT_TRUE(Saw("No data"));
  EXPECT_EQ(std::string(s->mSlotNames[6]), before);
}

TEST_F(CustomBuild, BodySizeIsClampedAndAKidIsSmall) {
  DemoContent();
  struct Case {
    uint8_t weight;
    int32_t kid;
    int32_t want;
    int16_t scale;
  } cases[] = {{80, 0, 90, 4096}, {100, 0, 100, 4096}, {200, 0, 125, 4096}, {110, 1, 110, 2900}};
  for (const Case& c : cases) {
    Career.mCustom[0].mWeight = c.weight;
    Career.mCustom[0].mKid = c.kid;
    CustomSkater* s = Build(0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mBodySizePending, 1u);
    CVesk* v = new CVesk();
    Create_BuildSkater(s, v);
    EXPECT_EQ(v->mRegion, uint8_t(s->GetRegion()));
    EXPECT_TRUE(v->mItemFlags & ITEM_SCALED);
    for (int k = 0; k < 3; k++) EXPECT_EQ(v->mScale[k], c.scale);
    // The object draws its parts through this table, which leads from build slot to animation
    // part.
    for (int k = 0; k < BUILD_PARTS; k++) EXPECT_EQ(v->mRenderOrder[k], s->mAnimParts[k]);
    EXPECT_EQ(s->mBodySizePending, 0u);
    EXPECT_EQ(s->ApplyToSkater(v), c.want);
    // A restart dresses a new game skater: it is given its size again.
    CVesk* again = new CVesk();
    // The pending flag is already 0 by now, so the scale must reach a new object without relying
    // on it.
    Create_BuildSkater(s, again);
    EXPECT_EQ(again->mScale[0], c.scale);
    delete again;
    delete v;
    Free(s);
  }
}

TEST_F(CustomBuild, TheSpoolerQueuesReplacesAndLoadsInOrder) {
  DemoContent();
  // An idle, empty spooler: done, and nothing is loaded.
  EXPECT_EQ(Create_UpdateSpooler(), 1);
  EXPECT_EQ(GlobalSpooler->mCount, 0);
  EXPECT_EQ(CustomTextureSpooler.FindPending(), 0);

  CustomSkaterSpooler& q = CustomTextureSpooler;
  // Made-up addresses that are stored and compared but must never be followed, so the spooler is
  // not updated until they have been cleared out.
  CustomSkater* a = reinterpret_cast<CustomSkater*>(0x10);
  CustomSkater* b = reinterpret_cast<CustomSkater*>(0x20);
  ASSERT_NE(q.Add(0x111u, "first0.bmp", 6, 17, 1, a), nullptr);
  q.Add(0x222u, "other0.bmp", 6, 3, 0, a);  // another texture of the slot
  // Same texture and slot as the first request, so it replaces that entry even though the skater
  // differs. Just the file name changes: set 17, the half palette flag and skater a stay, and two
  // requests remain.
  q.Add(0x111u, "second0.bmp", 6, 18, 0, b);
  EXPECT_EQ(q.FindPending(), 2);
  EXPECT_STREQ(q.mQueue[0].mName, "second0.bmp");
  EXPECT_EQ(q.mQueue[0].mSetId, 17);
  EXPECT_EQ(q.mQueue[0].mHalfPalette, 1u);
  EXPECT_EQ(q.mQueue[0].mSkater, a);
  // Compacting keeps the arrival order.
  q.mQueue[0].mFree = 1;
  q.Compact();
  EXPECT_STREQ(q.mQueue[0].mName, "other0.bmp");
  EXPECT_EQ(q.mQueue[1].mFree, 1u);
  q.Clear();
  // A full queue drops the 65th request with its report.
  for (int i = 0; i < CUSTOM_SPOOL_REQUESTS; i++) ASSERT_NE(q.Add(uint32_t(i + 1), "x0.bmp", 0, 0, 0, a), nullptr);
  // A full queue answers -1 instead of a count, so a test for more than zero does not notice it.
  EXPECT_EQ(q.FindPending(), -1);
  ClearLines();
  EXPECT_EQ(q.Add(999u, "x0.bmp", 0, 0, 0, a), nullptr);
  EXPECT_TRUE(Saw("Too many spooler entries"));
  q.Clear();

  // A request for a slot whose file is being loaded is queued anew; both
  // arrive, in order.
  CustomSkater* s = Build(0, 0, 1);
  ASSERT_NE(s, nullptr);
  // Drops the requests the build itself queued, leaving the two below as the files to load.
  q.Clear();
  const uint32_t thigh = Spool_FindTexture(s->mKept[0]) ? s->mKept[0] : 0;
  ASSERT_NE(thigh, 0u);
  q.Add(thigh, "crpants0.bmp", 6, 0, 0, s);
  EXPECT_EQ(Create_UpdateSpooler(), 0);  // starts the file
  EXPECT_EQ(q.mBusy, 1);
  // The first request is already being loaded, so its entry can't be rewritten. This one waits
  // behind it and is the one counted as pending.
  q.Add(thigh, "campant0.bmp", 6, 0, 0, s);
  EXPECT_EQ(q.FindPending(), 1);
  std::vector<std::string> seen{s->mSlotNames[6]};
  for (int steps = 0; steps < 200; steps++) {
    const int32_t done = Create_UpdateSpooler();
    // A name is noted when it differs from the last one seen, so the list shows each change of the
    // slot once, starting from "NONE".
    if (seen.empty() || seen.back() != s->mSlotNames[6]) seen.push_back(s->mSlotNames[6]);
    if (done) break;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"NONE", "crpants0.bmp", "campant0.bmp"}));
}

TEST_F(CustomBuild, TheManagerBuildsEachSkaterInUseOnItsOwnCopy) {
  DemoContent();
  // Records 1 and 3 stay out of use, so their places in the manager must remain null.
  Career.mCustom[0].mInUse = 1;
  Career.mCustom[2].mInUse = 1;
  ClearLines();
  CustomSkaterManager* m = new CustomSkaterManager();
  m->BuildSkaters(0);
  EXPECT_FALSE(Saw("Could not find region"));
  EXPECT_TRUE(Saw("Processing psx file 0"));
  EXPECT_TRUE(Saw("Processing psx file 2"));
  ASSERT_NE(m->mSkaters[0], nullptr);
  ASSERT_NE(m->mSkaters[2], nullptr);
  EXPECT_EQ(m->mSkaters[1], nullptr);
  EXPECT_EQ(m->mSkaters[3], nullptr);
  EXPECT_EQ(m->mLoadedFile, nullptr);
  EXPECT_STREQ(m->mSkaters[0]->GetBuildRegionRecord()->name, "CUSTOM0");
  EXPECT_STREQ(m->mSkaters[2]->GetBuildRegionRecord()->name, "CUSTOM2");
  // The copies' checksums: the file's plus the custom index.
  const std::vector<uint32_t> file = bodyw::DefaultBody().textureChecksums;
  // Taking the index off again must give a checksum from the file: skater 2's are the file's plus
  // 2, skater 0's are unchanged. This keeps two skaters on the same body from sharing textures.
  for (int i : {0, 2}) {
    const CustomSkater* s = m->mSkaters[i];
    EXPECT_GT(s->mKeptCount, 0);
    for (int32_t k = 0; k < s->mKeptCount; k++)
      EXPECT_NE(std::find(file.begin(), file.end(), s->mKept[k] - uint32_t(i)), file.end())
          << i << " " << std::hex << s->mKept[k];
  }
  // The buffers stay until the spooler is idle.
  EXPECT_NE(m->mSkaters[0]->mBuildBuffer, nullptr);
  int steps = 0;
  // The whole array is passed, with null entries for records 1 and 3, which the release has to
  // skip.
  while (!Create_ReleaseBuildBuffers(CUSTOM_RECORDS, m->mSkaters) && steps < 2000) {
    steps++;
    // Buffers are released together once the spooler is done, so skater 2 still has its own after
    // each unfinished step.
    EXPECT_NE(m->mSkaters[2]->mBuildBuffer, nullptr);
  }
  EXPECT_GT(steps, 0);
  EXPECT_EQ(m->mSkaters[0]->mBuildBuffer, nullptr);
  EXPECT_EQ(m->mSkaters[2]->mBuildBuffer, nullptr);
  EXPECT_STRNE(m->mSkaters[2]->mSlotNames[0], "NONE");
  // The manager owns its skaters, which are not in the fixture's list. Deleting it must free their
  // build regions too.
  delete m;
  EXPECT_LT(Spool_FindRegion("CUSTOM0"), 0);
  EXPECT_LT(Spool_FindRegion("CUSTOM2"), 0);
}

TEST_F(CustomBuild, ASkaterFreedWhileItsFilesWaitIsForgotten) {
  DemoContent();
  CustomSkater* s = Build(0, 0, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(CustomTextureSpooler.FindPending(), 0);
  EXPECT_EQ(Create_UpdateSpooler(), 0);  // one file on its way
  // The queued requests must go with the skater, while the file already on its way can't be called
  // back.
  Free(s);
  EXPECT_EQ(CustomTextureSpooler.FindPending(), 0);
  int steps = 0;
  while (!Create_UpdateSpooler() && steps < 100) steps++;
  // The file still arrives after its skater is gone, and the spooler has to finish it and become
  // idle instead of waiting forever.
  EXPECT_LT(steps, 100);
}
