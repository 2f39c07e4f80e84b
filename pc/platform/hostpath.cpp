#include "pc/platform/hostpath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The host spelling of `name` inside `dir`, or empty when none matches.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (SameNoCase(n, name) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best;
}
}  // namespace

std::string HostPath_Resolve(std::string_view gamePath) {
  bool absolute = !gamePath.empty() && (gamePath[0] == '\\' || gamePath[0] == '/');
  std::vector<std::string> parts;
  std::string cur;
  for (char c : gamePath) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);

  std::string out = absolute ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (resolving && name != "." && name != "..") {
      std::string exact = out + name;
      if (!Exists(exact)) {
        std::string dir = out.empty() ? "" : (out.size() > 1 ? out.substr(0, out.size() - 1) : out);
        std::string found = FindNoCase(dir, name);
        if (found.empty()) resolving = false;
        else name = found;
      }
    }
    out += name;
    if (i + 1 < parts.size()) out += '/';
  }
  if (out.empty()) return std::string(absolute ? "/" : ".");
  return out;
}

bool HostPath_IsFile(std::string_view gamePath) {
  struct stat st;
  return stat(HostPath_Resolve(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
