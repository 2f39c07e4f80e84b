// Writes the demo content: zv2content OUTDIR.
#include <cstdio>

#include "tools/content/anim_writer.h"
#include "tools/content/bits_writer.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/career_parks.h"
#include "tools/content/park_writer.h"
#include "tools/content/editor_writer.h"
#include "tools/content/body_writer.h"
#include "tools/content/cretex_writer.h"
#include "tools/content/config_writer.h"
#include "tools/content/demo.h"
#include "tools/content/replay_writer.h"
#include "tools/content/save_writer.h"
#include "tools/content/fnt_writer.h"
#include "tools/content/frontend_writer.h"
#include "tools/content/levelsel_writer.h"
#include "tools/content/logo_writer.h"
#include "tools/content/levelpic_writer.h"
#include "tools/content/medal_writer.h"
#include "tools/content/pkr_writer.h"
#include "tools/content/pre_writer.h"
#include "tools/content/skater_writer.h"
#include "tools/content/checklist_writer.h"
#include "tools/content/loadscreen_writer.h"
#include "tools/content/psx_writer.h"
#include "tools/content/sound_writer.h"
#include "tools/content/shell_writer.h"
#include "tools/content/cresel_writer.h"
#include "tools/content/shop_writer.h"
#include "tools/content/setup_writer.h"
#include "tools/content/trg_writer.h"
#include "tools/content/trickset.h"
#include "tools/content/theme_writer.h"

// Builds the demo content by running a fixed table of writer steps, one after another, against a
// single shared context. The context carries the output directory and a stage directory below it;
// the stage path is created before the first step runs. Each step reports success as a bool, and
// the first false ends the run, so a later step runs only after all earlier ones have succeeded.
// The archive step depends on this order: it comes last and is reached only when every writer
// before it returned true. The exit code is 0 on success, 1 when the directory or a step fails,
// and 2 for wrong usage.
int main(int argc, char** argv) {
  // argc counts the program name too, so 2 means exactly one argument; a missing or extra one
  // stops here, before argv[1] is read or anything is created.
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv2content OUTDIR\n");
    return 2;
  }
  // With the argument "out", the stage path becomes "out/stage". The std::string wrapper is needed
  // because two plain C strings cannot be joined with +.
  DemoContext ctx{argv[1], std::string(argv[1]) + "/stage"};
  if (!Content_MakeDirs(ctx.stageDir)) {
    std::fprintf(stderr, "zv2content: cannot create %s\n", ctx.stageDir.c_str());
    return 1;
  }
  // A new step needs a label and a function of exactly this signature. A lambda also fits, as long
  // as it captures nothing, since only then does it convert to a plain function pointer.
  struct Step {
    // Used only in the failure message, so its wording has no effect on what the step writes.
    const char* name;
    bool (*run)(const DemoContext&);
  };
  // One line per demo step; the archive step stays last.
  const Step steps[] = {
      {"configuration file", Content_DemoConfig},
      {"sound samples and music", SoundWriter_WriteDemo},
      {"nothing yet", [](const DemoContext&) { return true; }},
      {"data pack data/demo.pre", PreWriter_WriteDemo},
      {"bitmaps data/q7bgd0.bmp and others", BmpWriter_WriteDemo},
      {"career checklist data/q7bgd6.bmp, data/q7goal.fnt and its buttons", ChecklistWriter_WriteDemo},
      {"loading screens data/loadingg.bmp and data/loadingt.bmp", LoadScreenWriter_WriteDemo},
      {"loading pictures data/q7bgd7.bmp .. data/q7bgd9.bmp, q7bgd11.bmp and q7bgd12.bmp", LevelPicWriter_WriteDemo},
      {"fonts data/time.fnt and others, HUD bitmaps", FntWriter_WriteDemo},
      {"models data/park.psx, data/skater.psx and data/items.psx", PsxWriter_WriteDemo},
      {"trigger file data/park.trg", TrgWriter_WriteDemo},
      {"skater models, data/qz7anim.psx and deck bitmaps", SkaterWriter_WriteDemo},
      {"logo bitmaps data/logos", LogoWriter_WriteDemo},
      {"particle textures data/bits.psx", BitsWriter_WriteDemo},
      {"animated models data/animdemo.psx and data/animzip.psx", AnimWriter_WriteDemo},
      {"trick table data/tricks.bin", TricksWriter_WriteDemo},
      {"demo replay data/DemoA.rec", ReplayWriter_WriteDemo},
      {"competition medals data/skmedals.psx", MedalWriter_WriteDemo},
      {"texture sets data/cretex.bin and data/skatedit", CretexWriter_WriteDemo},
      {"default body data/qz7def.psx and data/anims_fe.psh", BodyWriter_WriteDemo},
      {"park editor themes data/SkEd1.psx .. data/SkEd4.psx", ThemeWriter_WriteDemo},
      {"front-end fonts, arrows, dots, medals and prompt buttons", FrontendWriter_WriteDemo},
      {"career parks data/campus.psx, data/campus.trg and the others", CareerParks_WriteDemo},
      {"park slots data/CDParks.txt, data/park0.prk .. and two .PRK parks", ParkWriter_WriteDemo},
      {"park editor arrows, gap label and build prompts data/qevEdArrows.bmp and others", EditorWriter_WriteDemo},
      {"shell bitmaps, credits texts and packs", ShellWriter_WriteDemo},
      {"creator select pack data/cresel.pre", CreselWriter_WriteDemo},
      {"skate shop and options: data/barrel.psx, data/truck.psx, deck pictures, logos and packs", ShopWriter_WriteDemo},
      {"video, control and two-player screen bitmaps data/qev and others", SetupWriter_WriteDemo},
      {"skater and level select bitmaps, data/levelsel.pre, globe and mem_card", LevelSelWriter_WriteDemo},
      {"demo career ZRVN2 CAREER- DEMO.SAV", SaveWriter_WriteDemo},
      {"archive all.pkr", Content_PackArchive},
  };
  for (const Step& s : steps) {
    // The same ctx goes to each step by const reference, and the bool is the only result main
    // looks at.
    if (!s.run(ctx)) {
      std::fprintf(stderr, "zv2content: step '%s' failed\n", s.name);
      // Returning here skips the remaining steps, the archive included. Main removes nothing that
      // earlier steps have already written.
      return 1;
    }
  }
  std::printf("demo content written to %s\n", ctx.outDir.c_str());
  return 0;
}
