// The system heap's policy, set once at the start of the program (and of
// every benchmark program, so that both sides of a comparison run under it).
#pragma once

// glibc trims the top of its heap whenever 128 KB lie free there and grows it
// again on the next request: under the GL driver's allocations that is many
// brk calls a frame. Freed memory up to 64 MB is kept, and each growth asks
// for 64 MB more than it needs (address space only until touched).
void Host_SetHeapPolicy();
