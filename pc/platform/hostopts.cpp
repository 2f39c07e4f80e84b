/*
 * Parses the command line into one shared HostOptions and finds the executable's folder. Arguments
 * are taken left to right, so a repeated option keeps its last value, and those read before a bad
 * one stay set.
 */
#include "pc/platform/hostopts.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

HostOptions& Host_Options() {
  static HostOptions opts;
  return opts;
}

bool Host_ParseOptions(int argc, char** argv) {
  HostOptions& o = Host_Options();
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Steps i past the value, so the loop does not take it for an option.
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (!std::strcmp(a, "--root")) {
      if (!value(v)) goto usage;
      o.root = v;
    } else if (!std::strcmp(a, "--headless")) {
      o.headless = true;
    } else if (!std::strcmp(a, "--portrait")) {
      o.portrait = true;
    } else if (!std::strcmp(a, "--frames")) {
      if (!value(v)) goto usage;
      o.frames = std::atoi(v);
    } else if (!std::strcmp(a, "--screenshot")) {
      if (!value(v)) goto usage;
      o.screenshot = v;
    } else {
      goto usage;
    }
  }
  return true;
usage:
  std::fprintf(stderr,
               "usage: %s [--root DIR] [--headless] [--portrait] [--frames N] [--screenshot FILE.png]\n",
               argc > 0 ? argv[0] : "zorvane2");
  return false;
}

std::string Host_ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so one byte is left for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  char* slash = std::strrchr(buf, '/');
  if (!slash) return ".";
  // For "/prog", cutting at the slash would leave an empty string.
  if (slash == buf) return "/";
  *slash = 0;
  return buf;
}
