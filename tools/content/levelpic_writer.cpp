/*
 * Builds a titled two-colour picture for each table row and writes it to the stage's data folder
 * under the row's file name. The first write that fails returns false at once, leaving the rows
 * after it unwritten.
 */
#include "tools/content/levelpic_writer.h"

#include <string>

#include "tools/content/shell_writer.h"

bool LevelPicWriter_WriteDemo(const DemoContext& ctx) {
  const std::string dir = ctx.stageDir + "/data/";
  struct Picture {
    const char* name;
    uint32_t top, bottom;
    const char* title;
  };
  static const Picture Pictures[] = {
      {"q7bgd7.bmp", 0x603010, 0x100400, "CONTEST 1"},
      {"q7bgd8.bmp", 0x106030, 0x001004, "CONTEST 2"},
      {"q7bgd9.bmp", 0x301060, 0x040010, "CONTEST 3"},
      {"q7bgd12.bmp", 0x505010, 0x101000, "BONUS LEVEL"},
      {"q7bgd11.bmp", 0x104060, 0x000410, "SECRET LEVEL"},
  };
  for (const Picture& p : Pictures)
    if (!BmpWriter_WriteFile(dir + p.name, ShellWriter_TitledPicture(p.top, p.bottom, p.title))) return false;
  return true;
}
