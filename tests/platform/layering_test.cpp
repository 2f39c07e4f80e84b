// Only the platform layer (and EGL/GL in the device layer and its window
// glue) includes the operating system's headers; everything else uses the
// C++ standard library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(Layering, OnlyThePlatformLayerIncludesSystemHeaders) {
  const fs::path src = ZV2_SOURCE_DIR;
  const char* system[] = {"<unistd.h>", "<sys/", "<signal.h>", "<dirent.h>", "<fnmatch.h>", "<glob.h>",
                          "<fcntl.h>",  "<dlfcn.h>", "<pthread.h>"};
  int checked = 0;
  for (const char* top : {"pc", "game"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src / top)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string rel = fs::relative(e.path(), src).generic_string();
      if (rel.rfind("pc/platform/", 0) == 0) continue;
      ++checked;
      std::ifstream f(e.path());
      std::string line;
      while (std::getline(f, line)) {
        if (line.rfind("#include", 0) != 0) continue;
        for (const char* h : system) EXPECT_EQ(line.find(h), std::string::npos) << rel << ": " << line;
      }
    }
  }
  EXPECT_GT(checked, 50);
}
