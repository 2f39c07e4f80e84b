/*
 * Writes whole files for the content steps, creating parent folders first and reporting failure by
 * returning false.
 */
#include "tools/content/demo.h"

#include <cstdio>
#include <filesystem>

bool Content_MakeDirs(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return !ec;
}

bool Content_WriteFile(const std::string& path, const void* data, size_t size) {
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && !Content_MakeDirs(parent.string())) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // Closing flushes buffered data and can fail too, so it runs even after a short write and its
  // result counts.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
