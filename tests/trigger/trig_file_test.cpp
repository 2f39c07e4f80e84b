// The trigger file's checks (a table of hostile files, each refused and
// freed with its report), the alignment of positions by file offset, and
// the command sizes against the writer's layout for every command.
#include <algorithm>
#include <functional>

#include "tests/trigger/trig_fixture.h"

namespace {

using trigtest::CountReports;
using trigtest::TrigTest;

// Stores the value low byte first, the byte order of the trigger file, over bytes that already
// exist. Nothing grows the vector and operator[] checks no range, so at + 1 must lie inside it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Same low-byte-first order for four bytes: 0x00010002 is stored as 02 00 01 00. The last byte
// written is at + 3.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
// Each byte is widened to uint32_t before its shift. Left as uint8_t it would be promoted to a
// signed int, and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Gives the index of the first match, or b.size() when the text is absent. Callers write at the
// result without testing it, so they may only search for text they know is there.
size_t Find(const std::vector<uint8_t>& b, const std::string& s) {
  auto it = std::search(b.begin(), b.end(), s.begin(), s.end());
  return static_cast<size_t>(it - b.begin());
}

// An AUTOEXEC list, a restart and the terminator.
std::vector<uint8_t> GoodFile() {
  trgw::File f;
  trgw::CommandList boot;
  boot.SetSkyColour(0x102030).SetRestart("start");
  f.Add(trgw::AutoexecNode(boot));
  f.Add(trgw::RestartNode({}, trgw::Vec{1, 2, 3}, trgw::Angles{0, 100, 0}, "start", {}));
  // Write appends the terminator by itself: two nodes are added above, yet the loaded file counts
  // three.
  return f.Write();
}

TEST_F(TrigTest, TheGoodFileLoads) {
  const std::vector<uint8_t> bytes = GoodFile();
  ASSERT_TRUE(Install(bytes));
  EXPECT_EQ(NumNodes, 3);
  EXPECT_EQ(Trig_NodeType(0), NODE_AUTOEXEC);
  EXPECT_EQ(Trig_NodeType(1), NODE_RESTART);
  EXPECT_EQ(Trig_NodeType(2), NODE_TERMINATOR);
  // Valid indexes run from 0 to NumNodes - 1, so 3 is the first one outside and has to answer -1
  // instead of a type read from other bytes.
  EXPECT_EQ(Trig_NodeType(3), -1);
  EXPECT_TRUE(trigtest::Reports().empty());
}

TEST_F(TrigTest, HostileFilesAreRefusedAndFreed) {
  struct Case {
    const char* name;
    // A std::function, because some of the spoilers capture node offsets and a capturing lambda
    // doesn't convert to a plain function pointer.
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* report;
  };
  const std::vector<uint8_t> good = GoodFile();
  // The offset table starts at byte 12 with four bytes per node, so nodes 0, 1 and 2 have their
  // entries at 12, 16 and 20. The values read are offsets from the start of the file, which lets
  // the cases below aim at bytes inside a given node.
  const uint32_t autoexec = Get32(good, 12), restart = Get32(good, 16), terminator = Get32(good, 20);
  // The header cases write to the magic at 0, the version at 4 and the node count at 8. With three
  // nodes the table fills bytes 12 to 23, so the offset 14 points into the table itself; it is
  // even, which keeps that case apart from the odd offset.
  const Case cases[] = {
      {"short file", [](auto& b) { b.resize(8); }, "Not a _TRG file"},
      {"magic", [](auto& b) { b[0] = 'X'; }, " test.trg Not a _TRG file"},
      {"version 3", [](auto& b) { Put16(b, 4, 3); }, "Wrong trigger file version. test.trg"},
      {"version 0x00010002", [](auto& b) { Put32(b, 4, 0x00010002u); }, "Not a Skate trigger file, test.trg"},
      {"no nodes", [](auto& b) { Put16(b, 8, 0); }, "Bad node table in test.trg"},
      {"table past the end", [](auto& b) { Put16(b, 8, 0xFFFF); }, "Bad node table in test.trg"},
      {"odd offset", [=](auto& b) { Put32(b, 12, autoexec + 1); }, "Bad node offset 0"},
      {"offset in the table", [](auto& b) { Put32(b, 12, 14); }, "Bad node offset 0"},
      {"offset past the end", [](auto& b) { Put32(b, 16, 0x7FFFFFF0u); }, "Bad node offset 1"},
      {"no terminator", [=](auto& b) { Put16(b, terminator, 254); }, "is missing a terminator node"},
      {"terminator not last", [=](auto& b) { Put32(b, 16, terminator); }, "is missing a terminator node"},
      {"links past the node", [=](auto& b) { Put16(b, restart + 2, 300); }, "Node 1 of test.trg runs past its end"},
      {"list without its end",
       [=](auto& b) { Put16(b, restart - 2, 3); },  // the AUTOEXEC's end word becomes a SendPulse
       "Node 0 of test.trg runs past its end"},
      {"name without its end",
       [=](auto& b) {
         // "start" also stands earlier, in the AUTOEXEC's SetRestart, so the search runs on a copy
         // that begins at the restart node. The index found is relative to that copy, hence
         // restart is added back.
         const size_t at = restart + Find(std::vector<uint8_t>(b.begin() + restart, b.end()), "start");
         // Stopping two bytes before the end keeps the terminator's word intact. Overwriting it
         // too would bring the missing terminator report instead of the one for node 1.
         for (size_t i = at; i + 2 < b.size(); i++) b[i] = 'x';  // up to the terminator
       },
       "Node 1 of test.trg runs past its end"},
      {"string argument past the node",
       [](auto& b) {
         // Here the first match is the wanted one, since node 0 lies before the restart node that
         // repeats the name.
         const size_t at = Find(b, "start");  // the SetRestart argument in the AUTOEXEC
         // Eight bytes cover the five letters, the zero behind them and the list's two-byte end
         // word, so no string end is left inside node 0.
         for (size_t i = at; i < at + 8; i++) b[i] = 'y';
       },
       "Node 0 of test.trg runs past its end"},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy; working on one shared vector would pile up the damage of the
    // earlier cases.
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    // The counts below must be exactly 1, so lines from the previous case have to go first.
    trigtest::Reports().clear();
    EXPECT_FALSE(Install(bytes)) << c.name;
    // A refused load must leave neither the data pointer nor a node count behind, because the
    // calls further down rely on them to see that no file is present.
    EXPECT_EQ(TrigFileData, nullptr) << c.name;
    EXPECT_EQ(NumNodes, 0) << c.name;
    EXPECT_EQ(CountReports(c.report), 1) << c.name;
    // Without a file nothing runs and nothing is read.
    Trig_RunAutoexec();
    Trig_Parse();
    EXPECT_EQ(CurrentRestartNode, TRIG_NO_NODE) << c.name;
    EXPECT_EQ(CountReports("No trigger file to parse"), 1) << c.name;
  }
  (void)autoexec;
}

TEST_F(TrigTest, TheFileIsCutBehindTheTerminator) {
  std::vector<uint8_t> bytes = GoodFile();
  const size_t size = bytes.size();
  // The 40 added bytes are filled with 0xEE, so the file still loads only if the data behind the
  // terminator is ignored.
  bytes.resize(size + 40, 0xEE);
  ASSERT_TRUE(Install(bytes));
  // The kept size is the written one rounded up to a multiple of four: 70 bytes would become 72,
  // not 110.
  EXPECT_EQ(TrigFileSize, (size + 3) & ~size_t(3));
}

TEST_F(TrigTest, PositionsAreAlignedByFileOffset) {
  // A pickup with three links: its position lies behind 12 bytes of the node
  // when the node starts on a 4-byte boundary, behind 14 when 2 past one.
  for (int lead : {2, 4}) {
    trgw::File f;
    trgw::Node first(999);
    // A node of type 999 without arguments is a single word of two bytes. One more word makes it
    // four, which moves the pickup behind it onto a 4-byte boundary.
    if (lead == 4) first.U16(0);
    f.Add(first);
    f.Add(trgw::PickupNode(7, {0, 0, 0}, trgw::Vec{-5, 6, 70000}, 0, 1, 9));
    ASSERT_TRUE(Install(f.Write())) << lead;
    const uint32_t node = Trig_NodeOffset(1);
    EXPECT_EQ(node % 4, lead == 2 ? 2u : 0u);
    CVector pos{};
    const uint32_t behind = Trig_GetPosition(pos, 1);
    // Trig_GetPosition returns the offset just behind the three 32-bit coordinates, so taking off
    // 12 gives their start. A node at 26 has them at 26 + 14 = 40, and one at 28 at 28 + 12 = 40:
    // the padding follows the file offset, not the distance from the node's start.
    EXPECT_EQ(behind - 12 - node, lead == 2 ? 14u : 12u) << lead;
    EXPECT_EQ(pos.x, -5 * 4096);
    EXPECT_EQ(pos.y, 6 * 4096);
    // 70000 doesn't fit in 16 bits, so a coordinate read as a short would fail here. Scaled by
    // 4096 it is 286720000, still within an int32_t.
    EXPECT_EQ(pos.z, 70000 * 4096);
    Trig_Free();
  }
}

TEST_F(TrigTest, NodeAccessRefusesBadIndexesAndTypes) {
  ASSERT_TRUE(Install(GoodFile()));
  // The sevens are markers: a refused call has to leave the caller's vector as it was, which the
  // check of pos.x below confirms.
  CVector pos{7, 7, 7};
  // Zero can stand for failure because offset 0 is the file's magic and never the end of a
  // position.
  EXPECT_EQ(Trig_GetPosition(pos, 9), 0u);
  EXPECT_EQ(CountReports("Bad node sent to Trig_GetPosition"), 1);
  EXPECT_EQ(Trig_GetPosition(pos, 0), 0u);  // an AUTOEXEC has no position
  EXPECT_EQ(CountReports("Unrecognized node type in\n Trig_GetPosition"), 1);
  EXPECT_EQ(pos.x, 7);
  EXPECT_EQ(Trig_GetLinksPointer(0xFFFF), 0u);
  EXPECT_EQ(CountReports("Bad node sent to Trig_GetLinksPointer"), 1);
  EXPECT_EQ(Trig_GetLinksPointer(0), 0u);
  EXPECT_EQ(CountReports("Unrecognized node type in\n Trig_GetLinksPointer"), 1);
  // The returned offset lies behind the position, and the three 16-bit angles, six bytes, separate
  // it from the restart's name.
  EXPECT_EQ(Trig_GetPosition(pos, 1), Trig_RestartName(1) - 6);
  EXPECT_EQ(pos.z, 3 * 4096);
}

// Every command the writer makes is skipped to exactly the end of its bytes,
// from either alignment.
TEST_F(TrigTest, SkipCommandMatchesTheWriterForEveryCommand) {
  using L = trgw::CommandList;
  // Two boxes make the list commands repeat their entry, so a skip that counts just one box falls
  // short. The lambdas capture this vector by reference, and it outlives them.
  const std::vector<trgw::Box> boxes = {{{1, 2, 3}, {4, 5, 6}}, {{-7, -8, -9}, {10, 11, 12}}};
  const std::vector<std::pair<const char*, std::function<void(L&)>>> commands = {
      {"SetCheatRestarts", [](L& l) { l.SetCheatRestarts({"a", "bcd", "de_x"}); }},
      {"SendPulse", [](L& l) { l.SendPulse(); }},
      {"SendActivate", [](L& l) { l.SendActivate(); }},
      {"SendSuspend", [](L& l) { l.SendSuspend(); }},
      {"SendSignal", [](L& l) { l.SendSignal(); }},
      {"SendKill", [](L& l) { l.SendKill(); }},
      {"SendShatter", [](L& l) { l.SendShatter(); }},
      {"SendVisible", [](L& l) { l.SendVisible(1); }},
      {"SetFog", [](L& l) { l.SetFog(1, 2, 3); }},
      {"PlaySound", [](L& l) { l.PlaySound(4); }},
      {"StopSound", [](L& l) { l.StopSound(4); }},
      {"RetiredCommand", [](L& l) { l.RetiredCommand("old"); }},
      {"IgnoredString", [](L& l) { l.IgnoredString("ab"); }},
      {"CamFollowPath", [](L& l) { l.CamFollowPath(); }},
      {"ClearOtherRegion", [](L& l) { l.ClearOtherRegion(); }},
      {"SpoolModel", [](L& l) { l.SpoolModel("car"); }},
      {"ClearModelRegion", [](L& l) { l.ClearModelRegion("cars"); }},
      {"SpoolEnvironment", [](L& l) { l.SpoolEnvironment("park"); }},
      {"SpoolSync", [](L& l) { l.SpoolSync(); }},
      {"ShowBackground", [](L& l) { l.ShowBackground(2); }},
      {"HideBackground", [](L& l) { l.HideBackground(2); }},
      {"KillInBox", [&](L& l) { l.KillInBox(boxes); }},
      {"SetInitialPulses", [](L& l) { l.SetInitialPulses(2); }},
      {"SeekXA", [](L& l) { l.SeekXA(1); }},
      {"PlayXA", [](L& l) { l.PlayXA(1, 2); }},
      {"SetRestart", [](L& l) { l.SetRestart("start"); }},
      {"HideInBox", [&](L& l) { l.HideInBox(2, 1, boxes); }},
      {"UseModelFile", [](L& l) { l.UseModelFile("objs"); }},
      {"IfPulseCount", [](L& l) { l.IfPulseCount(1); }},
      {"Endif", [](L& l) { l.Endif(); }},
      {"KILLVESK", [](L& l) { l.KILLVESK(); }},
      {"SetCamSideFeelers", [](L& l) { l.SetCamSideFeelers(-3); }},
      {"SetCamSideFeelers2", [](L& l) { l.SetCamSideFeelers2(-3); }},
      {"EndRun", [](L& l) { l.EndRun(); }},
      {"SetCamMode", [](L& l) { l.SetCamMode(2); }},
      {"LoadAI", [](L& l) { l.LoadAI("brain"); }},
      {"SetCamSidePush", [](L& l) { l.SetCamSidePush(5); }},
      {"SetCamSideValue2", [](L& l) { l.SetCamSideValue2(5); }},
      {"SetShadeX", [](L& l) { l.SetShadeX(5); }},
      {"CamParamTransition", [](L& l) { l.CamParamTransition(5, 6); }},
      {"SetCamPitchBySpeed", [](L& l) { l.SetCamPitchBySpeed(5); }},
      {"SetShadeY", [](L& l) { l.SetShadeY(5); }},
      {"SetSuspendDistance", [](L& l) { l.SetSuspendDistance(5000); }},
      {"CreateBackground", [](L& l) { l.CreateBackground(0xABCDEF01u, 1, 2, 3); }},
      {"SetCamHeightBySpeed", [](L& l) { l.SetCamHeightBySpeed(5); }},
      {"CamLookAtTripod", [](L& l) { l.CamLookAtTripod(); }},
      {"SetRestartQuiet", [](L& l) { l.SetRestartQuiet("start"); }},
      {"SetRestart2", [](L& l) { l.SetRestart2("RE_2P"); }},
      {"SetDrawDistance", [](L& l) { l.SetDrawDistance(0x12345678u); }},
      {"Gap", [](L& l) { l.Gap(0x11223344u, 9); }},
      {"SetSkyColour", [](L& l) { l.SetSkyColour(0x00FF00u); }},
      {"SetCareerFlag", [](L& l) { l.SetCareerFlag(3); }},
      {"IfCareerFlag", [](L& l) { l.IfCareerFlag(3); }},
      {"IfGoal", [](L& l) { l.IfGoal(3); }},
      // Accepted without effect, by their argument counts.
      {"no-effect 102", [](L& l) { l.Command(102); }},
      {"no-effect 147", [](L& l) { l.Command(147, {1}); }},
      {"no-effect 130", [](L& l) { l.Command(130, {1, 2}); }},
      {"no-effect 159", [](L& l) { l.StringCommand(159, "abc"); }},
  };
  // Both leads are needed because the padding inside a command depends on where it starts: the
  // list's node begins 2 past a 4-byte boundary in one round and on it in the other.
  for (int lead : {2, 4}) {
    for (const auto& [name, add] : commands) {
      trgw::File f;
      trgw::Node first(999);
      if (lead == 4) first.U16(0);
      f.Add(first);
      L list;
      add(list);
      const uint16_t index = f.Add(trgw::AutoexecNode(list));
      ASSERT_TRUE(Install(f.Write())) << name << " " << lead;
      // The two bytes added step over the node's type word, so start is the first command.
      const uint32_t start = Trig_NodeOffset(index) + 2;
      const uint32_t end = Trig_NodeEnd(index);
      // Size takes the start offset since the padding before wider arguments varies with it. The
      // body doesn't include the end word, so expected is the offset of that word.
      const uint32_t expected = start + static_cast<uint32_t>(list.Body().Size(start));
      EXPECT_EQ(SkipCommand(start, end), expected) << name << " " << lead;
      EXPECT_EQ(SkipCommand(expected, end), 0u) << name << " " << lead;  // the end word
      // Cut short by the node's end, a command runs past it.
      EXPECT_EQ(SkipCommand(start, expected - 1), 0u) << name;
      Trig_Free();
    }
  }
  // Reports aren't cleared inside the loops, so this one check covers each command at both
  // alignments and shows that no skip matched by way of the unknown-word fallback.
  EXPECT_EQ(CountReports("Unknown command, need to update SkipCommand"), 0);
}

TEST_F(TrigTest, SkipCommandCountsAnUnknownWordAsOneWord) {
  trgw::File f;
  trgw::CommandList list;
  list.Word(7).Word(300);
  const uint16_t index = f.Add(trgw::AutoexecNode(list));
  ASSERT_TRUE(Install(f.Write()));
  const uint32_t start = Trig_NodeOffset(index) + 2;
  // An unknown word moves the position on by its own two bytes, as its arguments can't be known.
  // The word after it, 300, is then taken as a command of its own.
  EXPECT_EQ(SkipCommand(start, Trig_NodeEnd(index)), start + 2);
  EXPECT_EQ(SkipCommand(start + 2, Trig_NodeEnd(index)), start + 4);
  // Once each by the skips here; the load's check reads them as words.
  EXPECT_EQ(CountReports("Unknown command, need to update SkipCommand"), 2);
}

}  // namespace
