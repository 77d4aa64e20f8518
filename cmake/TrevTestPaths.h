// Folders and tools a test binary finds at run time. The paths are compiled into one small
// generated source per test binary instead of every test file, so test objects do not depend
// on where the checkout lies and the compiler cache serves clones in other folders.
#pragma once

extern "C" char const* TrevTestDataDir();
extern "C" char const* TrevTestPython3();
extern "C" char const* TrevTestBinaryDir();

#define TREV_TESTDATA_DIR TrevTestDataDir()
#define TREV_PYTHON3 TrevTestPython3()
#define TREV_TEST_BINARY_DIR TrevTestBinaryDir()
