// The content library's entry for the demo data: each format's writer adds a
// step that writes its demo files into the staging folder or the program folder.
#pragma once
#include <string>

struct DemoContext {
  std::string outDir;    // the program folder the game runs on (--root)
  std::string stageDir;  // outDir + "/stage": loose files the archive is built from
};

// Writes a whole file, creating missing folders; false on any failure.
bool Content_WriteFile(const std::string& path, const void* data, size_t size);
bool Content_MakeDirs(const std::string& dir);
