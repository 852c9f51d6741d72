// ZK_PROG: the menu program. Every run ends with exit code 0; what happens next is decided by the
// ZK_APP.BAT it wrote, which the start batch runs.
#include "menu/startup.h"

int main(int argc, char** argv) { return RunMenuProgram(argc, argv); }
