// Read-only mappings of whole host files: reads scattered through a big file
// (the archive's integrity sum touches one word every 64 KB) cost a page
// fault each instead of a seek and a buffer refill.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct HostFileMapping {
  const uint8_t* data = nullptr;  // null for an empty file
  size_t size = 0;
};

// False when the file cannot be opened or mapped (the caller reads it another
// way); an empty file maps to no bytes and succeeds.
bool HostFileMap_Open(const std::string& hostPath, HostFileMapping* out);
void HostFileMap_Close(HostFileMapping* m);
