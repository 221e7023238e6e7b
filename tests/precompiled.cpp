// The one translation unit that builds the test programs' precompiled header
// (tests/CMakeLists.txt); every test program reuses it.
