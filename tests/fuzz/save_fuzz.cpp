// Arbitrary bytes as a save file in a scratch program folder: listed by the
// card manager, loaded as a career (and checked) or, when the last byte is odd, as a replay whose
// header is checked before it would be kept; also the newest-file search, and a load of the file
// through the card screen.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/mem.h"
#include "game/engine/pad.h"
#include "game/engine/fileio.h"
#include "game/frontend/mmu.h"
#include "game/frontend/settings.h"
#include "game/skater/career.h"
#include "game/skater/skaterman.h"
#include "game/skater/video.h"
#include "pc/files/pcfile.h"
#include "pc/platform/gamemem.h"

namespace {
std::string g_root;

void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool SetUpOnce() {
  g_root = "/tmp/zv2_save_fuzz_" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_root, ec);
  std::atexit(RemoveRoot);
  if (ec || g_root.size() >= sizeof ExeFolder) return false;
  std::memcpy(ExeFolder, g_root.c_str(), g_root.size() + 1);
  if (!GameMem_Init()) return false;
  Roster_BackupFlags();
  Career_InitSettings();
  return true;
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen((g_root + "/" + name).c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpOnce();
  if (!ready) return 0;
  // A career reset builds trick lists in the game heap: a fresh one each time.
  if (Mem_SetUpTestArena() == nullptr) return 0;
  // File access keeps a sector buffer in that heap (the card screen looks
  // for its font, which is not there: it draws nothing).
  FileIO_Init();
  // The last byte picks the kind, so that whole headers reach both paths.
  const bool replay = size > 0 && (data[size - 1] & 1);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(g_root, ec)) std::filesystem::remove(e.path(), ec);
  WriteFile(replay ? "ZRVN2 REPLAY- F.SAV" : "ZRVN2 CAREER- F.SAV", data, size);
  WriteFile("OTHER.SAV", data, size < 64 ? size : 64);

  auto* m = new MemoryCardManager();
  uint8_t changed = 0;
  m->CheckResult(&changed);
  if (m->Scan(SAVE_TYPE_ANY) == 0 && m->GetFileCount() > 0) {
    char text[16];
    int32_t blocks = 0;
    m->GetDescription(0, text, &blocks);
    (void)m->TitleExists(m->GetDisplayName(0));
    (void)m->FindNewestFile();
    if (!replay) {
      static std::vector<uint8_t> image(CAREER_SAVE_SIZE);
      m->AddBuffer(image.data(), CAREER_SAVE_SIZE);
      if (m->Load(0, SAVE_TYPE_CAREER)) MMU_AcceptLoadedCareer(image.data(), image.size());
    } else {
      static std::vector<uint8_t> first(REPLAY_FILE_BLOCK), second(REPLAY_FILE_BLOCK);
      m->AddBuffer(first.data(), REPLAY_FILE_BLOCK);
      if (m->Load(0, SAVE_TYPE_REPLAY)) {
        VideoHeader h1{}, h2{};
        if (Video_CheckBlocks(first.data(), nullptr, &h1, &h2) == 0)
          std::memcpy(GVideoRestart, first.data(), VIDEO_HEADER_SIZE);
      }
    }
  }
  delete m;

  // The same file through the card screen's load: the career check or the
  // replay header check at the end of the load, and what the screen's end
  // copies into the career block or the replay restart data.
  if (replay) MMU_InitLoadReplayScreen(0);
  else MMU_InitLoadCareerScreen(0, 1, 0);
  for (int32_t frame = 0; frame < 8 && MMU_IsIngameScreenActive(); ++frame) {
    PadRecords[0].buttons[PAD_CROSS].pressed = 1;
    MMU_GetScreen()->mDelay = 0;  // the delay is counted down by the drawing
    const int32_t answer = MMU_UpdateIngameScreen();
    if (answer != 0) MMU_FreeIngameScreen(answer);
  }
  if (MMU_IsIngameScreenActive()) MMU_FreeIngameScreen(2);
  return 0;
}
