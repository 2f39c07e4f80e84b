// A scratch program folder per test, used as --root.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/platform/hostopts.h"

// Gives each test an empty scratch folder under the system temp directory and points the host root
// option at it. HostFilesFixture builds on that by aiming the program's global paths at the folder
// and clearing the handle table. Derived fixtures run this SetUp first and this TearDown last,
// since the folder has to exist before files are opened and outlast their handles. DebugCapture
// stands apart and records debug lines in one list shared by its instances.
class FilesFixture : public ::testing::Test {
 protected:
  std::string root;
  std::string savedRoot;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep tests that run at the same time in separate
    // folders.
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("zv2files_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                               "_" + info->name());
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    root = p.string();
    savedRoot = Host_Options().root;
    Host_Options().root = root;
  }
  void TearDown() override {
    Host_Options().root = savedRoot;
    // The error_code overload reports a failed removal instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& rel, const std::string& bytes) { WriteBytes(rel, bytes.data(), bytes.size()); }
  void WriteBytes(const std::string& rel, const void* data, size_t size) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
  }
  // A missing file gives an empty vector, just as an empty file does; Exists tells the two apart.
  std::vector<uint8_t> Read(const std::string& rel) const {
    std::ifstream f(std::filesystem::path(root) / rel, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(root) / rel); }
};

#include <cstring>

#include "pc/debug.h"
#include "pc/files/pcfile.h"
#include "pc/files/pkr.h"

// Debug lines seen while a DebugCapture lives.
struct DebugCapture {
  // Static because the sink lambda captures nothing and so cannot reach an instance.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  DebugCapture() {
    Lines().clear();
    Debug_SetSink([](const char* t) { Lines().push_back(t); });
  }
  // Removes the sink without putting an earlier one back, so an outer capture records nothing more
  // once an inner one ends.
  ~DebugCapture() { Debug_SetSink(nullptr); }
  bool Saw(const std::string& text) const {
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// A program folder whose host files point at it: ExeFolder = DataPath = root,
// ArchivePath = root\all.pkr, every handle free and no archive cached.
class HostFilesFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    for (int i = 0; i < PC_MAX_HANDLES; ++i)
      if (HostFileTable[i].kind != PC_SLOT_FREE) PCclose(i);
    Win_GetExeFolder(ExeFolder);
    std::memcpy(DataPath, ExeFolder, sizeof DataPath);
    std::string arc = std::string(DataPath) + "\\all.pkr";
    // Strictly less, because the copy below takes one more byte for the terminator.
    ASSERT_LT(arc.size(), sizeof ArchivePath);
    std::memcpy(ArchivePath, arc.c_str(), arc.size() + 1);
    Pkr_CloseDirectory();
  }
  void TearDown() override {
    for (int i = 0; i < PC_MAX_HANDLES; ++i)
      if (HostFileTable[i].kind != PC_SLOT_FREE) PCclose(i);
    Pkr_CloseDirectory();
    ExeFolder[0] = DataPath[0] = ArchivePath[0] = 0;
    FilesFixture::TearDown();
  }
  std::string Game(const std::string& rel) const { return std::string(ExeFolder) + "\\" + rel; }
};
