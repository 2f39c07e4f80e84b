// Collects the diagnostic lines printed while a test runs.
#pragma once
#include <string>

#include "pc/debug.h"

// The text is static because the sink is a plain function with no object behind it. Two live
// captures would share one buffer, and the first one destroyed would unhook both.
class ReportCapture {
 public:
  ReportCapture() {
    Text().clear();
    Debug_SetSink(&Append);
  }
  ~ReportCapture() { Debug_SetSink(nullptr); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  const std::string& text() const { return Text(); }
  bool Has(const std::string& s) const { return Text().find(s) != std::string::npos; }
  void Clear() { Text().clear(); }

 private:
  static std::string& Text() {
    static std::string s;
    return s;
  }
  static void Append(const char* line) { Text() += line; }
};
