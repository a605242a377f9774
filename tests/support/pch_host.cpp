// The target that makes the test programs' precompiled headers (see
// tests/CMakeLists.txt); it has nothing of its own.
