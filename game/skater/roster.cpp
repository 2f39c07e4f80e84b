/*
 * Holds the tables for skaters, decks and levels, along with the code that unlocks skaters and
 * looks up decks. Unlocking has no separate record: Roster_UnlockByFlag writes into the
 * availability and flag words of SkaterRoster itself, and Roster_IsAvailableByFlag and
 * Physics_GetDeck read those same words afterwards. Because the table is changed in place,
 * Roster_BackupFlags has to copy the two words before the first unlock, so that
 * Roster_RestoreFlags can bring the starting state back. A row's position is its identity
 * throughout, for the deck lookup as well as for the saved copies.
 */
#include "game/skater/roster.h"

#include <cstring>

#include "game/frontend/uitext.h"
#include "pc/debug.h"

// ---- Roster ----------------------------------------------------------------
// Costume model names start with a placeholder that the level start replaces
// with the player's digit.

const char* const kLogos00[] = {"orka1.bmp", "orka2.bmp", "orka3.bmp", "orka4.bmp", "foxe1.bmp", "foxe2.bmp", "foxe3.bmp", "foxe4.bmp", nullptr};
// Each logo list holds eight file names, two sets numbered 1 to 4, followed by nullptr. A roster
// row receives only the address of its list and no length, so the closing nullptr is the only mark
// of where the list ends; keep it last when names are added or removed. The sets follow a cycle of
// ten: list n takes set n and set n + 3, so this list pairs tund, set 1, with grim, set 4.
const char* const kLogos01[] = {"tund1.bmp", "tund2.bmp", "tund3.bmp", "tund4.bmp", "grim1.bmp", "grim2.bmp", "grim3.bmp", "grim4.bmp", nullptr};
const char* const kLogos02[] = {"rayl1.bmp", "rayl2.bmp", "rayl3.bmp", "rayl4.bmp", "zeph1.bmp", "zeph2.bmp", "zeph3.bmp", "zeph4.bmp", nullptr};
const char* const kLogos03[] = {"foxe1.bmp", "foxe2.bmp", "foxe3.bmp", "foxe4.bmp", "kilo1.bmp", "kilo2.bmp", "kilo3.bmp", "kilo4.bmp", nullptr};
const char* const kLogos04[] = {"grim1.bmp", "grim2.bmp", "grim3.bmp", "grim4.bmp", "mosa1.bmp", "mosa2.bmp", "mosa3.bmp", "mosa4.bmp", nullptr};
const char* const kLogos05[] = {"zeph1.bmp", "zeph2.bmp", "zeph3.bmp", "zeph4.bmp", "quin1.bmp", "quin2.bmp", "quin3.bmp", "quin4.bmp", nullptr};
const char* const kLogos06[] = {"kilo1.bmp", "kilo2.bmp", "kilo3.bmp", "kilo4.bmp", "brix1.bmp", "brix2.bmp", "brix3.bmp", "brix4.bmp", nullptr};
// From here the second set wraps round the cycle of ten: 7 + 3 is 10, which comes back to set 0,
// so mosa is paired with orka from the start of the first list. Lists 08 and 09 wrap in the same
// way, to tund and rayl.
const char* const kLogos07[] = {"mosa1.bmp", "mosa2.bmp", "mosa3.bmp", "mosa4.bmp", "orka1.bmp", "orka2.bmp", "orka3.bmp", "orka4.bmp", nullptr};
const char* const kLogos08[] = {"quin1.bmp", "quin2.bmp", "quin3.bmp", "quin4.bmp", "tund1.bmp", "tund2.bmp", "tund3.bmp", "tund4.bmp", nullptr};
const char* const kLogos09[] = {"brix1.bmp", "brix2.bmp", "brix3.bmp", "brix4.bmp", "rayl1.bmp", "rayl2.bmp", "rayl3.bmp", "rayl4.bmp", nullptr};
// The cycle starts again, so lists 10 to 19 carry the same names as lists 00 to 09. They are still
// separate arrays, one for each roster row, so one skater's logos can be changed without touching
// the row ten places earlier.
const char* const kLogos10[] = {"orka1.bmp", "orka2.bmp", "orka3.bmp", "orka4.bmp", "foxe1.bmp", "foxe2.bmp", "foxe3.bmp", "foxe4.bmp", nullptr};
const char* const kLogos11[] = {"tund1.bmp", "tund2.bmp", "tund3.bmp", "tund4.bmp", "grim1.bmp", "grim2.bmp", "grim3.bmp", "grim4.bmp", nullptr};
const char* const kLogos12[] = {"rayl1.bmp", "rayl2.bmp", "rayl3.bmp", "rayl4.bmp", "zeph1.bmp", "zeph2.bmp", "zeph3.bmp", "zeph4.bmp", nullptr};
const char* const kLogos13[] = {"foxe1.bmp", "foxe2.bmp", "foxe3.bmp", "foxe4.bmp", "kilo1.bmp", "kilo2.bmp", "kilo3.bmp", "kilo4.bmp", nullptr};
const char* const kLogos14[] = {"grim1.bmp", "grim2.bmp", "grim3.bmp", "grim4.bmp", "mosa1.bmp", "mosa2.bmp", "mosa3.bmp", "mosa4.bmp", nullptr};
const char* const kLogos15[] = {"zeph1.bmp", "zeph2.bmp", "zeph3.bmp", "zeph4.bmp", "quin1.bmp", "quin2.bmp", "quin3.bmp", "quin4.bmp", nullptr};
const char* const kLogos16[] = {"kilo1.bmp", "kilo2.bmp", "kilo3.bmp", "kilo4.bmp", "brix1.bmp", "brix2.bmp", "brix3.bmp", "brix4.bmp", nullptr};
const char* const kLogos17[] = {"mosa1.bmp", "mosa2.bmp", "mosa3.bmp", "mosa4.bmp", "orka1.bmp", "orka2.bmp", "orka3.bmp", "orka4.bmp", nullptr};
const char* const kLogos18[] = {"quin1.bmp", "quin2.bmp", "quin3.bmp", "quin4.bmp", "tund1.bmp", "tund2.bmp", "tund3.bmp", "tund4.bmp", nullptr};
const char* const kLogos19[] = {"brix1.bmp", "brix2.bmp", "brix3.bmp", "brix4.bmp", "rayl1.bmp", "rayl2.bmp", "rayl3.bmp", "rayl4.bmp", nullptr};

// The table is not const because unlocking and restoring write to it. Row order matters:
// Physics_GetDeck takes the row index, the saved words are matched by index, and
// Roster_IsAvailableByFlag answers from the first matching row. The index is also repeated by hand
// in each row's UITEXT_BIO_FIRST entry and logo list, so moving a row means renumbering those too.
// Unused costume slots are filled with nullptr pairs. Rows 13 to 16 are the custom skaters; they
// share models, name and stats and differ in decks, biography and logos.
SkaterRosterRow SkaterRoster[NUM_ROSTER_ROWS] = {
    {
        {{"Xsk00a.psx", "Xsk00al.psx"}, {"Xsk00b.psx", "Xsk00bl.psx"}, {"Xsk00c.psx", "Xsk00cl.psx"}, {nullptr, nullptr}},
        "Dex Marlow",
        "dex",
        {
            {"dk00_0.bmp", "Static Classic", 0, {1, 1, 1}, 0, 1},
            {"dk00_1.bmp", "Ember Pro", 0, {2, 3, 4}, 0, 2},
            {"dk00_2.bmp", "Vandal Team", 0, {3, 5, 2}, 0, 3},
            {"dk00_3.bmp", "Lowtide Street", 0, {4, 2, 5}, 0, 4},
            {"dk00_4.bmp", "Hexfire Vert", 0, {5, 4, 3}, 0, 5},
            {"dk00_5.bmp", "Gravel Flag", 0, {1, 1, 1}, 0, 1},
            {"dk00_6.bmp", "Nightjar Logo", 0, {2, 3, 4}, 0, 2},
            {"dk00_7.bmp", "Copperhead Art", 0, {3, 5, 2}, 0, 3},
        },
        {7, 6, 6, 5, 4, 4, 3, 5, 6, 4},
        0, 1, "face00.bmp", &UiTextLines[UITEXT_BIO_FIRST[0]],
        1, 0x208, 0, 0, -1, kLogos00,
    },
    {
        {{"Xsk01a.psx", "Xsk01al.psx"}, {"Xsk01b.psx", "Xsk01bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Kira Vance",
        "kira",
        {
            {"dk01_0.bmp", "Ember Classic", 0, {2, 2, 2}, 0, 3},
            {"dk01_1.bmp", "Vandal Pro", 0, {3, 4, 5}, 0, 4},
            {"dk01_2.bmp", "Lowtide Team", 0, {4, 1, 3}, 0, 5},
            {"dk01_3.bmp", "Hexfire Street", 0, {5, 3, 1}, 0, 1},
            {"dk01_4.bmp", "Gravel Vert", 0, {1, 5, 4}, 0, 2},
            {"dk01_5.bmp", "Nightjar Flag", 0, {2, 2, 2}, 0, 3},
            {"dk01_6.bmp", "Copperhead Logo", 0, {3, 4, 5}, 0, 4},
            {"dk01_7.bmp", "Tarmac Art", 0, {4, 1, 3}, 0, 5},
        },
        {4, 7, 6, 6, 5, 4, 4, 3, 5, 6},
        1, 0, "face01.bmp", &UiTextLines[UITEXT_BIO_FIRST[1]],
        1, 0x0, 384, 1, -2, kLogos01,
    },
    {
        {{"Xsk02a.psx", "Xsk02al.psx"}, {"Xsk02b.psx", "Xsk02bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Tobin Reyes",
        "tobin",
        {
            {"dk02_0.bmp", "Vandal Classic", 0, {3, 3, 3}, 0, 5},
            {"dk02_1.bmp", "Lowtide Pro", 0, {4, 5, 1}, 0, 1},
            {"dk02_2.bmp", "Hexfire Team", 0, {5, 2, 4}, 0, 2},
            {"dk02_3.bmp", "Gravel Street", 0, {1, 4, 2}, 0, 3},
            {"dk02_4.bmp", "Nightjar Vert", 0, {2, 1, 5}, 0, 4},
            {"dk02_5.bmp", "Copperhead Flag", 0, {3, 3, 3}, 0, 5},
            {"dk02_6.bmp", "Tarmac Logo", 0, {4, 5, 1}, 0, 1},
            {"dk02_7.bmp", "Skyline Art", 0, {5, 2, 4}, 0, 2},
        },
        {6, 4, 7, 6, 6, 5, 4, 4, 3, 5},
        2, 1, "face02.bmp", &UiTextLines[UITEXT_BIO_FIRST[2]],
        1, 0x0, 768, 2, -3, kLogos02,
    },
    {
        {{"Xsk03a.psx", "Xsk03al.psx"}, {"Xsk03b.psx", "Xsk03bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Mara Quill",
        "mara",
        {
            {"dk03_0.bmp", "Lowtide Classic", 0, {4, 4, 4}, 0, 2},
            {"dk03_1.bmp", "Hexfire Pro", 0, {5, 1, 2}, 0, 3},
            {"dk03_2.bmp", "Gravel Team", 0, {1, 3, 5}, 0, 4},
            {"dk03_3.bmp", "Nightjar Street", 0, {2, 5, 3}, 0, 5},
            {"dk03_4.bmp", "Copperhead Vert", 0, {3, 2, 1}, 0, 1},
            {"dk03_5.bmp", "Tarmac Flag", 0, {4, 4, 4}, 0, 2},
            {"dk03_6.bmp", "Skyline Logo", 0, {5, 1, 2}, 0, 3},
            {"dk03_7.bmp", "Rustbelt Art", 0, {1, 3, 5}, 0, 4},
        },
        {5, 6, 4, 7, 6, 6, 5, 4, 4, 3},
        0, 1, "face03.bmp", &UiTextLines[UITEXT_BIO_FIRST[3]],
        1, 0x0, 1152, 3, -4, kLogos03,
    },
    {
        {{"Xsk04a.psx", "Xsk04al.psx"}, {"Xsk04b.psx", "Xsk04bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Jules Okafor",
        "jules",
        {
            {"dk04_0.bmp", "Hexfire Classic", 0, {5, 5, 5}, 0, 4},
            {"dk04_1.bmp", "Gravel Pro", 0, {1, 2, 3}, 0, 5},
            {"dk04_2.bmp", "Nightjar Team", 0, {2, 4, 1}, 0, 1},
            {"dk04_3.bmp", "Copperhead Street", 0, {3, 1, 4}, 0, 2},
            {"dk04_4.bmp", "Tarmac Vert", 0, {4, 3, 2}, 0, 3},
            {"dk04_5.bmp", "Skyline Flag", 0, {5, 5, 5}, 0, 4},
            {"dk04_6.bmp", "Rustbelt Logo", 0, {1, 2, 3}, 0, 5},
            {"dk04_7.bmp", "Voltage Art", 0, {2, 4, 1}, 0, 1},
        },
        {3, 5, 6, 4, 7, 6, 6, 5, 4, 4},
        1, 1, "face04.bmp", &UiTextLines[UITEXT_BIO_FIRST[4]],
        1, 0x0, 1536, 0, -5, kLogos04,
    },
    {
        {{"Xsk05a.psx", "Xsk05al.psx"}, {"Xsk05b.psx", "Xsk05bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Sven Halloran",
        "sven",
        {
            {"dk05_0.bmp", "Gravel Classic", 0, {1, 1, 1}, 0, 1},
            {"dk05_1.bmp", "Nightjar Pro", 0, {2, 3, 4}, 0, 2},
            {"dk05_2.bmp", "Copperhead Team", 0, {3, 5, 2}, 0, 3},
            {"dk05_3.bmp", "Tarmac Street", 0, {4, 2, 5}, 0, 4},
            {"dk05_4.bmp", "Skyline Vert", 0, {5, 4, 3}, 0, 5},
            {"dk05_5.bmp", "Rustbelt Flag", 0, {1, 1, 1}, 0, 1},
            {"dk05_6.bmp", "Voltage Logo", 0, {2, 3, 4}, 0, 2},
            {"dk05_7.bmp", "Driftwood Art", 0, {3, 5, 2}, 0, 3},
        },
        {4, 3, 5, 6, 4, 7, 6, 6, 5, 4},
        2, 0, "face05.bmp", &UiTextLines[UITEXT_BIO_FIRST[5]],
        1, 0x0, 1920, 1, -6, kLogos05,
    },
    {
        {{"Xsk06a.psx", "Xsk06al.psx"}, {"Xsk06b.psx", "Xsk06bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Pia Castell",
        "pia",
        {
            {"dk06_0.bmp", "Nightjar Classic", 0, {2, 2, 2}, 0, 3},
            {"dk06_1.bmp", "Copperhead Pro", 0, {3, 4, 5}, 0, 4},
            {"dk06_2.bmp", "Tarmac Team", 0, {4, 1, 3}, 0, 5},
            {"dk06_3.bmp", "Skyline Street", 0, {5, 3, 1}, 0, 1},
            {"dk06_4.bmp", "Rustbelt Vert", 0, {1, 5, 4}, 0, 2},
            {"dk06_5.bmp", "Voltage Flag", 0, {2, 2, 2}, 0, 3},
            {"dk06_6.bmp", "Driftwood Logo", 0, {3, 4, 5}, 0, 4},
            {"dk06_7.bmp", "Kestrel Art", 0, {4, 1, 3}, 0, 5},
        },
        {4, 4, 3, 5, 6, 4, 7, 6, 6, 5},
        0, 1, "face06.bmp", &UiTextLines[UITEXT_BIO_FIRST[6]],
        1, 0x0, 2304, 2, -7, kLogos06,
    },
    {
        {{"Xsk07a.psx", "Xsk07al.psx"}, {"Xsk07b.psx", "Xsk07bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Rudy Blaine",
        "rudy",
        {
            {"dk07_0.bmp", "Copperhead Classic", 0, {3, 3, 3}, 0, 5},
            {"dk07_1.bmp", "Tarmac Pro", 0, {4, 5, 1}, 0, 1},
            {"dk07_2.bmp", "Skyline Team", 0, {5, 2, 4}, 0, 2},
            {"dk07_3.bmp", "Rustbelt Street", 0, {1, 4, 2}, 0, 3},
            {"dk07_4.bmp", "Voltage Vert", 0, {2, 1, 5}, 0, 4},
            {"dk07_5.bmp", "Driftwood Flag", 0, {3, 3, 3}, 0, 5},
            {"dk07_6.bmp", "Kestrel Logo", 0, {4, 5, 1}, 0, 1},
            {"dk07_7.bmp", "Undertow Art", 0, {5, 2, 4}, 0, 2},
        },
        {5, 4, 4, 3, 5, 6, 4, 7, 6, 6},
        1, 1, "face07.bmp", &UiTextLines[UITEXT_BIO_FIRST[7]],
        1, 0x0, 2688, 3, -8, kLogos07,
    },
    {
        {{"Xsk08a.psx", "Xsk08al.psx"}, {"Xsk08b.psx", "Xsk08bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Noor Haddad",
        "noor",
        {
            {"dk08_0.bmp", "Tarmac Classic", 0, {4, 4, 4}, 0, 2},
            {"dk08_1.bmp", "Skyline Pro", 0, {5, 1, 2}, 0, 3},
            {"dk08_2.bmp", "Rustbelt Team", 0, {1, 3, 5}, 0, 4},
            {"dk08_3.bmp", "Voltage Street", 0, {2, 5, 3}, 0, 5},
            {"dk08_4.bmp", "Driftwood Vert", 0, {3, 2, 1}, 0, 1},
            {"dk08_5.bmp", "Kestrel Flag", 0, {4, 4, 4}, 0, 2},
            {"dk08_6.bmp", "Undertow Logo", 0, {5, 1, 2}, 0, 3},
            {"dk08_7.bmp", "Asphalt Art", 0, {1, 3, 5}, 0, 4},
        },
        {6, 5, 4, 4, 3, 5, 6, 4, 7, 6},
        2, 1, "face08.bmp", &UiTextLines[UITEXT_BIO_FIRST[8]],
        1, 0x0, 3072, 0, -9, kLogos08,
    },
    {
        {{"Xsk09a.psx", "Xsk09al.psx"}, {"Xsk09b.psx", "Xsk09bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Colt Wexley",
        "colt",
        {
            {"dk09_0.bmp", "Skyline Classic", 0, {5, 5, 5}, 0, 4},
            {"dk09_1.bmp", "Rustbelt Pro", 0, {1, 2, 3}, 0, 5},
            {"dk09_2.bmp", "Voltage Team", 0, {2, 4, 1}, 0, 1},
            {"dk09_3.bmp", "Driftwood Street", 0, {3, 1, 4}, 0, 2},
            {"dk09_4.bmp", "Kestrel Vert", 0, {4, 3, 2}, 0, 3},
            {"dk09_5.bmp", "Undertow Flag", 0, {5, 5, 5}, 0, 4},
            {"dk09_6.bmp", "Asphalt Logo", 0, {1, 2, 3}, 0, 5},
            {"dk09_7.bmp", "Glacier Art", 0, {2, 4, 1}, 0, 1},
        },
        {6, 6, 5, 4, 4, 3, 5, 6, 4, 7},
        0, 0, "face09.bmp", &UiTextLines[UITEXT_BIO_FIRST[9]],
        1, 0x0, 3456, 1, -10, kLogos09,
    },
    {
        {{"Xsk10a.psx", "Xsk10al.psx"}, {"Xsk10b.psx", "Xsk10bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Ines Tamura",
        "ines",
        {
            {"dk10_0.bmp", "Rustbelt Classic", 0, {1, 1, 1}, 0, 1},
            {"dk10_1.bmp", "Voltage Pro", 0, {2, 3, 4}, 0, 2},
            {"dk10_2.bmp", "Driftwood Team", 0, {3, 5, 2}, 0, 3},
            {"dk10_3.bmp", "Kestrel Street", 0, {4, 2, 5}, 0, 4},
            {"dk10_4.bmp", "Undertow Vert", 0, {5, 4, 3}, 0, 5},
            {"dk10_5.bmp", "Asphalt Flag", 0, {1, 1, 1}, 0, 1},
            {"dk10_6.bmp", "Glacier Logo", 0, {2, 3, 4}, 0, 2},
            {"dk10_7.bmp", "Riptide Art", 0, {3, 5, 2}, 0, 3},
        },
        {7, 6, 6, 5, 4, 4, 3, 5, 6, 4},
        1, 1, "face10.bmp", &UiTextLines[UITEXT_BIO_FIRST[10]],
        1, 0x0, 3840, 2, -11, kLogos10,
    },
    {
        {{"Xsk11a.psx", "Xsk11al.psx"}, {"Xsk11b.psx", "Xsk11bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Bo Ferrante",
        "bo",
        {
            {"dk11_0.bmp", "Voltage Classic", 0, {2, 2, 2}, 0, 3},
            {"dk11_1.bmp", "Driftwood Pro", 0, {3, 4, 5}, 0, 4},
            {"dk11_2.bmp", "Kestrel Team", 0, {4, 1, 3}, 0, 5},
            {"dk11_3.bmp", "Undertow Street", 0, {5, 3, 1}, 0, 1},
            {"dk11_4.bmp", "Asphalt Vert", 0, {1, 5, 4}, 0, 2},
            {"dk11_5.bmp", "Glacier Flag", 0, {2, 2, 2}, 0, 3},
            {"dk11_6.bmp", "Riptide Logo", 0, {3, 4, 5}, 0, 4},
            {"dk11_7.bmp", "Sundial Art", 0, {4, 1, 3}, 0, 5},
        },
        {4, 7, 6, 6, 5, 4, 4, 3, 5, 6},
        2, 1, "face11.bmp", &UiTextLines[UITEXT_BIO_FIRST[11]],
        1, 0x1, 128, 3, -12, kLogos11,
    },
    {
        {{"Xsk12a.psx", "Xsk12al.psx"}, {"Xsk12b.psx", "Xsk12bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Lena Strand",
        "lena",
        {
            {"dk12_0.bmp", "Driftwood Classic", 0, {3, 3, 3}, 0, 5},
            {"dk12_1.bmp", "Kestrel Pro", 0, {4, 5, 1}, 0, 1},
            {"dk12_2.bmp", "Undertow Team", 0, {5, 2, 4}, 0, 2},
            {"dk12_3.bmp", "Asphalt Street", 0, {1, 4, 2}, 0, 3},
            {"dk12_4.bmp", "Glacier Vert", 0, {2, 1, 5}, 0, 4},
            {"dk12_5.bmp", "Riptide Flag", 0, {3, 3, 3}, 0, 5},
            {"dk12_6.bmp", "Sundial Logo", 0, {4, 5, 1}, 0, 1},
            {"dk12_7.bmp", "Cobalt Art", 0, {5, 2, 4}, 0, 2},
        },
        {6, 4, 7, 6, 6, 5, 4, 4, 3, 5},
        0, 1, "face12.bmp", &UiTextLines[UITEXT_BIO_FIRST[12]],
        1, 0x0, 512, 0, -13, kLogos12,
    },
    {
        {{"Xcust.psx", "Xcustl.psx"}, {"Xcust.psx", "Xcustl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Custom Skater",
        "custom",
        {
            {"dk13_0.bmp", "Kestrel Classic", 0, {4, 4, 4}, 0, 2},
            {"dk13_1.bmp", "Undertow Pro", 0, {5, 1, 2}, 0, 3},
            {"dk13_2.bmp", "Asphalt Team", 0, {1, 3, 5}, 0, 4},
            {"dk13_3.bmp", "Glacier Street", 0, {2, 5, 3}, 0, 5},
            {"dk13_4.bmp", "Riptide Vert", 0, {3, 2, 1}, 0, 1},
            {"dk13_5.bmp", "Sundial Flag", 0, {4, 4, 4}, 0, 2},
            {"dk13_6.bmp", "Cobalt Logo", 0, {5, 1, 2}, 0, 3},
            {"dk13_7.bmp", "Static Art", 0, {1, 3, 5}, 0, 4},
        },
        {5, 4, 5, 5, 4, 4, 4, 5, 4, 5},
        1, 0, "faceX.bmp", &UiTextLines[UITEXT_BIO_FIRST[13]],
        1, 0x2, 896, 1, 0, kLogos13,
    },
    {
        {{"Xcust.psx", "Xcustl.psx"}, {"Xcust.psx", "Xcustl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Custom Skater",
        "custom",
        {
            {"dk14_0.bmp", "Undertow Classic", 0, {5, 5, 5}, 0, 4},
            {"dk14_1.bmp", "Asphalt Pro", 0, {1, 2, 3}, 0, 5},
            {"dk14_2.bmp", "Glacier Team", 0, {2, 4, 1}, 0, 1},
            {"dk14_3.bmp", "Riptide Street", 0, {3, 1, 4}, 0, 2},
            {"dk14_4.bmp", "Sundial Vert", 0, {4, 3, 2}, 0, 3},
            {"dk14_5.bmp", "Cobalt Flag", 0, {5, 5, 5}, 0, 4},
            {"dk14_6.bmp", "Static Logo", 0, {1, 2, 3}, 0, 5},
            {"dk14_7.bmp", "Ember Art", 0, {2, 4, 1}, 0, 1},
        },
        {5, 4, 5, 5, 4, 4, 4, 5, 4, 5},
        1, 0, "faceX.bmp", &UiTextLines[UITEXT_BIO_FIRST[14]],
        1, 0x2, 1280, 2, 0, kLogos14,
    },
    {
        {{"Xcust.psx", "Xcustl.psx"}, {"Xcust.psx", "Xcustl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Custom Skater",
        "custom",
        {
            {"dk15_0.bmp", "Asphalt Classic", 0, {1, 1, 1}, 0, 1},
            {"dk15_1.bmp", "Glacier Pro", 0, {2, 3, 4}, 0, 2},
            {"dk15_2.bmp", "Riptide Team", 0, {3, 5, 2}, 0, 3},
            {"dk15_3.bmp", "Sundial Street", 0, {4, 2, 5}, 0, 4},
            {"dk15_4.bmp", "Cobalt Vert", 0, {5, 4, 3}, 0, 5},
            {"dk15_5.bmp", "Static Flag", 0, {1, 1, 1}, 0, 1},
            {"dk15_6.bmp", "Ember Logo", 0, {2, 3, 4}, 0, 2},
            {"dk15_7.bmp", "Vandal Art", 0, {3, 5, 2}, 0, 3},
        },
        {5, 4, 5, 5, 4, 4, 4, 5, 4, 5},
        1, 0, "faceX.bmp", &UiTextLines[UITEXT_BIO_FIRST[15]],
        1, 0x2, 1664, 3, 0, kLogos15,
    },
    {
        {{"Xcust.psx", "Xcustl.psx"}, {"Xcust.psx", "Xcustl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Custom Skater",
        "custom",
        {
            {"dk16_0.bmp", "Glacier Classic", 0, {2, 2, 2}, 0, 3},
            {"dk16_1.bmp", "Riptide Pro", 0, {3, 4, 5}, 0, 4},
            {"dk16_2.bmp", "Sundial Team", 0, {4, 1, 3}, 0, 5},
            {"dk16_3.bmp", "Cobalt Street", 0, {5, 3, 1}, 0, 1},
            {"dk16_4.bmp", "Static Vert", 0, {1, 5, 4}, 0, 2},
            {"dk16_5.bmp", "Ember Flag", 0, {2, 2, 2}, 0, 3},
            {"dk16_6.bmp", "Vandal Logo", 0, {3, 4, 5}, 0, 4},
            {"dk16_7.bmp", "Lowtide Art", 0, {4, 1, 3}, 0, 5},
        },
        {5, 4, 5, 5, 4, 4, 4, 5, 4, 5},
        1, 0, "faceX.bmp", &UiTextLines[UITEXT_BIO_FIRST[16]],
        1, 0x2, 2048, 0, 0, kLogos16,
    },
    {
        {{"Xsk17a.psx", "Xsk17al.psx"}, {"Xsk17b.psx", "Xsk17bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Officer Grubb",
        "grubb",
        {
            {"dk17_0.bmp", "Riptide Classic", 0, {3, 3, 3}, 0, 5},
            {"dk17_1.bmp", "Sundial Pro", 0, {4, 5, 1}, 0, 1},
            {"dk17_2.bmp", "Cobalt Team", 0, {5, 2, 4}, 0, 2},
            {"dk17_3.bmp", "Static Street", 0, {1, 4, 2}, 0, 3},
            {"dk17_4.bmp", "Ember Vert", 0, {2, 1, 5}, 0, 4},
            {"dk17_5.bmp", "Vandal Flag", 0, {3, 3, 3}, 0, 5},
            {"dk17_6.bmp", "Lowtide Logo", 0, {4, 5, 1}, 0, 1},
            {"dk17_7.bmp", "Hexfire Art", 0, {5, 2, 4}, 0, 2},
        },
        {5, 4, 4, 3, 5, 6, 4, 7, 6, 6},
        2, 0, "face17.bmp", &UiTextLines[UITEXT_BIO_FIRST[17]],
        0, 0x60, 2432, 1, -18, kLogos17,
    },
    {
        {{"Xsk18a.psx", "Xsk18al.psx"}, {"Xsk18b.psx", "Xsk18bl.psx"}, {nullptr, nullptr}, {nullptr, nullptr}},
        "Whisker",
        "whisker",
        {
            {"dk18_0.bmp", "Sundial Classic", 0, {4, 4, 4}, 0, 2},
            {"dk18_1.bmp", "Cobalt Pro", 0, {5, 1, 2}, 0, 3},
            {"dk18_2.bmp", "Static Team", 0, {1, 3, 5}, 0, 4},
            {"dk18_3.bmp", "Ember Street", 0, {2, 5, 3}, 0, 5},
            {"dk18_4.bmp", "Vandal Vert", 0, {3, 2, 1}, 0, 1},
            {"dk18_5.bmp", "Lowtide Flag", 0, {4, 4, 4}, 0, 2},
            {"dk18_6.bmp", "Hexfire Logo", 0, {5, 1, 2}, 0, 3},
            {"dk18_7.bmp", "Gravel Art", 0, {1, 3, 5}, 0, 4},
        },
        {6, 5, 4, 4, 3, 5, 6, 4, 7, 6},
        0, 1, "face18.bmp", &UiTextLines[UITEXT_BIO_FIRST[18]],
        0, 0xA1, 2816, 2, -19, kLogos18,
    },
    {
        {{"Xsk19a.psx", "Xsk19al.psx"}, {"Xsk19b.psx", "Xsk19bl.psx"}, {"Xsk19c.psx", "Xsk19cl.psx"}, {"Xsk19d.psx", "Xsk19dl.psx"}},
        "Captain Nova",
        "nova",
        {
            {"dk19_0.bmp", "Cobalt Classic", 0, {5, 5, 5}, 0, 4},
            {"dk19_1.bmp", "Static Pro", 0, {1, 2, 3}, 0, 5},
            {"dk19_2.bmp", "Ember Team", 0, {2, 4, 1}, 0, 1},
            {"dk19_3.bmp", "Vandal Street", 0, {3, 1, 4}, 0, 2},
            {"dk19_4.bmp", "Lowtide Vert", 0, {4, 3, 2}, 0, 3},
            {"dk19_5.bmp", "Hexfire Flag", 0, {5, 5, 5}, 0, 4},
            {"dk19_6.bmp", "Gravel Logo", 0, {1, 2, 3}, 0, 5},
            {"dk19_7.bmp", "Nightjar Art", 0, {2, 4, 1}, 0, 1},
        },
        {6, 6, 5, 4, 4, 3, 5, 6, 4, 7},
        1, 1, "face19.bmp", &UiTextLines[UITEXT_BIO_FIRST[19]],
        0, 0x120, 3200, 3, -20, kLogos19,
    },
};

// Decks that only rows flagged ROSTER_CUSTOM can reach. They continue the numbering after a row's
// own decks, so entry i here is deck ROSTER_DECKS + i to a caller of Physics_GetDeck. Inserting an
// entry in the middle therefore shifts the number of each deck behind it. CUSTOM_DECKS must not
// exceed ROSTER_DECKS + EXTRA_DECKS, since the lookup checks the deck number against CUSTOM_DECKS
// alone before it indexes this table.
const DeckRecord ExtraDecks[EXTRA_DECKS] = {
    {"dkx_00.bmp", "Static Blank", 0, {1, 1, 2}, 0, 3},
    {"dkx_01.bmp", "Copperhead Blank", 0, {2, 3, 5}, 0, 4},
    {"dkx_02.bmp", "Undertow Blank", 0, {3, 5, 3}, 0, 5},
    {"dkx_03.bmp", "Ember Blank", 0, {4, 2, 1}, 0, 1},
    {"dkx_04.bmp", "Tarmac Blank", 0, {5, 4, 4}, 0, 2},
    {"dkx_05.bmp", "Asphalt Blank", 0, {1, 1, 2}, 0, 3},
    {"dkx_06.bmp", "Vandal Blank", 0, {2, 3, 5}, 0, 4},
    {"dkx_07.bmp", "Skyline Blank", 0, {3, 5, 3}, 0, 5},
    {"dkx_08.bmp", "Glacier Blank", 0, {4, 2, 1}, 0, 1},
    {"dkx_09.bmp", "Lowtide Blank", 0, {5, 4, 4}, 0, 2},
    {"dkx_10.bmp", "Rustbelt Blank", 0, {1, 1, 2}, 0, 3},
    {"dkx_11.bmp", "Riptide Blank", 0, {2, 3, 5}, 0, 4},
};

// A picture name that ends in the same face17.bmp that roster row 17 uses. It stands outside the
// roster, so the row's own picture name stays as it is.
const char* const AlternateFace = "q7face17.bmp";

// ---- Level table -----------------------------------------------------------

namespace {
}  // namespace

// Each level fills ten goal slots; levels without goals use GOAL_NONE. Numbers in goal texts are
// typed separately from the targets: Campus has a GOAL_COUNT target of 4 and the text "4 Bells",
// so change both together. GOAL_ITEMS values are cast because brace initialisation rejects an
// unsigned constant that does not fit int32_t: 0xEB83EBDF is 3951291359, above 2147483647, and is
// stored as -343675937 with the same bits. The last member is the address of a first message line,
// and several levels share the block at index 0.
LevelTableRow LevelTable[NUM_LEVELS] = {
    {
        "The Depot", "Rail Yard", "depot", 0, "park",
        {0, 0, 0}, {0, 0, 0},
        "lvl00.bmp", 250, {2708, -25}, "goal00.bmp",
        0, 0, 0, {0, 0}, {0, 0}, -18,
        {0, 0, 0}, {0, 0, 0}, 2700, 2799,
        {
            {GOAL_SCORE, 10000, nullptr, 100, "Score 10,000 Points", nullptr},
            {GOAL_SCORE, 25000, nullptr, 200, "Score 25,000 Points", nullptr},
            {GOAL_SCORE, 75000, nullptr, 500, "Score 75,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 150, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "BARRELS", 150, "Barrel Hunt", "Barrel Hunt: 5 Barrels"},
            {GOAL_ITEMS, static_cast<int32_t>(0xEB83EBDFu), "WRENCHES", 250, "Collect 5 Wrenches", nullptr},
            {GOAL_TRICK_GAP, 0, "NOSEGRIND", 150, "Nosegrind The Long Rail", nullptr},
            {GOAL_GAPS, 0, "Rafter Gaps", 150, "Hit 3 Rafter Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 150, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 200, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Campus", "College Hill", "campus", 0, "campus",
        {0, 0, 0}, {0, 0, 0},
        "lvl01.bmp", 249, {2668, -6}, "goal01.bmp",
        1000, 0, 0, {-20000, 0}, {0, 0}, -19,
        {0, 0, 0}, {0, 0, 0}, 3300, 3599,
        {
            {GOAL_SCORE, 15000, nullptr, 150, "Score 15,000 Points", nullptr},
            {GOAL_SCORE, 40000, nullptr, 300, "Score 40,000 Points", nullptr},
            {GOAL_SCORE, 100000, nullptr, 600, "Score 100,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 200, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 4, "BELLS", 200, "Bell Ringer", "Bell Ringer: 4 Bells"},
            {GOAL_ITEMS, static_cast<int32_t>(0x5CADB2C7u), "BOOKS", 250, "Collect 5 Books", nullptr},
            {GOAL_TRICK_GAP, 0, "SMITH GRIND", 200, "Smith The Quad Rail", nullptr},
            {GOAL_GAPS, 0, "Stair Sets", 200, "Hit 3 Stair Sets", nullptr},
            {GOAL_TAPE, 0, nullptr, 200, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 300, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Portside", "Harbour Front", "port", 1, "port",
        {50000, 35000, 20000}, {2750, 2250, 2000},
        "lvl02.bmp", 248, {0, -21}, "goal02.bmp",
        3000, 0, 1, {0, 0}, {0, 0}, -20,
        {4000, -800, 4000}, {0, 2048, 0}, 3000, 3299,
        {
            {GOAL_SCORE, 10000000, nullptr, 0, "Gold Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Silver Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Bronze Medal", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[1]],
    },
    {
        "Metro City", "Downtown", "metro", 0, "metro",
        {0, 0, 0}, {0, 0, 0},
        "lvl03.bmp", 247, {3238, -24}, "goal03.bmp",
        0, 1, 0, {-22000, -20000}, {0, 0}, -21,
        {0, 0, 0}, {0, 0, 0}, 2400, 2499,
        {
            {GOAL_SCORE, 20000, nullptr, 200, "Score 20,000 Points", nullptr},
            {GOAL_SCORE, 50000, nullptr, 400, "Score 50,000 Points", nullptr},
            {GOAL_SCORE, 125000, nullptr, 750, "Score 125,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 250, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "HYDRANTS", 250, "Hydrant Hop", "Hydrant Hop: 5 Hydrants"},
            {GOAL_ITEMS, static_cast<int32_t>(0x3E2F20CEu), "TOKENS", 300, "Collect 5 Tokens", nullptr},
            {GOAL_TRICK_GAP, 0, "50-50", 250, "50-50 The Tram Wire", nullptr},
            {GOAL_GAPS, 0, "Rooftop Gaps", 250, "Hit 3 Rooftop Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 250, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 400, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[2]],
    },
    {
        "Shoreline", "Boardwalk", "shore", 0, "shore",
        {0, 0, 0}, {0, 0, 0},
        "lvl04.bmp", 246, {2668, -6}, "goal04.bmp",
        15000, 0, 0, {-5000, -5000}, {0, 0}, -22,
        {0, 0, 0}, {0, 0, 0}, 3600, 3999,
        {
            {GOAL_SCORE, 30000, nullptr, 250, "Score 30,000 Points", nullptr},
            {GOAL_SCORE, 75000, nullptr, 500, "Score 75,000 Points", nullptr},
            {GOAL_SCORE, 150000, nullptr, 1000, "Score 150,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 300, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "BUOYS", 300, "Buoy Bash", "Buoy Bash: 5 Buoys"},
            {GOAL_ITEMS, static_cast<int32_t>(0x45CE056Cu), "SHELLS", 350, "Collect 5 Shells", nullptr},
            {GOAL_TRICK_GAP, 0, "BOARDSLIDE", 300, "Boardslide The Pier Rail", nullptr},
            {GOAL_GAPS, 0, "Boardwalk Gaps", 300, "Hit 3 Boardwalk Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 300, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 500, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[3]],
    },
    {
        "Rampengrund", "Northern Hall", "rg", 1, "rg",
        {75000, 50000, 25000}, {7000, 6500, 5500},
        "lvl05.bmp", 245, {2638, -8}, "goal05.bmp",
        25000, 0, 1, {25000, 0}, {0, 0}, -23,
        {-59000, -4000, 18000}, {0, 2048, 0}, 2100, 2199,
        {
            {GOAL_SCORE, 10000000, nullptr, 0, "Gold Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Silver Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Bronze Medal", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Old Town", "Canal Quarter", "oldtown", 0, "oldtown",
        {0, 0, 0}, {0, 0, 0},
        "lvl06.bmp", 244, {3148, -23}, "goal06.bmp",
        0, 2, 0, {-20000, 0}, {0, 0}, -24,
        {0, 0, 0}, {0, 0, 0}, 2500, 2599,
        {
            {GOAL_SCORE, 40000, nullptr, 300, "Score 40,000 Points", nullptr},
            {GOAL_SCORE, 100000, nullptr, 600, "Score 100,000 Points", nullptr},
            {GOAL_SCORE, 200000, nullptr, 1250, "Score 200,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 350, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "LAMPS", 350, "Lamp Knockout", "Lamp Knockout: 5 Lamps"},
            {GOAL_ITEMS, static_cast<int32_t>(0x46734B28u), "KEYS", 400, "Collect 5 Keys", nullptr},
            {GOAL_TRICK_GAP, 0, "CROOKED GRIND", 350, "Crooked The Bridge Rail", nullptr},
            {GOAL_GAPS, 0, "Canal Gaps", 350, "Hit 3 Canal Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 350, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 600, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[4]],
    },
    {
        "The Arena", "Bull Ring", "arena", 1, "arena",
        {100000, 70000, 40000}, {30000, 20000, 12500},
        "lvl07.bmp", 243, {2732, -5}, "goal07.bmp",
        60000, 0, 1, {0, 0}, {0, 0}, -25,
        {0, -6000, 0}, {1000, 1000, 0}, 4500, 4599,
        {
            {GOAL_SCORE, 10000000, nullptr, 0, "Gold Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Silver Medal", nullptr},
            {GOAL_SCORE, 10000000, nullptr, 0, "Bronze Medal", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
            {GOAL_SCORE, 999999, nullptr, 0, "Competition", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[5]],
    },
    {
        "Sky Drop", "Air Base", "b1", 0, "skydrop",
        {0, 0, 0}, {0, 0, 0},
        "lvl08.bmp", 242, {2278, 4}, "goal08.bmp",
        50000000, 0, 0, {0, 0}, {0, 0}, 0,
        {500, 200, -5000}, {0, 0, 0}, 1100, 1399,
        {
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Cloud Park", "Above It All", "heaven", 0, "cloud",
        {0, 0, 0}, {0, 0, 0},
        "lvl09.bmp", 241, {3502, -1}, "goal09.bmp",
        50000000, 0, 0, {0, 0}, {0, 0}, 0,
        {0, 0, 0}, {0, 0, 0}, 4000, 4099,
        {
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
            {GOAL_NONE, 0, nullptr, 0, "", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[6]],
    },
    {
        "Hill Bomb", "Long Descent", "JAM", 0, "hill",
        {0, 0, 0}, {0, 0, 0},
        "lvl10.bmp", 238, {78, -1}, "goal10.bmp",
        0, 0, 0, {0, 0}, {0, 0}, 0,
        {0, 0, 0}, {0, 0, 0}, 2700, 2799,
        {
            {GOAL_SCORE, 50000, nullptr, 0, "Score 50,000 Points", nullptr},
            {GOAL_SCORE, 125000, nullptr, 0, "Score 125,000 Points", nullptr},
            {GOAL_SCORE, 250000, nullptr, 0, "Score 250,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 0, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "CONES", 0, "Cone Slalom", "Cone Slalom: 5 Cones"},
            {GOAL_ITEMS, static_cast<int32_t>(0xB17481CCu), "STICKERS", 0, "Collect 5 Stickers", nullptr},
            {GOAL_TRICK_GAP, 0, "LIPSLIDE", 0, "Lipslide The Guard Rail", nullptr},
            {GOAL_GAPS, 0, "Hill Gaps", 0, "Hit 3 Hill Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 0, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 0, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Skate Park", "Indoor Park", "comp", 1, "skpark",
        {0, 0, 0}, {0, 0, 0},
        "lvl11.bmp", 238, {54, -1}, "goal11.bmp",
        0, 0, 0, {0, 0}, {0, 0}, 0,
        {0, 0, 0}, {0, 0, 0}, 2700, 2799,
        {
            {GOAL_SCORE, 50000, nullptr, 0, "Score 50,000 Points", nullptr},
            {GOAL_SCORE, 125000, nullptr, 0, "Score 125,000 Points", nullptr},
            {GOAL_SCORE, 250000, nullptr, 0, "Score 250,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 0, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "FLAGS", 0, "Flag Run", "Flag Run: 5 Flags"},
            {GOAL_ITEMS, static_cast<int32_t>(0x42C79E77u), "BADGES", 0, "Collect 5 Badges", nullptr},
            {GOAL_TRICK_GAP, 0, "FEEBLE GRIND", 0, "Feeble The Hubba", nullptr},
            {GOAL_GAPS, 0, "Bowl Gaps", 0, "Hit 3 Bowl Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 0, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 0, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Warehouse", "Dock Sheds", "ware", 0, "ware",
        {0, 0, 0}, {0, 0, 0},
        "lvl12.bmp", 238, {27, -1}, "goal12.bmp",
        0, 0, 0, {0, 0}, {0, 0}, 0,
        {0, 0, 0}, {0, 0, 0}, 2700, 2799,
        {
            {GOAL_SCORE, 50000, nullptr, 0, "Score 50,000 Points", nullptr},
            {GOAL_SCORE, 125000, nullptr, 0, "Score 125,000 Points", nullptr},
            {GOAL_SCORE, 250000, nullptr, 0, "Score 250,000 Points", nullptr},
            {GOAL_LETTERS, 0, nullptr, 0, "Collect S-K-A-T-E", nullptr},
            {GOAL_COUNT, 5, "CRATES", 0, "Crate Smash", "Crate Smash: 5 Crates"},
            {GOAL_ITEMS, static_cast<int32_t>(0xAFB93575u), "TAGS", 0, "Collect 5 Tags", nullptr},
            {GOAL_TRICK_GAP, 0, "TAILSLIDE", 0, "Tailslide The Dock Rail", nullptr},
            {GOAL_GAPS, 0, "Shed Gaps", 0, "Hit 3 Shed Gaps", nullptr},
            {GOAL_TAPE, 0, nullptr, 0, "Find The Secret Tape", nullptr},
            {GOAL_ALL, 0, nullptr, 0, "100% Goals and Cash", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[0]],
    },
    {
        "Custom park name goes here", "Your Park", "sked", 0, "custom",
        {0, 0, 0}, {0, 0, 0},
        "lvl13.bmp", 240, {2708, -1}, "goal13.bmp",
        0, 0, 0, {0, 0}, {0, 0}, 0,
        {0, 0, 0}, {0, 0, 0}, 2700, 2799,
        {
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
            {GOAL_SCORE, 10000, nullptr, 0, "Skate Your Park", nullptr},
        },
        &UiTextLines[UITEXT_LEVEL_MESSAGES_FIRST[7]],
    },
};

// ---- Roster unlocks and decks ---------------------------------------------

namespace {
// The two words of a roster row that unlocking changes. Names, decks, stats and the other members
// are not written by the functions here, so saving this pair is enough to undo
// Roster_UnlockByFlag. If an unlock ever starts to change another member, that member needs a
// place here and a line in both the backup and the restore.
struct RowWords {
  // Both members are unsigned 32-bit words because the backup fills them from a braced list, which
  // does not allow narrowing. A signed or wider type for the matching member of the roster row
  // would stop that assignment from compiling.
  uint32_t mAvailable;
  uint32_t mFlags;
};
// One saved pair for each roster row, at the same index as the row. As a global it starts as all
// zeros, which is not a usable roster state: copying it back unfilled would make each skater
// unavailable and clear each flag, ROSTER_CUSTOM included, and custom rows would then lose their
// extra decks.
RowWords g_startWords[NUM_ROSTER_ROWS];
// Tells a filled copy from the zeros that g_startWords starts with. The saved words cannot show
// this themselves, since 0 is also a valid value for either of them. Once set it stays set, so one
// backup serves any number of restores.
bool g_backedUp = false;
}  // namespace

// Takes the copy that Roster_RestoreFlags goes back to. Call it while the table still holds its
// starting words, before the first Roster_UnlockByFlag; whatever is in the rows at this moment
// becomes the starting state. A second call replaces the first copy, so calling it again after an
// unlock makes that unlock part of what a restore brings back.
void Roster_BackupFlags() {
  // Both words are needed. An unlock removes the costume limit bits from mFlags, and which of them
  // a row had cannot be worked out afterwards from mAvailable or from the bits that remain.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) g_startWords[r] = {SkaterRoster[r].mAvailable, SkaterRoster[r].mFlags};
  // Set only after the loop, when each row has its saved pair.
  g_backedUp = true;
}

// Undoes each unlock made since the last backup by writing the saved pair over each row, whether
// or not that row was changed. The saved copy is left intact, so this can be called repeatedly,
// for example before a different set of unlocks is applied. Pointers to rows or decks stay valid,
// because only the two words are rewritten and no row moves.
void Roster_RestoreFlags() {
  // Before any backup the rows still hold their start-up words.
  if (!g_backedUp) return;
  // Walks by index and not by row reference because the index is the only link between a row and
  // its saved pair.
  for (int32_t r = 0; r < NUM_ROSTER_ROWS; r++) {
    // This assigns the saved value and does not simply clear it: a row that was available from the
    // start must remain so, and only rows that an unlock opened go back to their earlier value.
    SkaterRoster[r].mAvailable = g_startWords[r].mAvailable;
    // Brings back the costume limits that an unlock lifted. Without this line
    // Roster_IsAvailableByFlag would go on reporting an extra costume as unlocked after a restore,
    // because it reads that answer from the missing ROSTER_TWO_COSTUMES bit.
    SkaterRoster[r].mFlags = g_startWords[r].mFlags;
  }
}

// Opens each skater whose flags share at least one bit with the mask, and lifts that skater's
// costume limits at the same time. One call can open several rows. The bit that matched stays in
// the row unless it is itself a costume limit bit, so the same mask finds the row again in
// Roster_IsAvailableByFlag. Repeating a call changes nothing more, and a mask of 0 matches no row.
// The change lasts until Roster_RestoreFlags.
void Roster_UnlockByFlag(uint32_t mask) {
  // The row is taken by reference so that the writes reach the table itself; a copy would be
  // changed and thrown away.
  for (SkaterRosterRow& row : SkaterRoster) {
    // One common bit is enough; the row need not carry the whole mask. Flags of 0x60 match a mask
    // of 0x20, and also 0xC0, where 0x40 is shared, but not 0x80. Combining bits in the mask
    // therefore widens the set of rows that are unlocked.
    if ((row.mFlags & mask) == 0) continue;
    // A row that was already available just keeps its 1. For such a row the visible effect of the
    // unlock is the next step, which frees its costumes.
    row.mAvailable = 1;
    // Both limits go together, whichever of the two the row had, and the inverted mask leaves the
    // other bits alone. Those must survive: ROSTER_CUSTOM decides how many decks Physics_GetDeck
    // allows, and the unlock bits are how later calls find the row. The cleared
    // ROSTER_TWO_COSTUMES bit is also the record that an extra costume was won. This happens for
    // any matching mask, not just for ROSTER_EXTRA_COSTUME.
    row.mFlags &= ~(ROSTER_TWO_COSTUMES | ROSTER_THREE_COSTUMES);
  }
}

// Answers 1 or 0 for the first row that shares a bit with the mask and does not look at later
// rows, so a mask that fits several skaters reports on the earliest one. Two kinds of unlock are
// told apart by the mask. For ROSTER_EXTRA_COSTUME the answer comes from the costume limit,
// because the skater may have been available all along; for other masks it comes from mAvailable.
// If the mask combines both kinds, the costume test decides.
int32_t Roster_IsAvailableByFlag(uint32_t mask) {
  // Read in table order, which makes the order of the rows part of the result whenever two of them
  // share a flag bit. The reference is const because a query must not change the unlock state.
  for (const SkaterRosterRow& row : SkaterRoster) {
    // The same shared-bit test as in Roster_UnlockByFlag. The two must stay alike, or an unlock
    // could change rows that this query then fails to find.
    if ((row.mFlags & mask) == 0) continue;
    // The extra-costume unlock shows as the lifted costume limit.
    if (mask & ROSTER_EXTRA_COSTUME) return (row.mFlags & ROSTER_TWO_COSTUMES) == 0 ? 1 : 0;
    // Reached only when the mask has no extra-costume bit. The word is reduced to exactly 1 or 0,
    // so callers see the same two values from this branch as from the costume one.
    return row.mAvailable != 0 ? 1 : 0;
  }
  // No row carries any bit of the mask. A mask of 0 always ends here, since it cannot share a bit
  // with any row. This counts as a caller's error and not as a locked skater.
  ZV_ASSERT(0, " ");
  // If execution continues past the assert, the unknown unlock is reported as not available.
  return 0;
}

// Finds deck n of roster row s. Numbers below ROSTER_DECKS are the row's own decks; for custom
// skaters the numbers go on into ExtraDecks. The result is never null: a bad argument asserts and,
// if execution continues, falls back to a first deck. The pointer leads straight into one of the
// two tables, so it stays valid for the whole run and must not be freed. The caller cannot tell a
// fallback from a real answer by the pointer alone.
const DeckRecord* Physics_GetDeck(int32_t s, int32_t n) {
  // The row number has to be settled first, because the limit for n depends on that row's flags.
  // The upper bound is exclusive: NUM_ROSTER_ROWS itself is already one past the last row.
  if (s < 0 || s >= NUM_ROSTER_ROWS) {
    ZV_ASSERT(0, "illegal set number");
    // With no valid row there is nothing of the requested skater to return, so the deck comes from
    // row 0 and n is ignored, even if it would have been in range.
    return &SkaterRoster[0].mDecks[0];
  }
  const SkaterRosterRow& row = SkaterRoster[s];
  // The limit is read from the flags at the time of the call. ROSTER_CUSTOM survives an unlock,
  // which clears costume bits only, so unlocking a skater does not alter how many decks it has.
  // All other rows stop at their own decks.
  const int32_t limit = (row.mFlags & ROSTER_CUSTOM) ? CUSTOM_DECKS : ROSTER_DECKS;
  // This check guards both tables at once. For an ordinary row it keeps n inside mDecks; for a
  // custom row it keeps n - ROSTER_DECKS inside ExtraDecks, as long as CUSTOM_DECKS agrees with
  // the size of that table.
  if (n < 0 || n >= limit) {
    ZV_ASSERT(0, "illegal deck number");
    // Here the row is known to be valid, so the fallback stays with the requested skater and gives
    // that row's first deck, unlike the fallback for a bad row number.
    return &row.mDecks[0];
  }
  // Ordinary rows always take the first branch, since their limit is ROSTER_DECKS. Subtracting
  // ROSTER_DECKS turns the running number into an index from 0. Taking ROSTER_DECKS as 8, the
  // number of decks each row lists, a custom skater's n = 7 is the last deck of the row, n = 8 is
  // ExtraDecks[0], Static Blank, and n = 11 is ExtraDecks[3], Ember Blank.
  return n < ROSTER_DECKS ? &row.mDecks[n] : &ExtraDecks[n - ROSTER_DECKS];
}
