// The trigger-file writer against bytes worked out by hand from the layout:
// header and offset table, node pieces and their padding by file offset,
// every command's size where it lands on and beside a 4-byte boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "tools/content/trg_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using trgw::CommandList;

uint32_t U32At(const Bytes& b, size_t at) {
  // Little-endian. Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or
  // more never shifts into the sign bit of an int.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16At(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// The bytes from `from` up to but not including `to`; both must lie within b, as nothing here
// checks them.
Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + long(from), b.begin() + long(to)); }

TEST(TrgWriter, AFileOfTheTerminatorAlone) {
  // The word at 8 counts the nodes, the terminator included, and the offset table starts at 12.
  // With one entry the table ends at 16, which is where the terminator, a lone 16-bit 255, stands:
  // 18 bytes in all.
  const Bytes want = {'_', 'T', 'R', 'G', 2, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 255, 0};
  EXPECT_EQ(trgw::File().Write(), want);
}

TEST(TrgWriter, HeaderOffsetsAndTheTerminatorLast) {
  trgw::File f;
  // 4 bytes at 24 (two nodes and the terminator: 12 + 12 header bytes).
  EXPECT_EQ(f.Add(trgw::AutoexecNode(CommandList())), 0);
  // 2 + 5 bytes: a name of odd length ends on an odd offset; the next node is
  // moved to an even one.
  trgw::Node odd(3);
  // Type word, a zero word and a single byte make 5 bytes, so the node at 28 ends at 33 and the
  // terminator has to move to 34.
  odd.U16(0).Raw(trgw::Blob().U8(7));
  EXPECT_EQ(f.Add(odd), 1);
  const Bytes b = f.Write();
  EXPECT_EQ(U16At(b, 8), 3);
  EXPECT_EQ(U32At(b, 12), 24u);
  EXPECT_EQ(U32At(b, 16), 28u);
  EXPECT_EQ(U32At(b, 20), 34u);  // 28 + 5, then one byte up to even
  EXPECT_EQ(Slice(b, 24, 28), (Bytes{4, 0, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(b, 28, 36), (Bytes{3, 0, 0, 0, 7, 0, 255, 0}));
  EXPECT_EQ(b.size(), 36u);
}

// A pickup with three links: its position lies at node offset 12 when the node
// starts on a 4-byte boundary, at 14 when it starts two bytes past one.
TEST(TrgWriter, PositionsAlignByFileOffset) {
  // The type, the word 7, the link count and three links fill 12 bytes, so the position follows
  // the head directly only if the node itself starts on a 4-byte boundary.
  const trgw::Node pickup = trgw::PickupNode(7, {1, 2, 3}, {10, -20, 0x01020304}, 1, 0, 5);
  const Bytes head = {5, 0, 7, 0, 3, 0, 1, 0, 2, 0, 3, 0};
  const Bytes tail = {10, 0, 0, 0, 0xEC, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 1, 0, 0, 0, 5, 0};
  Bytes aligned = head;
  aligned.insert(aligned.end(), tail.begin(), tail.end());
  Bytes beside = head;
  beside.insert(beside.end(), {0, 0});
  beside.insert(beside.end(), tail.begin(), tail.end());

  struct Case {
    CommandList before;  // the first node's list decides where the pickup starts
    uint32_t at;
    Bytes want;
  };
  // Nodes start at 24 here. An empty list makes the first node 4 bytes long and puts the pickup at
  // 28, where the head ends at 40 and needs no pad. SendPulse adds 2 bytes: the pickup starts at
  // 30, its head ends at 42 and two zero bytes bring the position to 44.
  const Case cases[] = {{CommandList(), 28, aligned}, {CommandList().SendPulse(), 30, beside}};
  for (const Case& c : cases) {
    trgw::File f;
    f.Add(trgw::AutoexecNode(c.before));
    f.Add(pickup);
    const Bytes b = f.Write();
    ASSERT_EQ(U32At(b, 16), c.at);
    EXPECT_EQ(Slice(b, c.at, c.at + c.want.size()), c.want) << c.at;
    // The terminator follows at once, at 28 + 30 = 58 or 30 + 32 = 62, since both ends are already
    // even.
    EXPECT_EQ(U32At(b, 20), c.at + c.want.size());
  }
}

// Each node is laid out alone, as if it began at file offset `at`. Padding depends on that offset
// and not on the distance from the node's start, so 0 and 2 cover both cases for nodes, which
// start on even offsets.
TEST(TrgWriter, NodeLayouts) {
  struct Case {
    const char* what;
    trgw::Node node;
    uint32_t at;
    Bytes want;
  };
  // The command points show the rule three times. One link at offset 0 ends the head at 6, so two
  // pad bytes follow; no link at offset 2 also ends it at 6; no link at offset 0 ends it at 4,
  // with no pad. In the object row the writer adds the 255 that closes the flags: 10 bytes of head
  // and 3 of flags end at 13, and the position starts at 16.
  const Case cases[] = {
      {"restart: position, angles, name, list",
       trgw::RestartNode({}, {1, 2, 3}, {0, 1024, 0}, "start", CommandList().SetRestart("ab")),
       0,
       {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0,
        's', 't', 'a', 'r', 't', 0, 140, 0, 'a', 'b', 0, 0, 0xFF, 0xFF}},
      {"restart with a name of even length", trgw::RestartNode({9}, {0, 0, 0}, {}, "HO", CommandList()), 2,
       {8, 0, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'H', 'O', 0, 0, 0xFF, 0xFF}},
      {"object: flags end on an odd offset, padded to 4",
       trgw::ObjectNode(203, {5}, {1, 2}, {-1, 0, 0}, {0xAA, 0xBB}), 0,
       {1, 0, 203, 0, 0, 0, 1, 0, 5, 0, 1, 2, 255, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB}},
      {"command point: checksum on the next boundary",
       trgw::CommandPointNode({4}, 0x11223344u, CommandList().KILLVESK()), 0,
       {6, 0, 1, 0, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 152, 0, 0xFF, 0xFF}},
      {"command point two bytes past a boundary", trgw::CommandPointNode({}, 0x11223344u, CommandList()), 2,
       {6, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF}},
      {"command point needing no pad", trgw::CommandPointNode({}, 0x11223344u, CommandList()), 0,
       {6, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF}},
      {"pulse trigger", trgw::PulseTriggerNode({}, 0xA0B0C0D0u, trgw::NODE_PULSE_TRIGGER2), 0,
       {9, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}},
      {"marker", trgw::MarkerNode({1, 2}, {4, 5, 6}), 2,
       {3, 0, 2, 0, 1, 0, 2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
      {"rail: flags word and the end word", trgw::RailNode({}, {0, 0, 7}, {0x0010}), 0,
       {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0x10, 0, 0xFF, 0xFF}},
      {"light: pad after the type word", trgw::LightNode({1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0,
       {0xF4, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0}},
      {"two-player AUTOEXEC", trgw::AutoexecNode(CommandList().SpoolSync(), trgw::NODE_AUTOEXEC_2P), 0,
       {15, 0, 129, 0, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.node.Data().Bytes(c.at), c.want) << c.what;
}

TEST(TrgWriter, CommandArguments) {
  struct Case {
    const char* what;
    CommandList list;
    uint32_t at;
    Bytes want;  // without the end word
  };
  // Strings are padded to an even length one by one, not as a group: in the cheat restarts "a"
  // takes 2 bytes, "bc" 4 and the closing empty string 2, so the command is 10 bytes long. Values
  // split high word first still have little-endian words: 0x00012345 is written 1, 0, 0x45, 0x23.
  // Box lists close with a 16-bit 255, which is there even when the list is empty.
  const Case cases[] = {
      {"string of even length gets a pad byte", CommandList().SpoolEnvironment("park"), 0,
       {128, 0, 'p', 'a', 'r', 'k', 0, 0}},
      {"string of odd length gets none", CommandList().SetRestart("start"), 2, {140, 0, 's', 't', 'a', 'r', 't', 0}},
      {"empty string", CommandList().IgnoredString(""), 0, {119, 0, 0, 0}},
      {"cheat restarts end with an empty string",
       CommandList().SetCheatRestarts({"a", "bc"}), 0, {2, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0}},
      {"gap: checksum after two pad bytes", CommandList().Gap(0x01020304u, 7), 0,
       {201, 0, 0, 0, 4, 3, 2, 1, 7, 0}},
      {"gap two bytes past a boundary", CommandList().Gap(0x01020304u, 7), 2, {201, 0, 4, 3, 2, 1, 7, 0}},
      {"background", CommandList().CreateBackground(0xAABBCCDDu, 1, -1, 2), 2,
       {171, 0, 0xDD, 0xCC, 0xBB, 0xAA, 1, 0, 0xFF, 0xFF, 2, 0}},
      {"draw distance high word first", CommandList().SetDrawDistance(0x00012345u), 0, {200, 0, 1, 0, 0x45, 0x23}},
      {"sky colour high word first", CommandList().SetSkyColour(0x00C08040u), 0, {202, 0, 0xC0, 0, 0x40, 0x80}},
      {"fog", CommandList().SetFog(1, 2, 3), 0, {104, 0, 1, 0, 2, 0, 3, 0}},
      {"signed word", CommandList().PlaySound(-2), 0, {105, 0, 0xFE, 0xFF}},
      {"empty box list", CommandList().KillInBox({}), 0, {133, 0, 255, 0}},
      {"box on the boundary after the word", CommandList().KillInBox({{{1, 2, 3}, {4, 5, 6}}}), 2,
       {133, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 255, 0}},
      {"box after a pad word", CommandList().KillInBox({{{-1, 0, 0}, {0, 0, 0}}}), 0,
       {133, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0}},
      {"hide in box: two words, then the boxes", CommandList().HideInBox(2, 1, {{{1, 1, 1}, {2, 2, 2}}}), 0,
       {141, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 255, 0}},
  };
  for (const Case& c : cases) {
    Bytes want = c.want;
    // Build closes the list with the word 0xFFFF and Body leaves it off; otherwise the two must
    // give the same bytes at the same offset.
    want.push_back(0xFF);
    want.push_back(0xFF);
    EXPECT_EQ(c.list.Build().Bytes(c.at), want) << c.what;
    EXPECT_EQ(c.list.Body().Bytes(c.at), c.want) << c.what;
  }
}

// Each command's size where it lands on a 4-byte boundary and two bytes past
// one, as the reader's skip rules count it.
TEST(TrgWriter, EveryCommandHasTheSizeTheReaderSkips) {
  using Make = std::function<void(CommandList&)>;
  struct Case {
    uint16_t word;
    Make make;
    size_t on, beside;
  };
  // The boxes start with x = 0: a first coordinate whose low word is 255 would make KillInBox
  // throw.
  const trgw::Box box{{0, 0, 0}, {10, 10, 10}};
  // Only four commands differ between the two columns, those with 32-bit values: 133, 141, 171 and
  // 201. For two boxes in KillInBox, on a boundary, that is 2 for the word, 2 of pad, 48 for the
  // boxes and 2 for the end word, 54 in all; two bytes past a boundary the pad falls away and 52
  // remain. HideInBox has two more words before its box, yet still needs the pad at offset 0,
  // since 6 is no multiple of 4.
  const Case cases[] = {
      {2, [](CommandList& l) { l.SetCheatRestarts({"start", "HO_1P"}); }, 16, 16},
      {3, [](CommandList& l) { l.SendPulse(); }, 2, 2},
      {4, [](CommandList& l) { l.SendActivate(); }, 2, 2},
      {5, [](CommandList& l) { l.SendSuspend(); }, 2, 2},
      {10, [](CommandList& l) { l.SendSignal(); }, 2, 2},
      {11, [](CommandList& l) { l.SendKill(); }, 2, 2},
      {12, [](CommandList& l) { l.SendShatter(); }, 2, 2},
      {13, [](CommandList& l) { l.SendVisible(1); }, 4, 4},
      {104, [](CommandList& l) { l.SetFog(1, 2, 3); }, 8, 8},
      {105, [](CommandList& l) { l.PlaySound(3); }, 4, 4},
      {106, [](CommandList& l) { l.StopSound(3); }, 4, 4},
      {115, [](CommandList& l) { l.RetiredCommand("abc"); }, 6, 6},
      {119, [](CommandList& l) { l.IgnoredString("ab"); }, 6, 6},
      {121, [](CommandList& l) { l.CamFollowPath(); }, 2, 2},
      {122, [](CommandList& l) { l.ClearOtherRegion(); }, 2, 2},
      {126, [](CommandList& l) { l.SpoolModel("board"); }, 8, 8},
      {127, [](CommandList& l) { l.ClearModelRegion("board"); }, 8, 8},
      {128, [](CommandList& l) { l.SpoolEnvironment("park"); }, 8, 8},
      {129, [](CommandList& l) { l.SpoolSync(); }, 2, 2},
      {131, [](CommandList& l) { l.ShowBackground(1); }, 4, 4},
      {132, [](CommandList& l) { l.HideBackground(1); }, 4, 4},
      {133, [box](CommandList& l) { l.KillInBox({box, box}); }, 54, 52},
      {134, [](CommandList& l) { l.SetInitialPulses(2); }, 4, 4},
      {138, [](CommandList& l) { l.SeekXA(1); }, 4, 4},
      {139, [](CommandList& l) { l.PlayXA(1, 2); }, 6, 6},
      {140, [](CommandList& l) { l.SetRestart("start"); }, 8, 8},
      {141, [box](CommandList& l) { l.HideInBox(0, 1, {box}); }, 34, 32},
      {142, [](CommandList& l) { l.UseModelFile("objs"); }, 8, 8},
      {148, [](CommandList& l) { l.IfPulseCount(1); }, 4, 4},
      {149, [](CommandList& l) { l.Endif(); }, 2, 2},
      {152, [](CommandList& l) { l.KILLVESK(); }, 2, 2},
      {153, [](CommandList& l) { l.SetCamSideFeelers(1); }, 4, 4},
      {154, [](CommandList& l) { l.SetCamSideFeelers2(1); }, 4, 4},
      {158, [](CommandList& l) { l.EndRun(); }, 2, 2},
      {160, [](CommandList& l) { l.SetCamMode(1); }, 4, 4},
      {162, [](CommandList& l) { l.LoadAI("a"); }, 4, 4},
      {164, [](CommandList& l) { l.SetCamSidePush(1); }, 4, 4},
      {165, [](CommandList& l) { l.SetCamSideValue2(1); }, 4, 4},
      {166, [](CommandList& l) { l.SetShadeX(1); }, 4, 4},
      {167, [](CommandList& l) { l.CamParamTransition(1, 2); }, 6, 6},
      {168, [](CommandList& l) { l.SetCamPitchBySpeed(1); }, 4, 4},
      {169, [](CommandList& l) { l.SetShadeY(1); }, 4, 4},
      {170, [](CommandList& l) { l.SetSuspendDistance(1); }, 4, 4},
      {171, [](CommandList& l) { l.CreateBackground(1, 2, 3, 4); }, 14, 12},
      {172, [](CommandList& l) { l.SetCamHeightBySpeed(1); }, 4, 4},
      {173, [](CommandList& l) { l.CamLookAtTripod(); }, 2, 2},
      {176, [](CommandList& l) { l.SetRestartQuiet("RE_2P"); }, 8, 8},
      {178, [](CommandList& l) { l.SetRestart2("RE_2P"); }, 8, 8},
      {200, [](CommandList& l) { l.SetDrawDistance(9000); }, 6, 6},
      {201, [](CommandList& l) { l.Gap(1, 2); }, 10, 8},
      {202, [](CommandList& l) { l.SetSkyColour(0x102030); }, 6, 6},
      {203, [](CommandList& l) { l.SetCareerFlag(1); }, 4, 4},
      {204, [](CommandList& l) { l.IfCareerFlag(1); }, 4, 4},
      {205, [](CommandList& l) { l.IfGoal(1); }, 4, 4},
  };
  for (const Case& c : cases) {
    // A fresh list for each row, so the body holds this one command and its size is the command's
    // size.
    CommandList l;
    c.make(l);
    const Bytes on = l.Body().Bytes(0), beside = l.Body().Bytes(2);
    // The word is read from the first two bytes next, so an empty body has to stop the test here.
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(U16At(on, 0), c.word);
    EXPECT_EQ(on.size(), c.on) << c.word;
    EXPECT_EQ(beside.size(), c.beside) << c.word;
  }
}

TEST(TrgWriter, ListsThatCannotBeWrittenAreRefused) {
  // Most of these would end a list too early for a reader. A box whose first x has the low word
  // 255 looks like the end word of the box list, and 0x100FF has that low word as much as 255
  // does; in the second row only the second box is at fault, so every box must be checked. An
  // empty cheat restart looks like the string that closes the list, a NUL inside a name cuts the
  // name short, and an object flag of 255 looks like the end of the flags.
  const std::function<void()> cases[] = {
      [] { CommandList().KillInBox({{{255, 0, 0}, {300, 10, 10}}}); },
      [] { CommandList().HideInBox(0, 0, {{{0, 0, 0}, {1, 1, 1}}, {{0x100FF, 0, 0}, {0x20000, 1, 1}}}); },
      [] { CommandList().SetCheatRestarts({"a", ""}); },
      [] { CommandList().SetRestart(std::string("a\0b", 3)); },
      [] { trgw::TrickObNode({}, 0, CommandList()); },
      [] { trgw::ObjectNode(203, {}, {1, 255}, {}, {}); },
  };
  // The index is printed because the cases have no names; a new case in the middle renumbers those
  // after it.
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_THROW(cases[i](), std::invalid_argument) << i;
}

}  // namespace
