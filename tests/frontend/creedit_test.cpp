// The creator's editor: its pages over the demo's texture sets and default
// body, the page table and how the record is left, the weight and age rows,
// style and stance, the team look, the appearance steps, the preview camera
// per row, the name line, and each page drawn whole to a PNG.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/creator/CreEdit.h"
#include "game/creator/appwin.h"
#include "game/creator/cre_texset.h"
#include "game/creator/create.h"
#include "game/creator/perwin.h"
#include "game/engine/PRE.h"
#include "game/engine/Spooler.h"
#include "game/engine/m3d.h"
#include "game/engine/sfx.h"
#include "game/engine/utils.h"
#include "game/frontend/FrontEnd2.h"
#include "game/frontend/create_ui.h"
#include "game/frontend/textwin.h"
#include "game/screens/statwin.h"
#include "game/screens/trickwin.h"
#include "game/skater/career.h"
#include "game/skater/cheats.h"
#include "game/skater/roster.h"
#include "game/skater/skaterman.h"
#include "game/skater/trickdb.h"
#include "pc/D3dTimer.h"
#include "pc/fixedPoly.h"
#include "pc/pcinput.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/mmtimer.h"
#include "pc/platform/png.h"
#include "tests/frontend/frontend_fixture.h"
#include "tests/support/draw_list.h"
#include "tests/support/png_read.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/body_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/levelsel_writer.h"
#include "tools/content/setup_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/shop_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/frontend_writer.h"

namespace {

// Open and Close walk this list together with the fixture's six font flags, so the two lengths
// have to change together.
const char* const kEditorFonts[] = {"q7font1.fnt", "q7font2.fnt", "q7font3.fnt", "q7menu1.fnt", "q7skata2.fnt",
                                    "qevsymbol.fnt"};

// Pad words by module frame: the button goes down for one read.
struct Script {
  int32_t frame;
  uint32_t word;
};
std::vector<Script> g_script;
// Runs as the pad's words hook, a plain function pointer, so the script lives in a global. It adds
// to the words it is given, and entries for the same frame combine.
uint32_t ScriptWords(uint32_t words) {
  for (const Script& s : g_script)
    if (s.frame == FrontFrameCount) words |= s.word;
  return words;
}

// Tests drive the editor in two ways. Open and Frame build it and step it by hand, so a test can
// look into its windows between frames. The others call CreEdit_Main, which runs its own loop
// until a scripted pad word or the frame limit in Host_Options ends it.
class CreatorEditor : public FrontendTest {
 protected:
  CustomSkaterEditor* editor = nullptr;
  // Which fonts Open managed to load, so that Close unloads just those.
  bool fonts[6] = {};

  void SetUp() override {
    FrontendTest::SetUp();
    FreshCareer();
    CheatSkateTeamNames = 0;
    RecordSounds();
    StartManualClock();
    StartPictures();
    const DemoContext ctx{root, root};
    ASSERT_TRUE(FrontendWriter_WriteDemo(ctx));
    ASSERT_TRUE(CretexWriter_WriteDemo(ctx));
    ASSERT_TRUE(BodyWriter_WriteDemo(ctx));
    // The clock is manual, so time passes only when something moves it. Here a wait on the timer
    // adds one tick, which lets waiting code go on without real time.
    D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
    Spooler_Create();
    WorkingTextureSetDatabase = nullptr;
    CachedTextureSetDatabase = new CreateTextureSetDatabase();
    TrickDatabase* tricks = new TrickDatabase();
    // A fixed seed before the records are filled keeps any random choice in them the same from run
    // to run.
    Utils_SeedRand(UTILS_LEVEL_SEED);
    for (int32_t i = 0; i < CUSTOM_RECORDS; i++) Create_InitRecord(i, CachedTextureSetDatabase, tricks);
    delete tricks;
    // Player 0 gets custom skater 0, the one whose record Rec() returns, so what the editor
    // changes is what the tests read.
    FrontCurrentPlayer = 0;
    TheSkaterManager.SetCurrentSlot(0);
    TheSkaterManager.SetCustomIndex(0, 0);
    SkaterManager_SetSkater(SkaterManager_FindCustomSkater(0), 0);
    g_script.clear();
  }
  void TearDown() override {
    // The editor goes first, while the spooler and the texture set database it works with still
    // exist.
    Close();
    Spooler_Destroy();
    Pad_SetWordsHook(nullptr);
    D3DTimer_SetWaitHook(nullptr);
    // Tests set the frame limit and the screenshot path in the shared host options. Left in place,
    // they would act on the next test too.
    Host_Options().frames = -1;
    Host_Options().screenshot.clear();
    MMTimer_SetManual(false);
    FixedPoly_ResetForTest();
    // The working pointer may be the same object as the cached one, so it is cleared, not deleted;
    // the database is freed once, through the cached pointer.
    WorkingTextureSetDatabase = nullptr;
    delete CachedTextureSetDatabase;
    CachedTextureSetDatabase = nullptr;
    CheatSkateTeamNames = 0;
    SFX_SetSoundCalls(nullptr);
    Roster_RestoreFlags();
    SkaterManager_StaticInit();
    FrontendTest::TearDown();
  }
  CustomSkaterRecord& Rec() { return Career.mCustom[0]; }
  // The editor as the module makes it, without its frame loop.
  void Open(int32_t page, int32_t single = 0) {
    for (int32_t i = 0; i < 6; i++) fonts[i] = Font_Load(kEditorFonts[i]) != nullptr;
    WorkingTextureSetDatabase = CachedTextureSetDatabase;
    editor = new CustomSkaterEditor(page, single);
  }
  // Does nothing without an open editor, so a test may close it early and TearDown can still call
  // this.
  void Close() {
    if (editor == nullptr) return;
    delete editor;
    editor = nullptr;
    WorkingTextureSetDatabase = nullptr;
    for (int32_t i = 0; i < 6; i++)
      if (fonts[i]) Font_Unload(kEditorFonts[i]);
  }
  // One frame of the editor with a fresh press of `button` (-1 none).
  int32_t Frame(int button = -1) {
    if (button >= 0) Press(0, button);
    const int32_t r = editor->HandleInput();
    editor->Update();
    NewFrame();
    editor->Draw(0, 0);
    if (button >= 0) Hold(0, button, false);
    return r;
  }
  PersonalInfoWindow* Personal() { return editor->mPersonal; }
  AppearanceWindow* Look() { return editor->mAppearance; }
  CreateTextureSetDatabase* Db() { return CachedTextureSetDatabase; }
  // Column 0 of an appearance row is its label and column 1 its value.
  const char* Column1(int32_t item) { return Look()->Column(item)->mColumns[1].text; }
  // Highlights the appearance row of `id`.
  void LookAt(int32_t id) { Look()->mMenu->HighlightId(id); }
  void Step(int button) { Frame(button); }
};

}  // namespace

TEST(CreatorWeight, ShownWeightTable) {
  const struct {
    // The expected numbers fit 180 * (weight / 100) squared with the fraction dropped, halved for
    // a kid. Weight 70 gives 180 * 0.49 = 88.2, shown as 88, and 44 for a kid; 145 gives 378.45,
    // shown as 378.
    int32_t weight, kid, shown;
  } cases[] = {{100, 0, 180}, {70, 0, 88}, {145, 0, 378}, {70, 1, 44}, {100, 1, 90}};
  for (const auto& c : cases) EXPECT_EQ(PerWin_DisplayedWeight(c.weight, c.kid), c.shown) << c.weight << " " << c.kid;
}

TEST_F(CreatorEditor, AgeStopsAtFiveAndFiftyFiveAndTheRecordFollows) {
  Open(CREEDIT_PERSONAL);
  Personal()->mMenu->HighlightId(PERWIN_ID_AGE);
  Rec().mAge = 6;
  // The age row keeps its own value, so it is set along with the record; otherwise the steps would
  // start from the row's old age.
  static_cast<ValueMenuItem*>(Personal()->mItems[2])->SetValueText(6);
  // Three steps down from 6 would reach 3 without the lower limit; the row has to stop at 5.
  for (int i = 0; i < 3; i++) Step(PAD_LEFT);
  Frame();
  EXPECT_EQ(Rec().mAge, 5);
  // Just the row is set this time, and the record still holds 5. Reading 55 from the record
  // afterwards shows that it takes its value from the row.
  static_cast<ValueMenuItem*>(Personal()->mItems[2])->SetValueText(54);
  for (int i = 0; i < 3; i++) Step(PAD_RIGHT);
  Frame();
  EXPECT_EQ(Rec().mAge, 55);
}

TEST_F(CreatorEditor, StyleAndStanceWrapBothWaysAndWeightStepsByFiveWithinItsRange) {
  Open(CREEDIT_PERSONAL);
  Rec().mStyle = STYLE_VERT;
  Personal()->mMenu->HighlightId(PERWIN_ID_STYLE);
  // The styles that three presses of right give from vert: the first press wraps to street and the
  // third is back at vert.
  const int8_t right[] = {STYLE_STREET, STYLE_ALLAROUND, STYLE_VERT};
  for (int8_t want : right) {
    Step(PAD_RIGHT);
    EXPECT_EQ(Rec().mStyle, want);
  }
  Step(PAD_LEFT);
  EXPECT_EQ(Rec().mStyle, STYLE_ALLAROUND);
  // Confirm on the style row moves on to the next selectable row: the stance.
  Step(PAD_CROSS);
  EXPECT_EQ(Personal()->mMenu->GetHighlightedId(), PERWIN_ID_STANCE);
  Rec().mStance = STANCE_REGULAR;
  Step(PAD_LEFT);
  EXPECT_EQ(Rec().mStance, STANCE_GOOFY);
  Step(PAD_RIGHT);
  EXPECT_EQ(Rec().mStance, STANCE_REGULAR);
  Personal()->mMenu->HighlightId(PERWIN_ID_WEIGHT);
  Rec().mWeight = 140;
  Step(PAD_RIGHT);
  EXPECT_EQ(Rec().mWeight, 145);
  // 145 is the top of the range, so a second press changes nothing. Below, 75 goes to 70 and stays
  // there in the same way.
  Step(PAD_RIGHT);
  EXPECT_EQ(Rec().mWeight, 145);
  Rec().mWeight = 75;
  Step(PAD_LEFT);
  Step(PAD_LEFT);
  EXPECT_EQ(Rec().mWeight, 70);
  // The row's text: 70 lbs shows as 88.
  EXPECT_STREQ(static_cast<ColumnTextMenuItem*>(Personal()->mItems[7])->mColumns[1].text, "88 lbs");
}

TEST_F(CreatorEditor, AWeightChangeRebuildsThePreviewOnce) {
  Open(CREEDIT_PERSONAL);
  Frame();
  // Opening the editor and drawing its first frame must not count as a weight change, or the count
  // of 1 below would mean nothing.
  ASSERT_EQ(editor->mWeightRebuilds, 0);
  Personal()->mMenu->HighlightId(PERWIN_ID_WEIGHT);
  Rec().mWeight = 100;
  Step(PAD_RIGHT);
  // The idle frames give a pending rebuild time to happen, and would also show one that repeats on
  // later frames.
  for (int i = 0; i < 5; i++) Frame();
  EXPECT_EQ(Rec().mWeight, 105);
  EXPECT_EQ(editor->mWeightRebuilds, 1);
  EXPECT_EQ(editor->mPreview->mBodySizePending, 0u) << "the body size was applied";
}

TEST_F(CreatorEditor, CancellingTheKeyboardKeepsTheNameAndAcceptingStoresIt) {
  Open(CREEDIT_PERSONAL);
  std::strcpy(Rec().mName, "Skater A");
  Personal()->mMenu->HighlightId(PERWIN_ID_NAME);
  Step(PAD_CROSS);
  ASSERT_TRUE(Personal()->IsEditingText());
  // While the keyboard is up, the page's title, name line and button prompts are out of its way.
  EXPECT_TRUE(editor->mTitle->mHidden && editor->mNameLine->mHidden && editor->mButtons[0]->mHidden);
  // With the keyboard open, triangle closes only the keyboard. On the page itself the same button
  // cancels the editor.
  Step(PAD_TRIANGLE);
  EXPECT_FALSE(Personal()->IsEditingText());
  EXPECT_STREQ(Rec().mName, "Skater A");
  Step(PAD_CROSS);
  Personal()->mKeyboard->SetName("ROLLO");
  Step(PAD_CROSS);  // END is highlighted after a new name
  EXPECT_FALSE(Personal()->IsEditingText());
  EXPECT_STREQ(Rec().mName, "ROLLO");
}

TEST_F(CreatorEditor, ATeamMembersNameChangesTheLookAtOnce) {
  // The cheat is set before the editor opens, as it would be in the game's flow of pages.
  CheatSkateTeamNames = 1;
  Open(CREEDIT_PERSONAL);
  const CustomSkaterRecord& row = SkateTeamTable[0];
  // The name is typed in lower case to show that the match with the team table ignores case. The
  // cast to uint8_t keeps a negative char from reaching tolower, which is undefined for it.
  std::string lower = row.mName;
  for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
  Personal()->mMenu->HighlightId(PERWIN_ID_NAME);
  Step(PAD_CROSS);
  Personal()->mKeyboard->SetName(lower.c_str());
  Step(PAD_CROSS);
  EXPECT_EQ(Rec().mTeam, row.mTeam);
  EXPECT_EQ(std::memcmp(Rec().mTextureSets, row.mTextureSets, sizeof row.mTextureSets), 0);
  for (int k = 0; k < CUSTOM_SET_KINDS; k++) EXPECT_EQ(Look()->mSets[k], row.mTextureSets[k]) << k;
  for (int k = 0; k < CUSTOM_COLOURS; k++) {
    EXPECT_EQ(editor->mPreview->mColours[k], row.mColours[k]) << k;
    // The colour rows have consecutive ids from the cap's on, in the order of the record's
    // colours, so the sum finds the row for colour k.
    EXPECT_EQ(Look()->Colour(APPWIN_ID_CAP_COLOUR + k)->GetIndex(), row.mColours[k]) << k;
  }
  EXPECT_EQ(editor->mPreview->mKid, row.mKid);
  EXPECT_EQ(static_cast<ValueMenuItem*>(Personal()->mItems[2])->GetRawValue(), row.mAge);
  // With the cheat off the same name is only a name.
  Close();
  CheatSkateTeamNames = 0;
  // The record still has the team member's look from the first half. It is filled afresh, so that
  // an unchanged team below means the name was not matched.
  Create_InitRecord(0, CachedTextureSetDatabase, nullptr);
  Open(CREEDIT_PERSONAL);
  const int32_t team = Rec().mTeam;
  Personal()->mMenu->HighlightId(PERWIN_ID_NAME);
  Step(PAD_CROSS);
  Personal()->mKeyboard->SetName(lower.c_str());
  Step(PAD_CROSS);
  EXPECT_EQ(Rec().mTeam, team);
}

TEST_F(CreatorEditor, ComplexionWrapsAndTheHeadJumpsToTheNewTonesFirstHead) {
  // Heads 0..2 tone 1, 3..5 tone 2, 6..8 tone 3; each tone's first head is its group root.
  Rec().mTextureSets[SET_KIND_HEAD] = 1;
  Open(CREEDIT_APPEARANCE);
  // mSkinTone counts from 0, so tone 1 of the heads is 0 here and the label "Type 1" belongs to
  // it.
  ASSERT_EQ(Look()->mSkinTone, 0);
  LookAt(APPWIN_ID_COMPLEXION);
  // Left from the first tone wraps to the last, and the head moves from 1 to 6, the root of that
  // tone's group.
  Step(PAD_LEFT);
  EXPECT_EQ(Look()->mSkinTone, 2);
  EXPECT_EQ(Look()->mSets[SET_KIND_HEAD], 6);
  EXPECT_EQ(Look()->mHeadRoot, 6);
  Step(PAD_RIGHT);
  EXPECT_EQ(Look()->mSkinTone, 0);
  // Back on the first tone the head is its root, 0, not the 1 the test began with: the earlier
  // choice is not remembered.
  EXPECT_EQ(Look()->mSets[SET_KIND_HEAD], 0);
  EXPECT_STREQ(Column1(0), "Type 1");
  // The head steps within the tone.
  LookAt(APPWIN_ID_HEAD);
  Step(PAD_RIGHT);
  EXPECT_EQ(Look()->mSets[SET_KIND_HEAD], 1);
  Step(PAD_LEFT);
  Step(PAD_LEFT);
  // The steps go 0, 1, 0 and then wrap to 2, the last head of the tone, without entering another
  // tone's heads.
  EXPECT_EQ(Look()->mSets[SET_KIND_HEAD], 2);
}

TEST_F(CreatorEditor, AOneMemberTorsoGroupHasNoLogoAndNoShirtIsATattoo) {
  // Torsos: 9 (tee, members 10, 11), 12 (long sleeve, member 13), 14 (no shirt, alone).
  Rec().mTextureSets[SET_KIND_TORSO] = 12;
  // The torso entry holds the group's root and the choice entry the member picked from that group.
  // Both start at 12, so the group is shown by its first member.
  Rec().mTextureSets[SET_KIND_TORSO_CHOICE] = 12;
  Open(CREEDIT_APPEARANCE);
  LookAt(APPWIN_ID_TORSO);
  // The torso row steps from root to root: from 12 it goes to 14 and passes 13, which is a member
  // of 12's group. The choice follows to 14.
  Step(PAD_RIGHT);
  ASSERT_EQ(Look()->mSets[SET_KIND_TORSO], 14);
  EXPECT_EQ(Look()->mSets[SET_KIND_TORSO_CHOICE], 14);
  auto* logo = Look()->Column(4);
  EXPECT_FALSE(logo->mSelectable);
  EXPECT_STREQ(logo->mColumns[1].text, "None");
  EXPECT_STREQ(logo->mColumns[0].text, "Tattoo");
  // A bare chest takes no shirt colour.
  EXPECT_FALSE(Look()->Colour(APPWIN_ID_SHIRT_COLOUR)->mSelectable);
  Step(PAD_LEFT);
  ASSERT_EQ(Look()->mSets[SET_KIND_TORSO], 12);
  EXPECT_TRUE(logo->mSelectable);
  EXPECT_STREQ(logo->mColumns[0].text, "Logo");
  EXPECT_TRUE(Look()->Colour(APPWIN_ID_SHIRT_COLOUR)->mSelectable);
  LookAt(APPWIN_ID_LOGO);
  Step(PAD_RIGHT);
  // The logo row moves only inside the group, from 12 to its member 13, and leaves the torso root
  // alone.
  EXPECT_EQ(Look()->mSets[SET_KIND_TORSO_CHOICE], 13);
  EXPECT_STREQ(logo->mColumns[1].text, "Flannel Shirt");
}

TEST_F(CreatorEditor, ShortsMakeShinsSelectableAndLongTrousersTakeLongShoes) {
  // Trousers 15, 16 shorts; 17, 18 long.
  Rec().mTextureSets[SET_KIND_TROUSERS] = 16;
  Open(CREEDIT_APPEARANCE);
  // New parts reach the preview through the spooler over several frames, so the preview is given
  // 30 before its slots are read.
  for (int i = 0; i < 30; i++) Frame();
  auto* shins = Look()->Column(9);
  EXPECT_TRUE(shins->mSelectable);
  EXPECT_STREQ(shins->mColumns[1].text, "Bare Legs");
  LookAt(APPWIN_ID_LEGS);
  Step(PAD_RIGHT);
  // One step right from 16, the last shorts, lands on 17, the first long pair, and empties the
  // shins row.
  EXPECT_EQ(Look()->mSets[SET_KIND_TROUSERS], 17);
  EXPECT_FALSE(shins->mSelectable);
  EXPECT_STREQ(shins->mColumns[1].text, "");
  for (int i = 0; i < 30; i++) Frame();
  EXPECT_EQ(editor->mPreview->mLongTrousers, 1u);
  // The fifth letter of this slot's name tells the two shoe models apart: 'l' goes with long
  // trousers and 's' with shorts.
  EXPECT_EQ(editor->mPreview->mSlotNames[8][4], 'l') << editor->mPreview->mSlotNames[8];
  Step(PAD_LEFT);
  for (int i = 0; i < 30; i++) Frame();
  EXPECT_TRUE(shins->mSelectable);
  EXPECT_EQ(editor->mPreview->mSlotNames[8][4], 's') << editor->mPreview->mSlotNames[8];
}

TEST_F(CreatorEditor, TheShirtColourSetsTheSleeveColourWhichThenChangesAlone) {
  Rec().mTextureSets[SET_KIND_TORSO] = 9;
  Rec().mTextureSets[SET_KIND_TORSO_CHOICE] = 9;
  Open(CREEDIT_APPEARANCE);
  ColorMenuItem* shirt = Look()->Colour(APPWIN_ID_SHIRT_COLOUR);
  ColorMenuItem* sleeve = Look()->Colour(APPWIN_ID_SLEEVE_COLOUR);
  // The two rows start far apart, so a sleeve that reads 5 after the step was copied from the
  // shirt. Its own step would have given 21.
  shirt->SetIndex(4);
  sleeve->SetIndex(20);
  LookAt(APPWIN_ID_SHIRT_COLOUR);
  Step(PAD_RIGHT);
  Frame();  // the preview reads the rows with the next input
  EXPECT_EQ(shirt->GetIndex(), 5);
  EXPECT_EQ(sleeve->GetIndex(), 5);
  // In the preview, colour 1 is the shirt and colour 2 the sleeve.
  EXPECT_EQ(editor->mPreview->mColours[1], 5);
  EXPECT_EQ(editor->mPreview->mColours[2], 5);
  LookAt(APPWIN_ID_SLEEVE_COLOUR);
  // The link goes one way: stepping the sleeve to 6 leaves the shirt at 5.
  Step(PAD_RIGHT);
  Frame();
  EXPECT_EQ(shirt->GetIndex(), 5);
  EXPECT_EQ(sleeve->GetIndex(), 6);
  EXPECT_EQ(editor->mPreview->mColours[2], 6);
}

TEST_F(CreatorEditor, ThePreviewCameraFollowsTheHighlightedRow) {
  Open(CREEDIT_APPEARANCE);
  Frame();
  const struct {
    // Camera height and distance for the row, then the top and bottom of the view in a screen 240
    // lines high.
    int32_t id, y, z, top, bottom;
  } rows[] = {
      {APPWIN_ID_COMPLEXION, -65, -288, 0, 240}, {APPWIN_ID_HEAD, -120, -168, 40, 202},
      {APPWIN_ID_CAP_COLOUR, -120, -168, 40, 202}, {APPWIN_ID_TORSO, -115, -168, 40, 202},
      {APPWIN_ID_LOGO, -115, -168, 40, 202},     {APPWIN_ID_SHIRT_COLOUR, -115, -168, 40, 202},
      {APPWIN_ID_SLEEVE_COLOUR, -115, -168, 40, 202}, {APPWIN_ID_LEGS, -30, -192, 40, 202},
      {APPWIN_ID_PANTS_COLOUR, -30, -192, 40, 202}, {APPWIN_ID_SHINS, -15, -192, 40, 202},
      {APPWIN_ID_SHOES, -15, -192, 40, 202},     {APPWIN_ID_CONTINUE, -65, -288, 0, 240},
  };
  for (const auto& r : rows) {
    LookAt(r.id);
    PreviewCamera cam{};
    PreviewViewport view{};
    // A value that DrawPreview has to overwrite, so the zero expected below cannot just be left
    // from the empty struct.
    cam.angles[1] = 99;
    Look()->DrawPreview(&cam, &view);
    EXPECT_EQ(cam.position[0], 0) << r.id;
    EXPECT_EQ(cam.position[1], r.y) << r.id;
    EXPECT_EQ(cam.position[2], r.z) << r.id;
    EXPECT_EQ(cam.angles[1], 0) << r.id;
    // Device pixels on the 640 x 480 screen: the right half of the screen.
    EXPECT_EQ(view.x, 320) << r.id;
    EXPECT_EQ(view.width, 640) << r.id;
    EXPECT_EQ(view.y, r.top * 2) << r.id;
    // The view's height field is checked against the bottom edge, not the extent: rows 40 to 202
    // give y 80 and height 404. Width 640 with x 320 reads the same way, as the right edge.
    EXPECT_EQ(view.height, r.bottom * 2) << r.id;
    EXPECT_EQ(view.projection, 1706) << r.id;
  }
  // Another page: the whole body.
  LookAt(APPWIN_ID_HEAD);
  // The head row stays highlighted, but the page is hidden, so its close-up must not be used on
  // another page.
  Look()->mHidden = 1;
  PreviewCamera cam{};
  PreviewViewport view{};
  Look()->DrawPreview(&cam, &view);
  EXPECT_EQ(cam.position[1], -65);
  EXPECT_EQ(cam.position[2], -288);
  EXPECT_EQ(view.y, 0);
  EXPECT_EQ(view.height, 480);
}

TEST_F(CreatorEditor, ANameWiderThanTheLineEndsInDots) {
  Open(CREEDIT_PERSONAL);
  // Sixteen bytes are fifteen letters and the closing NUL.
  std::memcpy(Rec().mName, "WWWWWWWWWWWWWWW", 16);
  // The demo font at twice its size, so that fifteen letters pass the line.
  editor->mNameFont.mScale = 8192;
  Frame();
  Font f = editor->mNameFont;
  char whole[32] = "WWWWWWWWWWWWWWW";
  // Guards the case itself: if the full name fitted, no dots would be due and the checks below
  // would fail for the wrong reason.
  ASSERT_GT(f.GetStringWidth(whole), CREEDIT_NAME_WIDTH) << "the demo font is wide enough for the case";
  const std::string shown = editor->mNameLine->GetText();
  // Without three characters the subtraction below would wrap and substr would throw.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(f.GetStringWidth(shown.c_str()), CREEDIT_NAME_WIDTH);
  // A short name is shown whole.
  std::strcpy(Rec().mName, "Skater A");
  Frame();
  EXPECT_STREQ(editor->mNameLine->GetText(), "Skater A");
}

TEST_F(CreatorEditor, PagesGoForwardAndBackByTheTable) {
  Open(CREEDIT_PERSONAL);
  Frame();
  EXPECT_EQ(editor->mPage, CREEDIT_PERSONAL);
  EXPECT_FALSE(Personal()->mHidden);
  EXPECT_TRUE(Look()->mHidden);
  Personal()->mMenu->HighlightId(PERWIN_ID_CONTINUE);
  // Moving between pages still returns stay; done and cancelled are kept for leaving the editor.
  EXPECT_EQ(Frame(PAD_CROSS), CREEDIT_STAY);
  EXPECT_EQ(editor->mPage, CREEDIT_APPEARANCE);
  // The page number changes with the input, while the windows' hidden flags are read after one
  // more frame.
  Frame();
  EXPECT_FALSE(Look()->mHidden);
  EXPECT_TRUE(Personal()->mHidden);
  EXPECT_EQ(Frame(PAD_TRIANGLE), CREEDIT_STAY);
  EXPECT_EQ(editor->mPage, CREEDIT_PERSONAL);
  Personal()->mMenu->HighlightId(PERWIN_ID_CONTINUE);
  Frame(PAD_CROSS);
  Look()->mMenu->HighlightId(APPWIN_ID_CONTINUE);
  Frame(PAD_CROSS);
  EXPECT_EQ(editor->mPage, CREEDIT_STATS);
  Frame();
  EXPECT_FALSE(editor->mStats->mHidden);
  EXPECT_EQ(Frame(PAD_TRIANGLE), CREEDIT_STAY);
  EXPECT_EQ(editor->mPage, CREEDIT_APPEARANCE);
  Look()->mMenu->HighlightId(APPWIN_ID_CONTINUE);
  Frame(PAD_CROSS);
  // A new skater's stats page asks before it goes on.
  editor->mStats->mMenu->HighlightId(-1);
  Frame(PAD_CROSS);
  ASSERT_NE(editor->mStats->mDialog, nullptr);
  // Selection 1 is the answer that goes on; the confirm after it closes the question and opens the
  // tricks page.
  editor->mStats->mDialog->SetSelection(1);
  Frame(PAD_CROSS);
  EXPECT_EQ(editor->mPage, CREEDIT_TRICKS);
  Frame();
  EXPECT_FALSE(editor->mTricks->mHidden);
  EXPECT_TRUE(editor->mButtons[0]->mHidden) << "the tricks page has its own prompts";
  EXPECT_EQ(Frame(PAD_TRIANGLE), CREEDIT_STAY);
  EXPECT_EQ(editor->mPage, CREEDIT_STATS);
  editor->SetPage(CREEDIT_TRICKS);
  editor->mTricks->mCategoryMenu->HighlightId(11);
  // The last page has nothing after it, so confirming this row ends the editor. In the same way
  // triangle on the first page cancels, since there is no page before it.
  EXPECT_EQ(Frame(PAD_CROSS), CREEDIT_DONE);
  editor->SetPage(CREEDIT_PERSONAL);
  EXPECT_EQ(Frame(PAD_TRIANGLE), CREEDIT_CANCELLED);
}

TEST_F(CreatorEditor, AStyleChangeOfANewSkaterMovesItsStatsOnTheStatsPage) {
  Rec().mStyle = STYLE_ALLAROUND;
  SkaterProgress* p = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(0));
  for (int k = 0; k < CUSTOM_STATS; k++) p->mStats[k] = 5;
  Open(CREEDIT_PERSONAL);
  // The style changes after the editor has opened, so the stats move when the stats page is
  // entered and have to be the base of 5 plus the vert preset.
  Rec().mStyle = STYLE_VERT;
  editor->SetPage(CREEDIT_STATS);
  for (int k = 0; k < CUSTOM_STATS; k++) EXPECT_EQ(p->mStats[k], 5 + StylePresets[STYLE_VERT][k]) << k;
  // Not new: the stats stay.
  Rec().mNewSkater = 0;
  // The street style is not applied, so the sums from the vert preset stay as they were.
  Rec().mStyle = STYLE_STREET;
  editor->SetPage(CREEDIT_STATS);
  for (int k = 0; k < CUSTOM_STATS; k++) EXPECT_EQ(p->mStats[k], 5 + StylePresets[STYLE_VERT][k]) << k;
}

// ---- the module: how the record is left ----

TEST_F(CreatorEditor, CancellingANewSkaterResetsItAndGivesThePlayerSkaterZero) {
  // A bonus, spent points and a cleared new flag stand for a half-finished skater. With mInUse
  // still 0, cancelling has to undo them: 5 points, no bonus and the new flag set again.
  Rec().mStatBonus[3] = 2;
  Rec().mPoints = 1;
  Rec().mNewSkater = 0;
  g_script = {{3, PADW_TRIANGLE}};
  Pad_SetWordsHook(ScriptWords);
  // Script entries are matched against this counter, so it has to start from 0 before the module
  // runs, or frame 3 might never come.
  FrontFrameCount = 0;
  EXPECT_EQ(CreEdit_Main(CREEDIT_PERSONAL, 0), -1);
  EXPECT_EQ(Rec().mNewSkater, 1);
  EXPECT_EQ(Rec().mPoints, 5);
  for (int32_t b : Rec().mStatBonus) EXPECT_EQ(b, 0);
  EXPECT_EQ(Rec().mInUse, 0);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), 0);
  EXPECT_EQ(WorkingTextureSetDatabase, nullptr);
}

TEST_F(CreatorEditor, CancellingAnExistingSkaterChangesNothing) {
  Rec().mInUse = 1;
  Rec().mNewSkater = 0;
  Rec().mPoints = 2;
  // Whole copies of the record and the progress, so that a change to any field shows in the
  // comparison.
  const CustomSkaterRecord before = Rec();
  const SkaterProgress progress = *Career_GetSkaterProgress(SkaterManager_FindCustomSkater(0));
  g_script = {{3, PADW_TRIANGLE}};
  Pad_SetWordsHook(ScriptWords);
  FrontFrameCount = 0;
  EXPECT_EQ(CreEdit_Main(CREEDIT_PERSONAL, 0), -1);
  EXPECT_EQ(std::memcmp(&before, &Rec(), sizeof before), 0);
  EXPECT_EQ(std::memcmp(&progress, Career_GetSkaterProgress(SkaterManager_FindCustomSkater(0)), sizeof progress), 0);
  EXPECT_EQ(TheSkaterManager.GetSkaterId(0), SkaterManager_FindCustomSkater(0));
}

TEST_F(CreatorEditor, LeavingByAQuitRequestAcceptsANewSkaterAndSavesItsTricks) {
  // The pattern makes sure the saved tricks cannot match by chance; they must have been written on
  // the way out.
  std::memset(Career.mCustomTricks, 0xAA, sizeof Career.mCustomTricks);
  ASSERT_EQ(Rec().mInUse, 0);
  // No button is pressed: the loop ends at its sixth frame, and that counts as accepting, with
  // result 0.
  Host_Options().frames = 6;
  FrontFrameCount = 0;
  EXPECT_EQ(CreEdit_Main(CREEDIT_PERSONAL, 0), 0);
  EXPECT_EQ(Rec().mInUse, 1);
  EXPECT_EQ(Rec().mNewSkater, 0);
  const TrickConfig& tricks = Career_GetSkaterProgress(SkaterManager_FindCustomSkater(0))->mTricks;
  EXPECT_EQ(std::memcmp(Career.mCustomTricks, &tricks, sizeof tricks), 0);
}

TEST_F(CreatorEditor, SinglePageAppearanceReturnsAtOnceAndLeavesTheFlags) {
  struct Case {
    uint32_t word;
    int32_t result;
  } cases[] = {{PADW_CROSS, 0}, {PADW_TRIANGLE, -1}};
  for (const Case& c : cases) {
    Rec().mInUse = 0;
    Rec().mNewSkater = 1;
    // Up from the first row wraps to Continue.
    g_script = {{3, PADW_UP}, {6, c.word}};
    Pad_SetWordsHook(ScriptWords);
    FrontFrameCount = 0;
    // A limit well above the scripted frames. It ends a run that ignores the button, and the count
    // below 20 then tells such a run from one that left by the press.
    Host_Options().frames = 60;
    EXPECT_EQ(CreEdit_Main(CREEDIT_APPEARANCE, 1), c.result) << c.word;
    EXPECT_LT(FrontFrameCount, 20) << "left at once";
    // Confirm and cancel both leave the flags alone in the single page mode, unlike a full run,
    // which marks the skater as used.
    EXPECT_EQ(Rec().mInUse, 0);
    EXPECT_EQ(Rec().mNewSkater, 1);
  }
}

namespace {
// Pixels of the preview skater's colours in the right half: the skater's
// clothes are the only saturated reds and greens there.
int32_t CountPreviewPixels(const RgbaImage& im) {
  int32_t n = 0;
  for (uint32_t y = 180; y < 340; y++)
    for (uint32_t x = 420; x < 540; x++) {
      const uint8_t* p = im.At(x, y);
      // A pixel counts when red is strong and green weak, or the reverse. Blue is not looked at,
      // and white text fails both tests because neither channel is low.
      n += (p[0] > 120 && p[1] < 90) || (p[1] > 110 && p[0] < 90) ? 1 : 0;
    }
  return n;
}
}  // namespace

TEST_F(CreatorEditor, EveryPageDrawsReadablyToAPng) {
  // The demo's bitmaps for the screen, in the content tool's order.
  const DemoContext ctx{root, root};
  for (bool (*step)(const DemoContext&) :
       {BmpWriter_WriteDemo, ChecklistWriter_WriteDemo, FntWriter_WriteDemo, FrontendWriter_WriteDemo,
        ShellWriter_WriteDemo, ShopWriter_WriteDemo, SetupWriter_WriteDemo, LevelSelWriter_WriteDemo})
    ASSERT_TRUE(step(ctx));
  for (int32_t page = CREEDIT_PERSONAL; page <= CREEDIT_TRICKS; page++) {
    const std::string path = std::string(ZV2_BINARY_DIR) + "/creator_page" + std::to_string(page) + ".png";
    Host_Options().screenshot = path;
    // 40 frames give the spooled textures time to arrive before the loop ends and the last picture
    // is written.
    Host_Options().frames = 40;
    FrontFrameCount = 0;
    // An existing skater avoids the handling of a new one when the frame limit ends the run.
    Rec().mInUse = 1;
    EXPECT_EQ(CreEdit_Main(page, 0), 0);
    ASSERT_TRUE(Png_HasCapturedFrame());
    ASSERT_TRUE(Png_WriteCapturedFrame(path));
    const RgbaImage im = ReadPngRgba(path);
    ASSERT_EQ(im.w, 640u);
    // Bright text on the menu side.
    int32_t bright = 0;
    // The sum of the three channels is compared as a whole, since + binds tighter than >, so a
    // pixel adds 0 or 1.
    for (uint32_t y = 80; y < 400; y++)
      for (uint32_t x = 40; x < 360; x++) bright += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 300;
    EXPECT_GT(bright, 100) << page;
    if (page != CREEDIT_STATS) {
      EXPECT_GT(CountPreviewPixels(im), 50) << page << ": the preview shows";
    }
    Png_HoldCapturedFrame(false);
  }
  // The keyboard for the name: confirm on the first row.
  const std::string path = std::string(ZV2_BINARY_DIR) + "/creator_keyboard.png";
  Host_Options().screenshot = path;
  Host_Options().frames = 30;
  // The press on frame 3 opens the keyboard, and the frame limit ends the run while it is still
  // up.
  g_script = {{3, PADW_CROSS}};
  Pad_SetWordsHook(ScriptWords);
  FrontFrameCount = 0;
  EXPECT_EQ(CreEdit_Main(CREEDIT_PERSONAL, 0), 0);
  ASSERT_TRUE(Png_WriteCapturedFrame(path));
  const RgbaImage im = ReadPngRgba(path);
  // The letters right of the middle are not covered by the preview.
  int32_t letters = 0;
  for (uint32_t y = 220; y < 380; y++)
    for (uint32_t x = 400; x < 600; x++) letters += im.At(x, y)[0] + im.At(x, y)[1] + im.At(x, y)[2] > 200;
  EXPECT_GT(letters, 50) << "the letter grid";
  EXPECT_EQ(CountPreviewPixels(im), 0) << "no preview over the keyboard";
  Png_HoldCapturedFrame(false);
}

TEST_F(CreatorEditor, ThePersonalPagesStylusStepsStyleByItsArrowsAndPicksRows) {
  Open(CREEDIT_PERSONAL);
  Personal()->mMenu->HighlightId(PERWIN_ID_STYLE);
  // The arrows blink: drawn while the game tick modulo 60 is above 30.
  TickCounters.game.store(45);
  // The arrows' last positions are set by drawing, so a frame has to be drawn in the visible half
  // of the blink before they are read.
  Frame();
  ASSERT_EQ(Personal()->mLeftArrow->mLastLeft, 162);
  ASSERT_EQ(Personal()->mRightArrow->mLastLeft, 242);
  // The stylus is a global shared with other tests; it is put back at the end.
  const StylusState kept = Stylus;
  struct Case {
    int32_t x, y;
    // Taps on the left arrow, on the right arrow, between them, and below the row. The right arrow
    // answers at x 240 although it is drawn from 242, so its touch area is wider than its picture.
    // The last two inject nothing.
    uint16_t injected;
  } taps[] = {{165, 100, 0x8000}, {240, 100, 0x2000}, {200, 100, 0}, {165, 210, 0}};
  for (const Case& c : taps) {
    InjectedPadButton = 0;
    Stylus = StylusState{};
    Stylus.mX = c.x;
    Stylus.mY = c.y;
    Stylus.mTap = 1;
    Personal()->CheckStylusHit();
    EXPECT_EQ(InjectedPadButton, c.injected) << c.x << "," << c.y;
  }
  // Held over a row: the stance row is highlighted and steps; name and
  // Continue confirm; age steps.
  const MenuItem* stance = Personal()->mItems[5];
  Stylus = StylusState{};
  Stylus.mMoved = 1;
  Stylus.mDown = 1;
  // A small offset from the row's corner puts the point inside the row.
  Stylus.mX = stance->mX + 5;
  Stylus.mY = stance->mY + 1;
  Personal()->CheckStylusHit();
  EXPECT_EQ(Personal()->mMenu->GetHighlightedId(), PERWIN_ID_STANCE);
  EXPECT_EQ(stance->mStylusCode, 0x2000u);
  for (int32_t index : {0, 2, 9}) {
    const MenuItem* row = Personal()->mItems[index];
    Stylus.mX = row->mX + 5;
    Stylus.mY = row->mY + 1;
    Personal()->CheckStylusHit();
    // Age (item 2) takes the step code, while name (0) and Continue (9) take the confirm code.
    EXPECT_EQ(row->mStylusCode, index == 2 ? 0x2000u : 0x40u) << index;
  }
  InjectedPadButton = 0;
  Stylus = kept;
}

TEST_F(CreatorEditor, ASlotIsColouredOnlyOnceItsTextureHasArrived) {
  Rec().mColours[3] = 7;
  Open(CREEDIT_APPEARANCE);
  // Nothing has come through the texture spooler yet: the trousers slot
  // has no colours to average and keeps its plain setting.
  ASSERT_EQ(editor->mPreview->mSlotPalettes[6], nullptr);
  // Colour 7 is already chosen, but without a palette the slot has to stay at shift 0 and 128 for
  // the other two values.
  Look()->ApplyColourItems();
  EXPECT_EQ(editor->mPreview->mSlotColours[6].mShift, 0);
  EXPECT_EQ(editor->mPreview->mSlotColours[6].mSaturation, 128);
  EXPECT_EQ(editor->mPreview->mSlotColours[6].mValue, 128);
  for (int i = 0; i < 40; i++) Frame();
  ASSERT_NE(editor->mPreview->mSlotPalettes[6], nullptr);
  // Once the palette has come, the slot takes its saturation and value from row 7 of the colour
  // table.
  EXPECT_EQ(editor->mPreview->mSlotColours[6].mSaturation, CreatorColourTable[7].saturation);
  EXPECT_EQ(editor->mPreview->mSlotColours[6].mValue, CreatorColourTable[7].value);
}

namespace {

// Filled by the wait hook, which is a lambda without captures and so can only reach globals.
std::vector<drawlist::Prim> g_recorded;
int32_t g_recordFrame = -1;

}  // namespace

TEST_F(CreatorEditor, TheStatsAndTrickPagesCashRowsKeepApart) {
  // The whole demo content, packs included, in the content tool's order.
  const DemoContext ctx{root, root};
  for (bool (*step)(const DemoContext&) :
       {BmpWriter_WriteDemo, ChecklistWriter_WriteDemo, FntWriter_WriteDemo, FrontendWriter_WriteDemo,
        ShellWriter_WriteDemo, ShopWriter_WriteDemo, SetupWriter_WriteDemo, LevelSelWriter_WriteDemo})
    ASSERT_TRUE(step(ctx));
  // The editor reads its pack "create.pre" through the pack manager.
  const bool ownManager = GlobalPREManager == nullptr;
  // Made only if there is none yet, and deleted at the end under the same condition, so a manager
  // owned by someone else is left alone.
  if (ownManager) PRE_CreateManager();
  // Replaces the hook from SetUp, so it has to go on adding the tick. A frame may wait more than
  // once; the test for an empty list keeps the first recording.
  D3DTimer_SetWaitHook([] {
    TickCounters.total.fetch_add(1);
    if (FrontFrameCount == g_recordFrame && g_recorded.empty()) g_recorded = drawlist::Record();
  });
  // The cash window at (301, 161): values right-justified at x 182 on the
  // baselines y 23 and 35, 12 apart.
  const int32_t right = (301 + 182) * 640 / 512, left = (301 + 182 - 64) * 640 / 512;
  const int32_t baseline0 = (161 + 23) * 2, baseline1 = (161 + 35) * 2;
  for (int32_t page : {CREEDIT_TRICKS, CREEDIT_STATS}) {
    SCOPED_TRACE(page);
    const std::string path = std::string(ZV2_BINARY_DIR) + "/creator_cash_page" + std::to_string(page) + ".png";
    Host_Options().screenshot = path;
    Host_Options().frames = 40;
    // Drops the picture of the previous page, so the file written below cannot come from it.
    Png_DropCapturedFrame();
    // Two frames before the limit of 40, so the recording is made while the loop still runs.
    g_recordFrame = 38;
    g_recorded.clear();
    FrontFrameCount = 0;
    Rec().mInUse = 1;
    EXPECT_EQ(CreEdit_Main(page, 0), 0);
    ASSERT_TRUE(Png_WriteCapturedFrame(path));
    int32_t upperBottom = 0, lowerTop = 1 << 30, upper = 0, lower = 0;
    for (const drawlist::Prim& q : g_recorded) {
      // Keeps only textured quads within the value column; the extra pixel on the right allows for
      // rounding.
      if (q.kind != drawlist::Kind::TexturedQuad || q.x < left || q.x + q.w > right + 1) continue;
      if (q.y < baseline0 - 40 || q.y + q.h > baseline1 + 12) continue;
      // A glyph that ends by 374, six pixels under the first baseline, belongs to the upper row.
      // Anything lower inside the window belongs to the second.
      if (q.y + q.h <= baseline0 + 6) {
        upper++;
        upperBottom = std::max(upperBottom, q.y + q.h);
        // Seven rows of the 240-line screen are 14 device pixels.
        EXPECT_GE(baseline0 - q.y, 14) << "seven rows above the baseline";
      } else {
        lower++;
        lowerTop = std::min(lowerTop, q.y);
      }
    }
    EXPECT_GT(upper, 0) << drawlist::Describe(g_recorded);
    EXPECT_GT(lower, 0);
    // The rows may touch but not overlap, so the lowest upper glyph must end no later than the
    // highest lower one begins.
    EXPECT_LE(upperBottom, lowerTop);
  }
  D3DTimer_SetWaitHook([] { TickCounters.total.fetch_add(1); });
  if (ownManager) PRE_DeleteManager();
  Png_HoldCapturedFrame(false);
}
