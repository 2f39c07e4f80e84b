// A scratch program folder per test, used as --root.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/platform/hostopts.h"

class FilesFixture : public ::testing::Test {
 protected:
  std::string root;
  std::string savedRoot;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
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
  std::vector<uint8_t> Read(const std::string& rel) const {
    std::ifstream f(std::filesystem::path(root) / rel, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(root) / rel); }
};
