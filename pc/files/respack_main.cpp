// The archive tool's program entry.
#include "pc/files/respack.h"

int main(int argc, char** argv) { return Pkr_ToolMain(argc, argv); }
