/*
 * Builds a demonstration trick set and writes it out as the trick table. Rows of trick data are
 * turned into assembler text by one generator per kind of trick, and the same row's label ties its
 * script to the key-table entries. Demo gathers the scripts, the all-tricks list, the roster
 * tables and the grind and bail indexes. DemoAnims assembles the same scripts again and walks the
 * bytecode to find which animations they use, so that list follows the scripts without separate
 * upkeep.
 */
#include "tools/content/trickset.h"

#include <algorithm>
#include <string>

#include "tools/content/trick_asm.h"

namespace trickset {

namespace {

using tricksw::Entry;

// Animation ids of the set.
enum : int {
  // Several of these are the first id of a run that rows reach by adding to them: A_GRAB covers 65
  // to 72 and A_GRIND 54 to 58. Rows with plain numbers can share an id with such a run, as 72
  // does with A_GRAB + 7.
  A_RIDE = 0,
  A_CROUCH = 8,
  A_MANUAL = 25,
  A_NOSEMANUAL = 26,
  A_LIP = 35,
  A_BAIL_FAST = 44,
  A_BAIL_SLOW = 46,
  A_BAIL_SIDE = 47,
  A_BAIL_BACK = 49,
  A_GRIND = 54,
  A_FLIP = 93,
  A_GRAB = 65,
  A_SPECIAL = 128,
};

// Time windows in game-clock units (two to a frame).
constexpr uint16_t W_FLIP = 24;
// The windows are combined with the key flags in one 16-bit word, so each must fit in K_WINDOW
// (0x3ff). At two units to a frame, this one is 15 frames.
constexpr uint16_t W_DOUBLE = 30;
constexpr uint16_t W_MANUAL = 20;
constexpr uint16_t W_SPECIAL = 40;

// One row feeds both a script and a key entry. The label must be unique over all lists, since the
// assembler rejects a repeat, and may not start with a digit, hence "shove360". The name goes
// between double quotes in the script, so it cannot contain one.
struct Trick {
  const char* label;
  const char* name;
  int points;
  int cost;
  std::vector<int16_t> buttons;
  // Window and K_ bits together, as in K_LIP | W_FLIP = 0x4000 + 24 = 0x4018. They reach the
  // all-tricks list only; the roster and alternate tables set their own flags.
  uint16_t keyFlags;
  int anim;
  int flags = 0;  // who may have it (the record flags 0x08..0x80)
};

using namespace tricksw;

// Row order matters: Demo picks rows 0 to 3 and row 8 by position for the base key table, so
// insert new flips at the end or adjust those indices. As with the other lists, the table is built
// on the first call and the returned reference stays valid afterwards.
const std::vector<Trick>& Flips() {
  static const std::vector<Trick> t = {
      {"kickflip", "Kickflip", 100, 0, {B_LEFT, B_FLIP}, W_FLIP, A_FLIP},
      {"heelflip", "Heelflip", 100, 0, {B_RIGHT, B_FLIP}, W_FLIP, A_FLIP + 1},
      {"shoveit", "Pop Shove-It", 100, 0, {B_DOWN, B_FLIP}, W_FLIP, A_FLIP + 2},
      {"impossible", "Impossible", 150, 500, {B_UP, B_FLIP}, W_FLIP, 99},
      {"varial", "Varial Kickflip", 150, 500, {B_DOWNLEFT, B_FLIP}, W_FLIP, 100},
      {"hardflip", "Hardflip", 150, 500, {B_UPRIGHT, B_FLIP}, W_FLIP, 101},
      {"inward", "Inward Heelflip", 150, 500, {B_DOWNRIGHT, B_FLIP}, W_FLIP, 102},
      {"ollienorth", "Ollie North", 150, 500, {B_UPLEFT, B_FLIP}, W_FLIP, 103},
      {"dblkick", "Double Kickflip", 300, 1000, {B_LEFT, B_LEFT, B_FLIP}, W_DOUBLE, 104},
      {"dblheel", "Double Heelflip", 300, 1000, {B_RIGHT, B_RIGHT, B_FLIP}, W_DOUBLE, 104},
      {"shove360", "360 Shove-It", 300, 1000, {B_DOWN, B_DOWN, B_FLIP}, W_DOUBLE, 104},
      {"dblimp", "Double Impossible", 300, 1000, {B_UP, B_UP, B_FLIP}, W_DOUBLE, 104},
  };
  return t;
}

// The first four rows go into the base key table by position.
const std::vector<Trick>& Grabs() {
  static const std::vector<Trick> t = {
      {"indy", "Indy", 200, 0, {B_RIGHT, B_GRAB}, W_FLIP, A_GRAB},
      {"melon", "Melon", 200, 0, {B_LEFT, B_GRAB}, W_FLIP, A_GRAB + 1},
      {"nosegrab", "Nosegrab", 200, 0, {B_UP, B_GRAB}, W_FLIP, A_GRAB + 2},
      {"tailgrab", "Tailgrab", 200, 0, {B_DOWN, B_GRAB}, W_FLIP, A_GRAB + 3},
      {"benihana", "Benihana", 250, 500, {B_DOWNLEFT, B_GRAB}, W_FLIP, A_GRAB + 4},
      {"crossbone", "Crossbone", 250, 500, {B_UPRIGHT, B_GRAB}, W_FLIP, A_GRAB + 5},
      {"stalefish", "Stalefish", 250, 500, {B_DOWNRIGHT, B_GRAB}, W_FLIP, A_GRAB + 6},
      {"airwalk", "Airwalk", 250, 500, {B_UPLEFT, B_GRAB}, W_FLIP, A_GRAB + 7},
      {"rocket", "Rocket Air", 400, 1000, {B_UP, B_UP, B_GRAB}, W_DOUBLE, 72},
      {"judo", "Judo", 400, 1000, {B_LEFT, B_LEFT, B_GRAB}, W_DOUBLE, 72},
  };
  return t;
}

// Row 0 also enters the base key table, and both labels are named again in the grind index, so
// renaming one here means renaming it there or Write throws.
const std::vector<Trick>& Grinds() {
  static const std::vector<Trick> t = {
      {"nosegrind", "{fs Nosegrind}", 150, 500, {B_UP, B_UP, B_GRIND}, K_GRIND | W_DOUBLE, A_GRIND + 1},
      {"crooked", "{bs Crooked}", 150, 500, {B_DOWN, B_DOWN, B_GRIND}, K_GRIND | W_DOUBLE, A_GRIND + 2},
  };
  return t;
}

// Rows 0 and 1 are the two lip tricks of the base key table.
const std::vector<Trick>& Lips() {
  static const std::vector<Trick> t = {
      {"rockfakie", "Rock to Fakie", 300, 0, {B_UP, B_GRIND}, K_LIP | W_FLIP, A_LIP},
      {"axle", "Axle Stall", 300, 0, {B_RIGHT, B_GRIND}, K_LIP | W_FLIP, A_LIP + 1},
      {"nosestall", "Nose Stall", 300, 0, {B_DOWN, B_GRIND}, K_LIP | W_FLIP, A_LIP + 2},
      {"disaster", "Disaster", 300, 500, {B_LEFT, B_GRIND}, K_LIP | W_FLIP, A_LIP + 3},
  };
  return t;
}

// Demo reads exactly these two rows by position, giving the first manual type 1 and the second
// type 2. A third row would get key entries but no script, and Write would fail on its label.
const std::vector<Trick>& Manuals() {
  static const std::vector<Trick> t = {
      {"manual", "Manual", 100, 0, {B_UP, B_DOWN}, K_GROUND | W_MANUAL, A_MANUAL},
      {"nosemanual", "Nose Manual", 100, 0, {B_DOWN, B_UP}, K_GROUND | W_MANUAL, A_NOSEMANUAL},
  };
  return t;
}

// The roster tables take these rows in rotation, and the alternate table takes all of them.
const std::vector<Trick>& Specials() {
  static const std::vector<Trick> t = {
      {"kfbackflip", "Kickflip Backflip", 1500, 2000, {B_UP, B_DOWN, B_FLIP}, K_SPECIAL | W_SPECIAL, A_SPECIAL},
      {"superindy", "Super Indy", 1500, 2000, {B_RIGHT, B_LEFT, B_GRAB}, K_SPECIAL | W_SPECIAL, A_SPECIAL + 1},
      {"darkslide", "Darkslide", 1200, 2000, {B_UP, B_DOWN, B_GRIND}, K_SPECIAL | K_GRIND | W_SPECIAL, 132},
  };
  return t;
}

// Added after the first set, so the first set's database indices stay: more
// specials (one free, one on the lip, one a grind), and tricks only some
// skaters may have (0x20, 0x40, 0x80: once the hidden skater flagged 0x40,
// 0x80 or 0x100 is unlocked; 0x88: only that last skater).
const std::vector<Trick>& ExtraSpecials() {
  static const std::vector<Trick> t = {
      {"mctwist", "Kickflip McTwist", 1500, 1500, {B_RIGHT, B_DOWN, B_FLIP}, K_SPECIAL | W_SPECIAL, A_SPECIAL},
      {"christair", "Christ Air", 1200, 1000, {B_LEFT, B_RIGHT, B_GRAB}, K_SPECIAL | W_SPECIAL, A_SPECIAL + 1},
      {"ghostflip", "Ghost Flip", 1800, 2500, {B_DOWN, B_RIGHT, B_FLIP}, K_SPECIAL | W_SPECIAL, A_SPECIAL, 0x80},
      {"thenine", "The Nine", 2000, 2500, {B_LEFT, B_DOWN, B_GRAB}, K_SPECIAL | W_SPECIAL, A_SPECIAL + 1, 0x88},
  };
  return t;
}

// Kept apart from ExtraSpecials because these rows need LipScript, not SpecialScript; the key
// flags still mark them as special.
const std::vector<Trick>& ExtraLipSpecials() {
  static const std::vector<Trick> t = {
      {"handplant", "Handplant", 1000, 0, {B_DOWN, B_UP, B_GRIND}, K_SPECIAL | K_LIP | W_SPECIAL, A_LIP + 2},
  };
  return t;
}

// Apart for the same reason: these go through GrindScript, which takes no record flags, so a flags
// value in a row here would have no effect.
const std::vector<Trick>& ExtraGrindSpecials() {
  static const std::vector<Trick> t = {
      {"smith", "One Foot Smith", 1000, 1000, {B_RIGHT, B_LEFT, B_GRIND}, K_SPECIAL | K_GRIND | W_SPECIAL, A_GRIND + 2},
  };
  return t;
}

// Each row needs a different generator: Demo sends row 0 to FlipScript and row 1 to GrabScript. A
// new row needs its own call there.
const std::vector<Trick>& ExtraTricks() {
  static const std::vector<Trick> t = {
      {"hospital", "Hospital Flip", 200, 750, {B_UPLEFT, B_FLIP}, W_FLIP, 103, 0x40},
      {"japan", "Japan Air", 300, 750, {B_UPRIGHT, B_GRAB}, W_FLIP, A_GRAB + 5, 0x20},
  };
  return t;
}

std::string N(int v) { return std::to_string(v); }

// A free trick says so: without a cost the database prices it at its default.
std::string Cost(int cost, int flags) {
  // Starts with a newline and ends without one, so the caller supplies the next break. Cost 2500
  // with flags 0x80 gives COST 2500 and FLAGS 128; with flags 0 there is no FLAGS line.
  return "\n  COST " + N(cost) + (flags ? "\n  FLAGS " + N(flags) : "");
}

// Wrapping the first literal in std::string is what makes the + valid, since the label is a plain
// char pointer. The final newline is needed too: scripts are joined end to end, and the next label
// must begin its own line.
std::string FlipScript(const Trick& t) {
  return t.label + std::string(":\n  NAME \"") + t.name + "\"\n  POINTS " + N(t.points) +
         Cost(t.cost, t.flags) + "\n  ANIM " + N(t.anim) +
         "\n  PLAYANIM\n  ADDTRICK\n  LANDBAIL 1\n  GRINDGRACE 2\n  WAITFRAME -2\n  RELEASE\n"
         "  WAITFRAME 10001\n  END\n";
}

// Held grabs: the points grow while the grab button stays down.
std::string GrabScript(const Trick& t) {
  // Opens like a flip, but after LANDBAIL it holds the animation around HOLDTWEAK, and only then
  // goes back to ANIMONCE and plays in reverse before RELEASE.
  return t.label + std::string(":\n  NAME \"") + t.name + "\"\n  POINTS " + N(t.points) +
         Cost(t.cost, t.flags) + "\n  ANIM " + N(t.anim) +
         "\n  PLAYANIM\n  ADDTRICK\n  LANDBAIL 1\n  HOLDFRAME 10001\n  ANIMHOLD\n  HOLDTWEAK 20\n"
         "  ANIMONCE\n  REVERSEANIM\n  RELEASE\n  WAITFRAME 10001\n  END\n";
}

// A metal grind (`sparks`) throws sparks off the rail and takes the other sounds.
std::string GrindScript(const std::string& label, const std::string& name, int points, int cost, int anim,
                        bool sparks = false) {
  // Takes loose values instead of a row because the rail-started grinds have no buttons and so no
  // row in the lists.
  return label + ":\n  NAME \"" + name + "\"\n  POINTS " + N(points) + Cost(cost, 0) +
         "\n  ANIM " + N(anim) + "\n  PLAYANIM\n  ANIMHOLD\n" + (sparks ? "  GRINDSOUNDALT 1\n" : "") +
         "  GRINDBAIL 4\n  ADDTRICK\n  MANUALTRICK 10\n  WAITRAIL\n  END\n";
}

// Lip tricks: planted on the lip, points while held, out when let go.
std::string LipScript(const Trick& t) {
  // ANIMHOLD and ANIMONCE bracket HOLDTWEAK as in a grab, but the script finishes with LIPEND
  // where a grab has RELEASE.
  return t.label + std::string(":\n  NAME \"") + t.name + "\"\n  POINTS " + N(t.points) +
         Cost(t.cost, t.flags) + "\n  ANIM " + N(t.anim) +
         "\n  PLAYANIM\n  LANDBAIL 5\n  LIPSTART 60\n  ADDTRICK\n  LIPSND 231 232 233 234\n  WAITFRAME 10001\n"
         "  ANIMHOLD\n  HOLDTWEAK 30\n  ANIMONCE\n  LIPEND\n  END\n";
}

// The trick goes on the panel before the manual starts: a trick added in a
// manual gives the balance its bonus lean.
std::string ManualScript(const Trick& t, int type) {
  // The cost is written as 0 whatever the row says, and the row's flags are not used.
  return t.label + std::string(":\n  NAME \"") + t.name + "\"\n  POINTS " + N(t.points) + Cost(0, 0) +
         "\n  ADDTRICK\n  MANUAL " + N(type) + "\n  MANUALTRICK 10\n  MANUALFRICTION 20\n  SETBYTE 1\n  ANIM " +
         N(t.anim) + "\n  PLAYANIM\n  ANIMHOLD\n  END\n";
}

std::string SpecialScript(const Trick& t) {
  // Serves air specials and the darkslide alike; the rows differ in name, points, cost, flags and
  // animation, while the ROTATE values are shared.
  return t.label + std::string(":\n  NAME \"") + t.name + "\"\n  POINTS " + N(t.points) + Cost(t.cost, t.flags) +
         "\n  ANIM " + N(t.anim) +
         "\n  PLAYANIM\n  ADDTRICK\n  LANDBAIL 2\n  ROTATE 0 4096 256\n  WAITROTATE\n  RELEASE\n"
         "  WAITFRAME 10001\n  END\n";
}

// Bails: the fall, its sound and dust, a slide to a stop, then up again.
std::string BailScript(const std::string& label, int anim, int slide, bool blood) {
  // No POINTS, COST or ADDTRICK here, and every bail carries the same name. Only the animation,
  // the slide value and the BLOOD line vary.
  return label + ":\n  NAME \"Bail\"\n  ANIM " + N(anim) + "\n  PLAYANIM\n  ANIMONCE\n  SOUND 101\n  DUST\n" +
         (blood ? "  BLOOD\n" : "") + "  BAILSLIDE " + N(slide) +
         "\n  VIBRATE 10 1 200\n  WAITFRAME 10001\n  GETUP\n  END\n";
}

// Appends in row order and passes the full key flags through.
void AddAll(std::vector<Entry>& to, const std::vector<Trick>& tricks) {
  for (const Trick& t : tricks) to.push_back(Entry{t.buttons, t.label, t.keyFlags});
}

}  // namespace

tricksw::TrickSet Demo() {
  // Scripts may be appended in any order as far as labels go, since Write resolves them after
  // assembling everything. Whatever label an entry or index below names must have its script added
  // here, otherwise Write throws.
  tricksw::TrickSet set;
  std::string& code = set.code;
  for (const Trick& t : Flips()) code += FlipScript(t);
  for (const Trick& t : Grabs()) code += GrabScript(t);
  for (const Trick& t : Grinds()) code += GrindScript(t.label, t.name, t.points, t.cost, t.anim);
  for (const Trick& t : Lips()) code += LipScript(t);
  code += ManualScript(Manuals()[0], 1) + ManualScript(Manuals()[1], 2);
  for (const Trick& t : Specials()) code += SpecialScript(t);
  // Grind tricks started by the rail code, by index.
  code += GrindScript("g5050", "50-50", 100, 0, A_GRIND, true);
  // Animation 57; the boardslide and the lipslide that follow both use 58.
  code += GrindScript("g50", "5-0", 100, 0, A_GRIND + 3, true);
  code += GrindScript("gboard", "Boardslide", 100, 0, A_GRIND + 4);
  code += GrindScript("glip", "Lipslide", 100, 0, A_GRIND + 4);
  // These labels are matched by name in the bail index at the end, and several share an animation
  // while differing in slide or blood.
  code += BailScript("bail_fast", A_BAIL_FAST, 8, false);
  code += BailScript("bail_slow", A_BAIL_SLOW, 16, false);
  code += BailScript("bail_side", A_BAIL_SIDE, 8, false);
  code += BailScript("bail_back", A_BAIL_BACK, 8, true);
  code += BailScript("bail_grind", A_BAIL_SIDE, 12, true);
  code += BailScript("bail_lip", A_BAIL_BACK, 16, false);
  code += BailScript("bail_manual", A_BAIL_SLOW, 12, false);
  code += BailScript("bail_fall", A_BAIL_FAST, 4, true);
  for (const Trick& t : ExtraSpecials()) code += SpecialScript(t);
  for (const Trick& t : ExtraLipSpecials()) code += LipScript(t);
  for (const Trick& t : ExtraGrindSpecials()) code += GrindScript(t.label, t.name, t.points, t.cost, t.anim);
  code += FlipScript(ExtraTricks()[0]) + GrabScript(ExtraTricks()[1]);

  // The list order is the order of the all-tricks entries, with the extra lists last so that
  // earlier positions do not move. That makes 33 entries from the first six lists and 8 from the
  // extras. The rail-started grinds and the bails are left out, having no buttons.
  for (const auto* list : {&Flips(), &Grabs(), &Grinds(), &Lips(), &Manuals(), &Specials(), &ExtraSpecials(),
                           &ExtraLipSpecials(), &ExtraGrindSpecials(), &ExtraTricks()})
    AddAll(set.allTricks, *list);

  // Every roster skater starts with the base flips and grabs in their slots,
  // the manuals, two lip tricks, one special; the rows differ in the special.
  std::vector<Entry> base;
  // Flags are 0 in the base table, so the row's window and K_ bits are dropped here.
  for (int i = 0; i < 4; i++) base.push_back(Entry{Flips()[size_t(i)].buttons, Flips()[size_t(i)].label, 0});
  for (int i = 0; i < 4; i++) base.push_back(Entry{Grabs()[size_t(i)].buttons, Grabs()[size_t(i)].label, 0});
  for (int i = 0; i < 2; i++) base.push_back(Entry{Lips()[size_t(i)].buttons, Lips()[size_t(i)].label, 0});
  // Row 8 is the double kickflip.
  base.push_back(Entry{Flips()[8].buttons, Flips()[8].label, 0});
  base.push_back(Entry{Grinds()[0].buttons, Grinds()[0].label, 0});
  for (const Trick& t : Manuals()) base.push_back(Entry{t.buttons, t.label, 0});
  for (int r = 0; r < tricksw::ROSTER_TABLES; r++) {
    set.roster[r] = base;
    // With three specials, tables 0, 3, 6 and so on get the first one, and table 19 gets the
    // second. A table then has 15 entries, 12 of two buttons and 3 of three, which takes 120 + 36
    // + 2 = 158 bytes.
    const Trick& s = Specials()[size_t(r) % Specials().size()];
    // Only K_SPECIAL is set, so the darkslide's K_GRIND and the window from its row do not carry
    // over.
    set.roster[r].push_back(Entry{s.buttons, s.label, K_SPECIAL});
  }
  set.alternate = base;
  for (const Trick& s : Specials()) set.alternate.push_back(Entry{s.buttons, s.label, K_SPECIAL});

  // The position is the grind index. These six are set, and the other 202 of the 208 fall back to
  // the default.
  set.grinds = {"g5050", "g50", "gboard", "glip", "nosegrind", "crooked"};
  set.grindDefault = "g5050";
  // Fills every type first, since assign replaces the whole list; the lines after it then
  // overwrite single types. Indexing is unchecked, so BAIL_TYPES has to be greater than 20 and
  // than each named index.
  set.bails.assign(BAIL_TYPES, "bail_fast");
  set.bails[1] = "bail_slow";
  set.bails[2] = "bail_side";
  set.bails[3] = "bail_back";
  set.bails[BAIL_GRIND] = "bail_grind";
  set.bails[BAIL_LIP] = "bail_lip";
  set.bails[BAIL_MANUAL] = "bail_manual";
  set.bails[20] = "bail_fall";
  return set;
}

// Returns the ids in ascending order without repeats. Base 0 will do because only ANIM operands
// are read, and the base changes nothing but label offsets.
std::vector<uint16_t> DemoAnims() {
  std::vector<uint16_t> ids;
  const tricksw::TrickSet set = Demo();
  const trickasm::Program p = trickasm::Assemble(set.code, 0);
  for (size_t i = 0; i < p.bytes.size();) {
    const uint8_t op = p.bytes[i];
    // Code 1 is ANIM; its operand is stored low byte first.
    if (op == 1) ids.push_back(uint16_t(p.bytes[i + 1] | p.bytes[i + 2] << 8));
    // Step over the command by its operand kinds.
    const trickasm::Command* c = nullptr;
    // Searched by code because FindCommand goes by mnemonic.
    for (const trickasm::Command& k : trickasm::Commands())
      if (k.code == op) c = &k;
    // Counts the opcode itself, then adds the operands. The step has to be exact, or a text or
    // operand byte equal to 1 would be taken for ANIM. A NAME holding "Bail" is 1 + 4 + 1 = 6
    // bytes, and a COST is 3.
    size_t len = 1;
    for (const char* k = c ? c->operands : ""; *k; k++) {
      if (*k == 'b') len += 1;
      else if (*k == 't') {
        while (p.bytes[i + len] != 0) len++;
        // Steps over the zero that ends the text.
        len++;
      } else len += 2;
    }
    i += len;
  }
  // No script names these two ids, so they are added by hand.
  for (uint16_t a : {uint16_t(A_RIDE), uint16_t(A_CROUCH)}) ids.push_back(a);
  // std::unique drops only neighbouring repeats, so the sort must come first. Id 104, shared by
  // the four double flips, then appears once.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace trickset

// The result is that of the file write alone. A fault in the set, such as an unknown label or an
// image that is too large, leaves here as std::invalid_argument before anything is written.
bool TricksWriter_WriteDemo(const DemoContext& ctx) {
  const std::vector<uint8_t> image = tricksw::Write(trickset::Demo());
  return Content_WriteFile(ctx.stageDir + "/data/tricks.bin", image.data(), image.size());
}
