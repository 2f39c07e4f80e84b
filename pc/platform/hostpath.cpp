#include "pc/platform/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerOf(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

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

// Every path opens through here, and listing folders (or testing each
// component) on every open costs more than the file's own read. Folders of
// absolute paths are listed once and kept; the system reports each change
// to a kept folder's names (whoever makes it: this program, a child, a test),
// and the changed names are looked up afresh.
class FolderCache {
 public:
  // The host spelling of `name` in folder `dir` (absolute, no trailing
  // separator but for "/"): true with the spelling (empty when nothing
  // matches) when the cache can answer, false when the folder cannot be kept.
  bool Find(const std::string& dir, const std::string& name, std::string* found) {
    if (!Ready()) return false;
    auto it = mFolders.find(dir);
    if (it == mFolders.end()) {
      Folder f;
      ++mGeneration;
      if (!Watch(dir, &f) || !List(dir, &f)) return false;
      it = mFolders.emplace(dir, std::move(f)).first;
    }
    const std::string key = LowerOf(name);
    if (it->second.stale.count(key)) {
      ++mGeneration;
      if (!List(dir, &it->second)) {
        Drop(dir);
        return false;
      }
    }
    found->clear();
    auto n = it->second.names.find(key);
    if (n == it->second.names.end()) return true;
    const std::vector<std::string>& spellings = n->second;  // byte order
    *found = std::find(spellings.begin(), spellings.end(), name) != spellings.end() ? name : spellings.front();
    return true;
  }

  // Takes in the changes reported since the last call.
  void Catch() {
    if (mFd < 0) return;
    alignas(inotify_event) char buf[16384];
    for (;;) {
      const ssize_t n = ::read(mFd, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        Apply(*e);
      }
    }
  }

  std::mutex& Lock() { return mMutex; }

  // Changes whenever what is kept changes, so an answer built from it
  // holds while it stays the same.
  uint64_t Generation() const { return mGeneration; }

  // Whole paths resolved from kept folders alone, by game path.
  bool Recall(std::string_view gamePath, std::string* out) {
    auto it = mResolved.find(std::string(gamePath));
    if (it == mResolved.end() || it->second.generation != mGeneration) return false;
    *out = it->second.host;
    return true;
  }
  void Remember(std::string_view gamePath, const std::string& host) {
    if (mResolved.size() >= kMaxResolved) mResolved.clear();
    mResolved[std::string(gamePath)] = Resolved{mGeneration, host};
  }

  // A forked child has its own copy of the memory but shares the parent's
  // report queue: it starts afresh so it neither reads the parent's reports
  // nor trusts folders it never watched.
  void ForgetInChild() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    mTried = false;
    mFolders.clear();
    mWatches.clear();
    mResolved.clear();
    ++mGeneration;
  }

 private:
  struct Resolved {
    uint64_t generation;
    std::string host;
  };
  static constexpr size_t kMaxResolved = 4096;

  struct Folder {
    int watch = -1;
    std::unordered_map<std::string, std::vector<std::string>> names;  // lower case -> spellings
    std::unordered_set<std::string> stale;                             // lower-case names changed since
  };

  bool Ready() {
    if (!mTried) {
      mTried = true;
      mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return mFd >= 0;
  }

  bool Watch(const std::string& dir, Folder* f) {
    // Watched before it is listed, so no change falls between the two.
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                               IN_ATTRIB | IN_ONLYDIR;
    const int wd = ::inotify_add_watch(mFd, dir.c_str(), kMask);
    if (wd < 0) return false;
    f->watch = wd;
    std::vector<std::string>& paths = mWatches[wd];
    if (std::find(paths.begin(), paths.end(), dir) == paths.end()) paths.push_back(dir);
    return true;
  }

  static bool List(const std::string& dir, Folder* f) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    f->names.clear();
    f->stale.clear();
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      f->names[LowerOf(n)].emplace_back(n);
    }
    closedir(d);
    for (auto& [key, spellings] : f->names) std::sort(spellings.begin(), spellings.end());
    return true;
  }

  // The folder `dir` and every kept folder below it.
  void Drop(const std::string& dir) {
    const std::string below = dir == "/" ? dir : dir + "/";
    for (auto it = mFolders.begin(); it != mFolders.end();) {
      if (it->first == dir || it->first.compare(0, below.size(), below) == 0) {
        Unwatch(it->second.watch, it->first);
        it = mFolders.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Kept folders under dir whose first component below it is `name` in any case.
  void DropChild(const std::string& dir, const std::string& key) {
    const std::string below = dir == "/" ? dir : dir + "/";
    std::vector<std::string> hit;
    for (const auto& [path, folder] : mFolders) {
      if (path.size() <= below.size() || path.compare(0, below.size(), below) != 0) continue;
      const size_t end = path.find('/', below.size());
      const std::string_view first = std::string_view(path).substr(below.size(), end - below.size());
      if (SameNoCase(first, key)) hit.push_back(path.substr(0, end));
    }
    for (const std::string& h : hit) Drop(h);
  }

  void Unwatch(int wd, const std::string& dir) {
    auto w = mWatches.find(wd);
    if (w == mWatches.end()) return;
    std::vector<std::string>& paths = w->second;
    paths.erase(std::remove(paths.begin(), paths.end(), dir), paths.end());
    if (paths.empty()) {
      ::inotify_rm_watch(mFd, wd);
      mWatches.erase(w);
    }
  }

  void Apply(const inotify_event& e) {
    ++mGeneration;
    if (e.mask & IN_Q_OVERFLOW) {
      // Reports were lost: nothing kept can be trusted.
      for (const auto& [wd, paths] : mWatches) ::inotify_rm_watch(mFd, wd);
      mWatches.clear();
      mFolders.clear();
      return;
    }
    auto w = mWatches.find(e.wd);
    if (w == mWatches.end()) return;
    const std::vector<std::string> paths = w->second;
    if (e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      for (const std::string& p : paths) Drop(p);
      return;
    }
    if (e.len == 0) {
      // The folder's own permissions changed: it may no longer be listed.
      if (e.mask & IN_ATTRIB)
        for (const std::string& p : paths) Drop(p);
      return;
    }
    const std::string key = LowerOf(e.name);
    for (const std::string& p : paths) {
      auto f = mFolders.find(p);
      if (f != mFolders.end()) f->second.stale.insert(key);
      // A folder renamed, removed or replaced takes what was kept below it.
      DropChild(p, key);
    }
  }

  std::mutex mMutex;
  int mFd = -1;
  bool mTried = false;
  std::unordered_map<std::string, Folder> mFolders;           // by host path
  std::unordered_map<int, std::vector<std::string>> mWatches;  // watch -> folders it serves
  std::unordered_map<std::string, Resolved> mResolved;
  uint64_t mGeneration = 0;
};

// Never destroyed: paths may still be resolved while statics are torn down.
FolderCache& Cache() {
  static FolderCache* cache = [] {
    FolderCache* c = new FolderCache();
    ::pthread_atfork([] { Cache().Lock().lock(); }, [] { Cache().Lock().unlock(); },
                     [] {
                       Cache().ForgetInChild();
                       Cache().Lock().unlock();
                     });
    return c;
  }();
  return *cache;
}
}  // namespace

std::string HostPath_Resolve(std::string_view gamePath) {
  bool absolute = !gamePath.empty() && (gamePath[0] == '\\' || gamePath[0] == '/');
  // Relative paths depend on the working folder, which may change: never kept.
  FolderCache& cache = Cache();
  std::unique_lock<std::mutex> lock(cache.Lock());
  std::string out;
  if (absolute) {
    cache.Catch();
    if (cache.Recall(gamePath, &out)) return out;
  }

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

  const uint64_t generation = cache.Generation();
  bool kept = absolute;  // every component answered from kept folders

  out = absolute ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (resolving && name != "." && name != "..") {
      std::string dir = out.empty() ? "" : (out.size() > 1 ? out.substr(0, out.size() - 1) : out);
      std::string found;
      if (absolute && cache.Find(dir, name, &found)) {
        if (found.empty()) resolving = false;
        else name = found;
      } else {
        kept = false;
        if (!Exists(out + name)) {
          found = FindNoCase(dir, name);
          if (found.empty()) resolving = false;
          else name = found;
        }
      }
    }
    out += name;
    if (i + 1 < parts.size()) out += '/';
  }
  if (out.empty()) return std::string(absolute ? "/" : ".");
  if (kept && cache.Generation() == generation) cache.Remember(gamePath, out);
  return out;
}

bool HostPath_IsFile(std::string_view gamePath) {
  struct stat st;
  return stat(HostPath_Resolve(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
