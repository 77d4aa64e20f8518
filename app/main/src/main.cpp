// TrevBuilder's entry point; the program's body is RunTrevBuilder.
#include "TrevBuilderProgram.h"

int main(int argc, char** argv) { return RunTrevBuilder(argc, argv); }
