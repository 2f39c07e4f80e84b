/*
 * Turns a list of sections into config text held in memory as UTF-16LE bytes, then hands the whole
 * buffer to the file writer in one call. For the demo, the output folder is first made absolute
 * and backslashed, because the install paths inside the config are built from it.
 */
#include "tools/content/config_writer.h"

#include <filesystem>

namespace {
// Low byte first. Bits above 16 are dropped, so larger code points must be split before they get
// here.
void PutUnit(std::vector<uint8_t>& out, uint32_t u) {
  out.push_back(static_cast<uint8_t>(u & 0xFF));
  out.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
}

// UTF-8 to UTF-16LE units; a byte that starts no valid sequence becomes U+FFFD.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    // The lead byte's top bits tell how many bytes follow: 0xE2 >> 4 is 14, so two; a stray 0x80
    // matches no case and gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // Checked before the loop reads ahead, so a sequence cut off by the end of the string is
    // rejected without indexing past it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      uint8_t c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      PutUnit(out, 0xFFFD);
      // Skips one byte only, so 0xE2 followed by 'A' yields U+FFFD and then still 'A'.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    // Needs a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      PutUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
      PutUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      PutUnit(out, cp);
    }
  }
}
}  // namespace

std::vector<uint8_t> Content_FormatConfig(const std::vector<ContentConfigSection>& sections) {
  // The UTF-16LE byte order mark, which is the entire result when there are no sections.
  std::vector<uint8_t> out = {0xFF, 0xFE};
  for (const ContentConfigSection& s : sections) {
    PutText(out, "\r\n[" + s.name + "]\r\n");
    for (const ContentConfigKey& k : s.keys) PutText(out, k.key + "=" + k.value + "\r\n");
  }
  return out;
}

bool Content_WriteConfig(const std::string& path, const std::vector<ContentConfigSection>& sections) {
  std::vector<uint8_t> bytes = Content_FormatConfig(sections);
  return Content_WriteFile(path, bytes.data(), bytes.size());
}

std::vector<ContentConfigSection> Content_DemoConfigSections(const std::string& programFolder) {
  return {
      {"VERSION", {{"VERSION", "Ver. 1.0.6"}}},
      {"INSTALL",
       {{"DATAPATH", programFolder},
        {"MUSPATH", programFolder + "\\Music"},
        {"MOVPATH", programFolder + "\\Movies"}}},
      {"VIDEO",
       {{"RENDERER", "Hardware"},
        {"RESOLUTION", "640x480"},
        {"GAMMA", "0"},
        {"QUALITY", "Normal"},
        {"FOGSCALE", "150"}}},
      // The keyboard plays as a fresh install binds it (the handheld's keys
      // and A, S, D), with the stylus jump button kept on jump.
      {"KEYBOARD",
       {{"JUMP", "Enter,SoftD"},
        {"GRIND", "SoftC,A"},
        {"GRAB", "SoftA,S"},
        {"KICK", "SoftB,D"},
        {"SPINLEFT", "Wireless"},
        {"NOLLIE", "Home"},
        {"SPINRIGHT", "Calendar"},
        {"SWITCH", "Contacts"},
        {"UP", "Up"},
        {"DOWN", "Down"},
        {"LEFT", "Left"},
        {"RIGHT", "Right"},
        {"PAUSE", "Record"},
        {"CAMERA", "Messaging"}}},
  };
}

bool Content_DemoConfig(const DemoContext& ctx) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(ctx.outDir, ec);
  // If the absolute path can't be resolved, the folder is used as given.
  std::string folder = ec ? ctx.outDir : abs.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Written the way the game writes its folders: with backslashes.
  for (char& c : folder)
    if (c == '/') c = '\\';
  return Content_WriteConfig(ctx.outDir + "/ZV2_OPT.CFG", Content_DemoConfigSections(folder));
}
