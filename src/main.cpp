#include "cli/program.h"

int main(int argc, char** argv) { return kepl::RunProgram(argc, argv); }
