/*
 * Lets the player pick a skater's head, clothes, skin tone and colours, and shows the choices on a
 * preview. The chosen set ids live in mSets: the constructor reads them from the record, Update
 * steps them on left and right and loads the new parts, and the destructor copies them back. After
 * a change ApplyColourItems decides which rows can be used and tints the preview's slots, and it
 * has to run again when late textures arrive. A working texture set database must exist first, and
 * mSkinTone and mHeadRoot have to move together.
 */
#include "game/creator/appwin.h"

#include <cstdio>
#include <cstring>

#include "game/creator/cre_texset.h"
#include "game/creator/create_color.h"
#include "game/creator/perwin.h"
#include "game/engine/image.h"
#include "game/engine/pad.h"
#include "game/engine/sfx.h"
#include "game/frontend/uitext.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "pc/debug.h"
#include "pc/wingl.h"

namespace {

constexpr int32_t kComplexionText = 271, kHeadText = 272, kCapText = 273, kTorsoText = 274, kLogoText = 275,
                  kTattooText = 276, kShirtText = 277, kSleeveText = 278, kLegsText = 279, kPantsText = 280,
                  kShinsText = 281, kShoesText = 282, kNoneText = 283, kUnavailableText = 284, kTypeText = 288,
                  kContinueText = 436;

Font FontCopy(const char* name, uint32_t hJustify) {
  Font f;
  if (const Font* loaded = Font_Get(name)) f = *loaded;
  f.mHJustify = hJustify;
  f.mVJustify = 3;
  f.mScale = 4096;
  f.SetColour(128, 128, 128);
  return f;
}

TextMenuProperties* MenuLook(const char* font, uint32_t hJustify) {
  auto* p = new TextMenuProperties();
  p->mFont = FontCopy(font, hJustify);
  p->mHighlightedColour[0] = 255;
  p->mHighlightedColour[1] = 96;
  p->mHighlightedColour[2] = 32;
  p->mNormalScale = 4096;
  p->mHighlightedScale = 4900;
  return p;
}

void Sound(int32_t id) { SFX_Play(id, 8192, 0); }

// The creator's colour table as the colour rows take it.
const ColorMenuEntry* ColourRows() {
  static ColorMenuEntry rows[CREATOR_COLOURS];
  // The initialiser of a static local runs once, so the table is filled on the first call and
  // later calls return the same rows.
  static const bool filled = [] {
    for (int32_t i = 0; i < CREATOR_COLOURS; i++)
      rows[i] = ColorMenuEntry{CreatorColourTable[i].hue, CreatorColourTable[i].saturation,
                               CreatorColourTable[i].value};
    return true;
  }();
  (void)filled;
  return rows;
}

CreateTextureSetDatabase* Db() {
  ZV_ASSERT(WorkingTextureSetDatabase != nullptr, "Texture set database does not exist");
  return WorkingTextureSetDatabase;
}

TextureSet* Set(int32_t id) {
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase;
  return db ? db->FindSet(id) : nullptr;
}

// The skin tone a head's face texture names (digit at index 7), or -1.
int32_t FaceTone(const TextureSet* head) {
  ZV_ASSERT(head != nullptr, "No texture set found");
  if (head == nullptr) return -1;
  const TextureEntry* face = head->mPartCount > 0 ? head->mParts[0] : nullptr;
  ZV_ASSERT(face != nullptr, "No texture found");
  if (face == nullptr) return -1;
  ZV_ASSERT(face->mName[0] != 0, "No filename found");
  // The length is tested first, so index 7 lies inside the name. A '0' there means no skin tone.
  // Tones count from 0, so a '3' gives tone 2, and a character outside the known tones ends as -1
  // below.
  const bool toned = std::strlen(face->mName) > 7 && face->mName[7] != '0';
  ZV_ASSERT(toned, "File has no skintone");
  if (!toned) return -1;
  const int32_t tone = face->mName[7] - '1';
  return tone >= 0 && tone < APPWIN_SKIN_TONES ? tone : -1;
}

const char* Description(int32_t id) {
  const TextureSet* s = Set(id);
  ZV_ASSERT(s != nullptr, "No texture set");
  return s ? s->mDescription : UiTextTable[kUnavailableText];
}

// Converts from the 512 by 240 layout to the real screen. At 1024 by 480, an x of 256 becomes 512
// and a y of 40 becomes 80.
uint16_t ScaleX(int32_t v) { return uint16_t(v * int32_t(ScreenWidth) / 512); }
uint16_t ScaleY(int32_t v) { return uint16_t(v * int32_t(ScreenHeight) / 240); }

}  // namespace

AppearanceWindow::AppearanceWindow(CustomSkater* preview, int32_t x, int32_t y)
    : ScreenElementList(x, y, -1, -1), mPreview(preview) {
  CreateTextureSetDatabase* db = Db();
  const CustomSkaterRecord* rec = Creator_CurrentRecord();
  for (int32_t k = 0; k < CUSTOM_SET_KINDS; k++) {
    if (k == SET_KIND_UNUSED) continue;
    // Saved careers may name sets this database lacks.
    const TextureSet* s = Create_RecordSet(db, rec, k);
    // A torso choice that cannot be found falls back to the plain torso, which Draw shows as no
    // logo. Other kinds that cannot be found get -1.
    if (s == nullptr && k == SET_KIND_TORSO_CHOICE) s = Create_RecordSet(db, rec, SET_KIND_TORSO);
    mSets[k] = s ? s->mId : -1;
  }
  LoadSkinTone();
  ZV_ASSERT(mPreview != nullptr, "No skater");
  mLeftArrow = new Sprite2("q7arrow6.bmp", 1, 64, 64);
  mRightArrow = new Sprite2("q7arrow7.bmp", 1, 64, 64);
  BuildMenu();
}

// Derives the tone from the current head, so mSets must be filled first. It then walks from the
// first head root to the one for that tone: tone 2 takes two steps. This relies on the roots being
// stored in tone order. A head without a readable tone counts as tone 0.
void AppearanceWindow::LoadSkinTone() {
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase;
  const int32_t tone = FaceTone(Set(mSets[SET_KIND_HEAD]));
  mSkinTone = tone >= 0 ? tone : 0;
  mHeadRoot = db ? db->FindByKind(SET_KIND_HEAD) : -1;
  for (int32_t i = 0; db && i < mSkinTone; i++) mHeadRoot = db->StepSet(-1, mHeadRoot, 1);
  if (mPreview) mPreview->mSkinTone = mSkinTone;
}

// The menu goes first, while the rows and looks it was given still exist; the window then deletes
// those itself.
AppearanceWindow::~AppearanceWindow() {
  delete mMenu;
  mMenu = nullptr;
  for (TextMenuProperties*& p : mProps) {
    delete p;
    p = nullptr;
  }
  for (MenuItem*& item : mItems) {
    delete item;
    item = nullptr;
  }
  delete mLeftArrow;
  delete mRightArrow;
  if (CustomSkaterRecord* rec = Creator_CurrentRecord())
    std::memcpy(rec->mTextureSets, mSets, sizeof rec->mTextureSets);
}

// The positions in mItems matter, because Draw fetches its columns by index, such as 4 for the
// logo row. The last argument of colour is the index into the preview's colours: 0 cap, 1 shirt, 2
// sleeve, 3 pants. The arrows have to be created beforehand, since the rows are handed their
// pointers.
void AppearanceWindow::BuildMenu() {
  mMenu = new ScrollingMenu2(42, 47, 239, 150, 0, 3, 6, 1);
  mMenu->mSeparators = 1;
  mProps[0] = MenuLook("q7menu1.fnt", 2);
  mProps[1] = MenuLook("q7skata2.fnt", 1);
  TextMenuProperties* a = mProps[0];
  auto column = [&](int32_t id, int32_t text) {
    return new ColumnTextMenuItem(id, UiTextTable[text], a, 2, mLeftArrow, mRightArrow);
  };
  auto colour = [&](int32_t id, int32_t text, int32_t k) {
    auto* item = new ColorMenuItem(id, UiTextTable[text], a, ColourRows(), CREATOR_COLOURS, mLeftArrow, mRightArrow);
    const int32_t index = mPreview ? mPreview->mColours[k] : 0;
    item->SetIndex(index < CREATOR_COLOURS ? index : 0);
    return item;
  };
  mItems[0] = column(APPWIN_ID_COMPLEXION, kComplexionText);
  mItems[1] = column(APPWIN_ID_HEAD, kHeadText);
  mItems[2] = colour(APPWIN_ID_CAP_COLOUR, kCapText, 0);
  mItems[3] = column(APPWIN_ID_TORSO, kTorsoText);
  mItems[4] = column(APPWIN_ID_LOGO, kLogoText);
  mItems[5] = colour(APPWIN_ID_SHIRT_COLOUR, kShirtText, 1);
  mItems[6] = colour(APPWIN_ID_SLEEVE_COLOUR, kSleeveText, 2);
  mItems[7] = column(APPWIN_ID_LEGS, kLegsText);
  mItems[8] = colour(APPWIN_ID_PANTS_COLOUR, kPantsText, 3);
  mItems[9] = column(APPWIN_ID_SHINS, kShinsText);
  mItems[10] = column(APPWIN_ID_SHOES, kShoesText);
  char text[MENU_TEXT_SIZE];
  std::snprintf(text, sizeof text, "         %s", UiTextTable[kContinueText]);
  mItems[11] = new TextMenuItem(APPWIN_ID_CONTINUE, text, a);
  for (int32_t i = 0; i < APPWIN_ITEMS; i++) mMenu->AddItem(mItems[i]);
  mMenu->Layout();
}

void AppearanceWindow::ResetMenu() {
  if (mMenu) mMenu->HighlightFirst();
}

ColumnTextMenuItem* AppearanceWindow::Column(int32_t index) {
  return index >= 0 && index < APPWIN_ITEMS ? dynamic_cast<ColumnTextMenuItem*>(mItems[index]) : nullptr;
}

ColorMenuItem* AppearanceWindow::Colour(int32_t id) {
  for (int32_t i = 0; i < APPWIN_ITEMS; i++)
    if (mItems[i] && mItems[i]->mId == id) return dynamic_cast<ColorMenuItem*>(mItems[i]);
  return nullptr;
}

// The argument is a menu position: 1 looks at the head, 4 at the torso choice and 7 at the
// trousers. The answer is whether that set has a second part, and a set that is not found gives 0.
// Other positions have no such condition and give 1.
int32_t AppearanceWindow::SetHasSkin(int32_t which) {
  const int32_t kind = which == 1 ? SET_KIND_HEAD : which == 4 ? SET_KIND_TORSO_CHOICE : which == 7 ? SET_KIND_TROUSERS : -1;
  if (kind < 0) return 1;
  const TextureSet* s = Set(mSets[kind]);
  return s && s->mSecondPart ? 1 : 0;
}

// Part 2 is the torso set's first texture and part 3 its second, hence the index of part minus 2.
// As in FaceTone, a character other than '0' at index 7 marks a skin texture, and the matching
// colour row is then locked.
int32_t AppearanceWindow::TexpartHasSkinTone(int32_t part) {
  if (part != 2 && part != 3) {
    ZV_ASSERT(false, "You weren't supposed to call this function with this texpart");
    return 0;
  }
  const TextureSet* s = Set(mSets[SET_KIND_TORSO_CHOICE]);
  const int32_t index = part - 2;
  if (s == nullptr || index >= s->mPartCount || s->mParts[index] == nullptr) return 0;
  const char* name = s->mParts[index]->mName;
  return std::strlen(name) > 7 && name[7] != '0' ? 1 : 0;
}

// Goes through the rows, sets which ones can be selected for the current sets, and pushes the
// chosen colours to the preview: slot 1 for the cap, 2 for the shirt, 3 for the sleeves and 6 for
// the pants.
void AppearanceWindow::ApplyColourItems() {
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  CreateTextureSetDatabase* db = WorkingTextureSetDatabase;
  for (int32_t i = 0; i < APPWIN_ITEMS; i++) {
    MenuItem* item = mItems[i];
    if (item == nullptr) continue;
    auto* swatch = dynamic_cast<ColorMenuItem*>(item);
    // A colour row's choice onto a slot, and its swatch to the slot's own colour.
    auto colour = [&](int32_t slot, int32_t half) {
      if (mPreview == nullptr || swatch == nullptr) return;
      // Until the slot's first texture arrives its buffer holds no colours
      // to average; the spooler's idle re-apply comes back to it.
      if (slot < 0 || slot >= SKATER_SLOTS || mPreview->mSlotPalettes[slot] == nullptr) return;
      // The same three variables carry the chosen colour in and the slot's average out, so the
      // swatch ends up showing what the texture really looks like after tinting.
      int32_t h = 0, s = 0, v = 0;
      swatch->GetHSV(&h, &s, &v);
      mPreview->SetSlotColour(slot, h, s, v, half);
      mPreview->GetSlotAverageHSV(slot, &h, &s, &v, half);
      swatch->SetHSV(h, s, v);
    };
    switch (item->mId) {
      case APPWIN_ID_CAP_COLOUR:
        item->mSelectable = uint8_t(SetHasSkin(1));
        if (item->mSelectable) colour(1, 0);
        if (mPreview) mPreview->ApplyPalette(1, 0);
        break;
      case APPWIN_ID_LOGO:
        // If one step from the current choice lands on the same set, this torso has nothing else
        // to offer and the logo row is locked.
        item->mSelectable =
            uint8_t(db && db->StepSet(mSets[SET_KIND_TORSO], mSets[SET_KIND_TORSO_CHOICE], 1) != mSets[SET_KIND_TORSO_CHOICE]);
        break;
      case APPWIN_ID_SHINS: item->mSelectable = uint8_t(SetHasSkin(7)); break;
      case APPWIN_ID_SHIRT_COLOUR: {
        const TextureSet* torso = Set(mSets[SET_KIND_TORSO_CHOICE]);
        ZV_ASSERT(torso != nullptr, "No texture set found");
        if (torso == nullptr) break;
        const int32_t half = torso->mPartCount > 0 && torso->mParts[0] ? torso->mParts[0]->mHalfPalette : 0;
        item->mSelectable = uint8_t(!TexpartHasSkinTone(2));
        if (item->mSelectable) {
          // Tinting also writes the torso root into the record, and the pants row does the same
          // with the trousers. A caller that has just put other sets into the record must restore
          // them afterwards, as ApplyTeamMemberLook does.
          if (rec) rec->mTextureSets[SET_KIND_TORSO] = mSets[SET_KIND_TORSO];
          colour(2, half);
        }
        if (mPreview) {
          mPreview->ApplyPalette(2, half);
          mPreview->ApplyPalette(3, 0);
        }
        break;
      }
      case APPWIN_ID_SLEEVE_COLOUR:
        item->mSelectable = uint8_t(!TexpartHasSkinTone(3));
        if (item->mSelectable) {
          if (rec) rec->mTextureSets[SET_KIND_TORSO] = mSets[SET_KIND_TORSO];
          colour(3, 0);
        }
        if (mPreview) mPreview->ApplyPalette(3, 0);
        break;
      case APPWIN_ID_PANTS_COLOUR:
        if (rec) rec->mTextureSets[SET_KIND_TROUSERS] = mSets[SET_KIND_TROUSERS];
        colour(6, 0);
        if (mPreview) mPreview->ApplyPalette(6, 0);
        break;
      default: break;
    }
  }
}

// Relies on the four colour ids following one another from the cap's, in the same order as the
// colour indexes used in BuildMenu.
void AppearanceWindow::ReadColourItems() {
  if (mPreview == nullptr) return;
  for (int32_t k = 0; k < CUSTOM_COLOURS; k++)
    if (const ColorMenuItem* item = Colour(APPWIN_ID_CAP_COLOUR + k)) mPreview->mColours[k] = uint8_t(item->GetIndex());
}

// Returns 1 for done, 2 for cancelled and 0 to stay, matching the editor's codes. Cross finishes
// on the continue row alone and otherwise moves one row down. Up and down just make a sound here;
// Update moves the highlight.
int32_t AppearanceWindow::HandleInput() {
  PadRecord& pad = PadRecords[FrontCurrentPlayer >= 0 && FrontCurrentPlayer < 2 ? FrontCurrentPlayer : 0];
  if (pad.buttons[PAD_UP].pressed || pad.buttons[PAD_DOWN].pressed) Sound(144);
  if (pad.buttons[PAD_CROSS].pressed) {
    Sound(145);
    // The press is cleared so that nothing reading the pad later in the same frame acts on it
    // again.
    pad.buttons[PAD_CROSS].pressed = 0;
    if (mMenu->GetHighlightedId() == APPWIN_ID_CONTINUE) return 1;
    mMenu->MoveHighlight(MENU_DIR_DOWN);
    return 0;
  }
  if (pad.buttons[PAD_TRIANGLE].pressed) {
    Sound(147);
    pad.buttons[PAD_TRIANGLE].pressed = 0;
    return 2;
  }
  return 0;
}

int32_t AppearanceWindow::Update() {
  if (mHidden) return 0;
  const int32_t direction = Menu_GetPadDirection(FrontCurrentPlayer, 0, 6);
  if (direction != MENU_DIR_NONE) mMenu->MoveHighlight(direction);
  mMenu->UpdateItems();
  if (direction == MENU_DIR_LEFT || direction == MENU_DIR_RIGHT) {
    const int32_t step = direction == MENU_DIR_RIGHT ? 1 : -1;
    const int32_t id = mMenu->GetHighlightedId();
    if (id != APPWIN_ID_CONTINUE) Sound(144);
    CreateTextureSetDatabase* db = Db();
    const int32_t tone = mSkinTone;
    auto load = [&](int32_t kind, int32_t set) {
      if (mPreview) mPreview->LoadPart(kind, set, mSkinTone);
    };
    if (db != nullptr) {
      switch (id) {
        case APPWIN_ID_COMPLEXION: {
          // Adding APPWIN_SKIN_TONES before the remainder keeps the value from going negative: one
          // step left from tone 0 gives the last tone.
          mSkinTone = (tone + step + APPWIN_SKIN_TONES) % APPWIN_SKIN_TONES;
          if (mPreview) mPreview->mSkinTone = mSkinTone;
          // Heads are grouped under one root per tone. The step therefore goes from the current
          // head's root to the neighbouring root, in the same direction as the tone, and the head
          // becomes that root itself.
          const int32_t root = db->FindRoot(-1, mSets[SET_KIND_HEAD]);
          mSets[SET_KIND_HEAD] = mHeadRoot = db->StepSet(-1, root, step);
          load(0, mSets[SET_KIND_HEAD]);
          break;
        }
        case APPWIN_ID_HEAD:
          mSets[SET_KIND_HEAD] = db->StepSet(mHeadRoot, mSets[SET_KIND_HEAD], step);
          load(0, mSets[SET_KIND_HEAD]);
          break;
        case APPWIN_ID_TORSO:
          // The logos belong to a torso, so a new torso drops the old choice and starts again at
          // its root.
          mSets[SET_KIND_TORSO] = db->StepSet(-1, mSets[SET_KIND_TORSO], step);
          mSets[SET_KIND_TORSO_CHOICE] = mSets[SET_KIND_TORSO];
          load(1, mSets[SET_KIND_TORSO_CHOICE]);
          break;
        case APPWIN_ID_LOGO:
          mSets[SET_KIND_TORSO_CHOICE] = db->StepSet(mSets[SET_KIND_TORSO], mSets[SET_KIND_TORSO_CHOICE], step);
          load(1, mSets[SET_KIND_TORSO_CHOICE]);
          break;
        case APPWIN_ID_LEGS:
          mSets[SET_KIND_TROUSERS] = db->StepSet(-1, mSets[SET_KIND_TROUSERS], step);
          load(4, mSets[SET_KIND_TROUSERS]);
          // The shoes' length letter follows the trousers.
          load(6, mSets[SET_KIND_SHOES]);
          break;
        case APPWIN_ID_SHINS:
          mSets[SET_KIND_LOWER_LEGS] = db->StepSet(-1, mSets[SET_KIND_LOWER_LEGS], step);
          load(5, mSets[SET_KIND_LOWER_LEGS]);
          break;
        case APPWIN_ID_SHOES:
          mSets[SET_KIND_SHOES] = db->StepSet(-1, mSets[SET_KIND_SHOES], step);
          load(6, mSets[SET_KIND_SHOES]);
          break;
        // The sleeves take over the shirt's colour whenever the shirt row is changed, but can then
        // be given their own on the sleeve row.
        case APPWIN_ID_SHIRT_COLOUR:
          if (ColorMenuItem* sleeve = Colour(APPWIN_ID_SLEEVE_COLOUR))
            if (const ColorMenuItem* shirt = Colour(APPWIN_ID_SHIRT_COLOUR)) sleeve->SetIndex(shirt->GetIndex());
          break;
        default: break;
      }
    }
    // The complexion row loads just the head above, so this call is what brings the new tone to
    // the torso, trousers and lower legs.
    if (mPreview)
      mPreview->LoadTextures(mSets[SET_KIND_TORSO_CHOICE], mSets[SET_KIND_TROUSERS], mSets[SET_KIND_LOWER_LEGS],
                             mSkinTone);
    ApplyColourItems();
  }
  return ScreenElementList::Update();
}

void AppearanceWindow::Draw(int32_t xOffset, int32_t yOffset) {
  if (mHidden) return;
  TextMenuProperties* b = mProps[1];
  char text[MENU_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%s %d", UiTextTable[kTypeText], mSkinTone + 1);
  if (ColumnTextMenuItem* c = Column(0)) c->SetColumnText(text, 1, 160, b);
  if (ColumnTextMenuItem* c = Column(1)) c->SetColumnText(Description(mSets[SET_KIND_HEAD]), 1, 160, b);
  if (ColumnTextMenuItem* c = Column(3)) c->SetColumnText(Description(mSets[SET_KIND_TORSO]), 1, 155, b);
  if (ColumnTextMenuItem* c = Column(4)) {
    const TextureSet* root = Set(mSets[SET_KIND_TORSO]);
    // On these two torsos the row is labelled as a tattoo instead of a logo. A root that is not
    // found counts as clothed.
    const bool skin = root && (std::strcmp(root->mName, "noshirt") == 0 || std::strcmp(root->mName, "skinelbw") == 0);
    c->SetColumnText(UiTextTable[skin ? kTattooText : kLogoText], 0, 0, mProps[0]);
    c->SetColumnText(mSets[SET_KIND_TORSO_CHOICE] == mSets[SET_KIND_TORSO] ? UiTextTable[kNoneText]
                                                                           : Description(mSets[SET_KIND_TORSO_CHOICE]),
                     1, 160, b);
  }
  if (ColumnTextMenuItem* c = Column(7)) c->SetColumnText(Description(mSets[SET_KIND_TROUSERS]), 1, 160, b);
  if (ColumnTextMenuItem* c = Column(9))
    c->SetColumnText(c->mSelectable ? Description(mSets[SET_KIND_LOWER_LEGS]) : "", 1, 160, b);
  if (ColumnTextMenuItem* c = Column(10)) c->SetColumnText(Description(mSets[SET_KIND_SHOES]), 1, 150, b);
  mMenu->Draw();
  ScreenElementList::Draw(xOffset, yOffset);
}

// Chooses a camera and screen area for the highlighted row without drawing anything. Head, torso
// and leg rows move the camera closer, for example to depth -168 instead of -288, and use a lower,
// shorter area. Other rows show the figure at full height, as does a hidden window, which is
// treated as if on the continue row.
void AppearanceWindow::DrawPreview(PreviewCamera* camera, PreviewViewport* viewport) {
  ZV_ASSERT(camera != nullptr, "No camera");
  ZV_ASSERT(viewport != nullptr, "No viewport");
  if (camera == nullptr || viewport == nullptr) return;
  *camera = PreviewCamera{};
  int32_t width = 512, height = 202, x = 256, y = 40;
  viewport->projection = 1706;
  int32_t cy = -65, cz = -288;
  const int32_t id = mHidden ? APPWIN_ID_CONTINUE : mMenu->GetHighlightedId();
  switch (id) {
    case APPWIN_ID_LOGO:
    case APPWIN_ID_SHIRT_COLOUR:
    case APPWIN_ID_SLEEVE_COLOUR:
    case APPWIN_ID_TORSO: cy = -115, cz = -168; break;
    case APPWIN_ID_SHINS:
    case APPWIN_ID_SHOES: cy = -15, cz = -192; break;
    case APPWIN_ID_CAP_COLOUR:
    case APPWIN_ID_HEAD: cy = -120, cz = -168; break;
    case APPWIN_ID_PANTS_COLOUR:
    case APPWIN_ID_LEGS: cy = -30, cz = -192; break;
    default:
      height = 240;
      y = 0;
      break;
  }
  camera->position[1] = cy;
  camera->position[2] = cz;
  // The layout width of 512 becomes the full screen width and x 256 its middle, so the area's
  // centre lies at the right edge. On 480 lines the height of 202 becomes 404.
  viewport->width = ScaleX(width);
  viewport->x = ScaleX(x);
  viewport->height = ScaleY(height);
  viewport->y = ScaleY(y);
}

// Gives the record, the rows and the preview the look of the team member whose name matches the
// record's. Returns 0 when no name matches or the look cannot be applied.
int32_t AppearanceWindow::ApplyTeamMemberLook() {
  CustomSkaterRecord* rec = Creator_CurrentRecord();
  CreateTextureSetDatabase* db = Db();
  const CustomSkaterRecord* row = rec ? Create_FindTeamMember(rec->mName) : nullptr;
  if (row == nullptr || !Create_ApplyTeamMemberLook(rec, db)) return 0;
  if (mPreview) {
    mPreview->mKid = rec->mKid;
    std::memcpy(mPreview->mColours, rec->mColours, sizeof mPreview->mColours);
  }
  // The rows need the new colours too, because ReadColourItems copies them into the preview and
  // would otherwise bring the old ones back.
  for (int32_t k = 0; k < CUSTOM_COLOURS; k++)
    if (ColorMenuItem* item = Colour(APPWIN_ID_CAP_COLOUR + k))
      item->SetIndex(rec->mColours[k] < CREATOR_COLOURS ? rec->mColours[k] : 0);
  ApplyColourItems();
  // Applying the colours wrote the page's old torso root and trousers.
  std::memcpy(rec->mTextureSets, row->mTextureSets, sizeof rec->mTextureSets);
  // The page takes the restored sets before LoadSkinTone runs, since that derives the tone and
  // head root from the new head.
  for (int32_t k = 0; k < CUSTOM_SET_KINDS; k++) mSets[k] = rec->mTextureSets[k];
  LoadSkinTone();
  if (mPreview) {
    mPreview->LoadPart(0, mSets[SET_KIND_HEAD], mSkinTone);
    mPreview->LoadTextures(mSets[SET_KIND_TORSO_CHOICE], mSets[SET_KIND_TROUSERS], mSets[SET_KIND_LOWER_LEGS],
                           mSkinTone);
    mPreview->LoadPart(6, mSets[SET_KIND_SHOES], mSkinTone);
    mPreview->ResetParts();
  }
  return 1;
}

// Prints a mixture: name, town, age, weight, style and stance come from the given record, the set
// ids from this page, and the colours from the preview if there is one. An unknown style or stance
// prints no line.
void AppearanceWindow::DumpSkater(const CustomSkaterRecord* record) {
  ZV_ASSERT(record != nullptr, "%s", "");
  if (record == nullptr) return;
  char name[CUSTOM_NAME_SIZE + 1] = {}, town[CUSTOM_NAME_SIZE + 1] = {};
  std::memcpy(name, record->mName, CUSTOM_NAME_SIZE);
  std::memcpy(town, record->mHomeTown, CUSTOM_NAME_SIZE);
  Debug_Printf("Name: %s\n", name);
  Debug_Printf("Hometown: %s\n", town);
  Debug_Printf("Age: %d\n", record->mAge);
  Debug_Printf("Weight: %d\n", record->mWeight);
  if (record->mStyle == STYLE_VERT) Debug_Printf("Style: STYLE_VERT\n");
  else if (record->mStyle == STYLE_STREET) Debug_Printf("Style: STYLE_STREET\n");
  else if (record->mStyle == STYLE_ALLAROUND) Debug_Printf("Style: STYLE_ALLAROUND\n");
  if (record->mStance == STANCE_REGULAR) Debug_Printf("Stance: STANCE_REGULAR\n");
  else if (record->mStance == STANCE_GOOFY) Debug_Printf("Stance: STANCE_GOOFY\n");
  const uint8_t* c = mPreview ? mPreview->mColours : record->mColours;
  Debug_Printf("ColorIndex: %d %d %d %d\n", c[0], c[1], c[2], c[3]);
  Debug_Printf("SetID: %d %d %d %d %d %d %d\n", mSets[0], mSets[1], mSets[2], mSets[3], mSets[4], mSets[5], mSets[6]);
}
