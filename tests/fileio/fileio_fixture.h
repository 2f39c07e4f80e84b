// A program folder with host files and a fresh heap arena; file access,
// the pack manager and the spooler start empty.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/PRE.h"
#include "game/engine/Spooler.h"
#include "game/engine/fileio.h"
#include "game/engine/mem.h"
#include "tests/files/files_fixture.h"
#include "tools/content/pre_writer.h"

// Gives each file test a clean state on top of the host folder: a new arena, cleared globals, then
// file access started on the scratch folder. Tests write data files or packs, load them, and check
// the text, the debug lines or the handles still open.
class FileIOFixture : public HostFilesFixture {
 protected:
  // Null until SetUp ends, so TearDown can delete it even when an ASSERT stops SetUp early.
  DebugCapture* capture = nullptr;

  void SetUp() override {
    HostFilesFixture::SetUp();
    ASSERT_NE(Mem_SetUpTestArena(), nullptr);
    // State is cleared before FileIO_Init so that nothing left by an earlier test carries over.
    FileIOData = FileIOState{};
    SpoolerOwnsFileIO = 0;
    GlobalPREManager = nullptr;
    GlobalSpooler = nullptr;
    FileIO_Init();
    FileIO_AllocSectorBuffer();
    // FileIO_Init re-reads the folders: point them at the scratch folder again.
    Win_GetExeFolder(ExeFolder);
    std::memcpy(DataPath, ExeFolder, sizeof DataPath);
    ArchivePath[0] = 0;
    capture = new DebugCapture();
  }
  void TearDown() override {
    delete capture;
    // The spooler goes first, then the pack manager, and file access closes last.
    if (GlobalSpooler) Spooler_Destroy();
    if (GlobalPREManager) PRE_DeleteManager();
    FileIO_Close();
    SpoolerOwnsFileIO = 0;
    HostFilesFixture::TearDown();
  }
  bool Saw(const std::string& text) const { return capture->Saw(text); }
  void ClearLines() { DebugCapture::Lines().clear(); }
  void WriteData(const std::string& name, const std::string& bytes) { Write("data/" + name, bytes); }
  void WritePack(const std::string& name, const std::vector<PreEntry>& entries) {
    std::vector<uint8_t> pack = PreWriter_Build(entries);
    WriteBytes("data/" + name, pack.data(), pack.size());
  }
  static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  // The explicit length keeps zero bytes inside the data.
  static std::string Text(const void* p, int32_t n) { return std::string(static_cast<const char*>(p), size_t(n)); }
  // Whole file through FileIO_OpenLoad; "" when it failed.
  static std::string LoadText(const char* name) {
    int32_t size = 0;
    void* p = FileIO_OpenLoad(name, 1, &size);
    // An empty file gives "" as well, so this result alone does not prove a failure.
    if (!p) return "";
    std::string s = Text(p, size);
    Mem_Free(p);
    return s;
  }
  static int OpenHandles() {
    int n = 0;
    for (const HostFileSlot& s : HostFileTable) n += s.kind != PC_SLOT_FREE;
    return n;
  }
};
