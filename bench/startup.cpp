// Start-up of the game on the demo content: the program launched headless
// for one frame, timed from just before the exec to its first swap (a small
// preloaded library reports the swap's clock through a pipe). Beside it, the
// same launch from exec to exit, teardown included; and the peak memory of a
// 600-frame headless run with llvmpipe on one, two and its default number of
// threads, beside the file pages (the driver's libraries) in it and the
// floor a one-frame run already holds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ratios.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The build folder: this program lives in its bench/ folder.
fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// Runs argv with its output dropped; the exit status, -1 when it could not
// run. With a probe, the child has the swap probe preloaded and *swapNs gets
// the monotonic time of its first swap (0 when none came).
int Run(const std::vector<std::string>& args, const fs::path* probe = nullptr, int64_t* swapNs = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (probe) {
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    env.push_back("LD_PRELOAD=" + probe->string());
    env.push_back("ZV2_SWAP_PROBE_FD=3");
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (probe) posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (probe) close(fds[1]);
  if (rc != 0) {
    if (probe) close(fds[0]);
    return -1;
  }
  if (probe) {
    int64_t ns = 0;
    *swapNs = read(fds[0], &ns, sizeof ns) == sizeof ns ? ns : 0;
    close(fds[0]);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Demo {
  fs::path game, root, probe;
  bool ready = false;
  Demo() {
    const fs::path build = BuildDir();
    game = build / "zorvane2";
    probe = build / "bench" / "libzv2_swap_probe.so";
    root = fs::temp_directory_path() / ("zv2_bench_startup_" + std::to_string(getpid()));
    ready = fs::exists(game) && fs::exists(probe) && Run({(build / "zv2content").string(), root.string()}) == 0;
  }
  ~Demo() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Demo& TheDemo() {
  static Demo d;
  return d;
}

std::vector<std::string> Args(const Demo& d) {
  return {d.game.string(), "--root", d.root.string(), "--headless", "--frames", "1"};
}

void BM_ExecToFirstSwap(benchmark::State& state) {
  Demo& d = TheDemo();
  if (!d.ready) {
    state.SkipWithError("the game, the probe or the demo content could not be made");
    return;
  }
  for (auto _ : state) {
    int64_t swap = 0;
    const int64_t start = NowNs();
    if (Run(Args(d), &d.probe, &swap) != 0 || swap == 0) {
      state.SkipWithError("the game did not swap and exit cleanly");
      break;
    }
    state.SetIterationTime(static_cast<double>(swap - start) / 1e9);
  }
}
BENCHMARK(BM_ExecToFirstSwap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_ExecToExit(benchmark::State& state) {
  Demo& d = TheDemo();
  if (!d.ready) {
    state.SkipWithError("the game or its demo content could not be made");
    return;
  }
  for (auto _ : state) {
    if (Run(Args(d)) != 0) {
      state.SkipWithError("the game did not exit cleanly");
      break;
    }
  }
}
BENCHMARK(BM_ExecToExit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Peak resident, anonymous and file-backed memory (KB) of a headless run of
// `frames`, sampled from /proc while it runs. The file pages are mostly the
// driver's libraries (LLVM's text alone is about 46 MB).
struct MemoryPeak {
  long rssKb = 0, anonKb = 0, fileKb = 0;
  bool ok = false;
};

long StatusField(pid_t pid, const char* field) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long v = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') v = std::atol(line + n + 1);
  std::fclose(f);
  return v;
}

// threads: LP_NUM_THREADS for llvmpipe, empty for its default.
MemoryPeak RunForMemory(const Demo& d, int frames, const std::string& threads = "") {
  const std::vector<std::string> args = {d.game.string(), "--root", d.root.string(), "--headless", "--frames",
                                         std::to_string(frames)};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) env.emplace_back(*e);
  if (!threads.empty()) env.push_back("LP_NUM_THREADS=" + threads);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  MemoryPeak peak;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return peak;
  int status = 0;
  for (;;) {
    const long hwm = StatusField(pid, "VmHWM"), anon = StatusField(pid, "RssAnon"), file = StatusField(pid, "RssFile");
    if (hwm > peak.rssKb) peak.rssKb = hwm;
    if (anon > peak.anonKb) peak.anonKb = anon;
    if (file > peak.fileKb) peak.fileKb = file;
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0) return peak;
    usleep(5000);
  }
  peak.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return peak;
}

MemoryPeak g_floor;
// The 600-frame run under each llvmpipe thread count: 1, 2 and its default.
struct ThreadRun {
  const char* threads;
  MemoryPeak peak;
};
ThreadRun g_runs[] = {{"1", {}}, {"2", {}}, {"", {}}};

void BM_HeadlessRunMemory(benchmark::State& state) {
  Demo& d = TheDemo();
  if (!d.ready) {
    state.SkipWithError("the game or its demo content could not be made");
    return;
  }
  for (auto _ : state) {
    g_floor = RunForMemory(d, 1);
    for (ThreadRun& r : g_runs) r.peak = RunForMemory(d, 600, r.threads);
  }
  bool ok = g_floor.ok;
  for (const ThreadRun& r : g_runs) ok = ok && r.peak.ok;
  if (!ok) state.SkipWithError("the game did not exit cleanly");
  const MemoryPeak& def = g_runs[2].peak;
  state.counters["peak_rss_MB"] = static_cast<double>(def.rssKb) / 1024.0;
  state.counters["floor_rss_MB"] = static_cast<double>(g_floor.rssKb) / 1024.0;
  state.counters["peak_anon_MB"] = static_cast<double>(def.anonKb) / 1024.0;
  state.counters["peak_file_MB"] = static_cast<double>(def.fileKb) / 1024.0;
}
BENCHMARK(BM_HeadlessRunMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Summary(const bench::Timings& t) {
  bench::Timing swap, exit;
  if (bench::Find(t, "BM_ExecToFirstSwap", swap))
    bench::Line("start-up: exec to the first swap", swap.realNs / 1e9, "s", "<= 0.15 s", swap.realNs <= 0.15e9);
  if (bench::Find(t, "BM_ExecToExit", exit))
    std::printf("    the same one-frame run from exec to exit: %.3f s\n", exit.realNs / 1e9);
  if (!g_floor.ok) return;
  std::printf("    a one-frame run: peak resident %.1f MB (file pages %.1f MB)\n", g_floor.rssKb / 1024.0,
              g_floor.fileKb / 1024.0);
  for (const ThreadRun& r : g_runs) {
    if (!r.peak.ok) continue;
    const std::string name = std::string("peak resident, 600 headless frames, LP_NUM_THREADS=") +
                             (*r.threads ? r.threads : "default");
    std::printf("    %s: anonymous %.1f MB, file pages %.1f MB\n", name.c_str(), r.peak.anonKb / 1024.0,
                r.peak.fileKb / 1024.0);
    bench::Line(name.c_str(), r.peak.rssKb / 1024.0, "MB", "<= 120 MB", r.peak.rssKb <= 120 * 1024);
  }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, Summary); }
