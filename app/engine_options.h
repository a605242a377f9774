// The engine options in the settings file: the keys of the main section
// that hold CTrlEngineOptions, read with the other program settings at the
// start and written at the end of the run.
#pragma once

#include <string>

struct CTrlEngineOptions;
namespace fwprofile {
class Reader;
class Writer;
}

// Reads every key from `section` of `file`; a missing key or a value out of
// its range keeps the option's default.
void fwReadEngineOptions(CTrlEngineOptions& options, const fwprofile::Reader& in, const std::string& section);
// Writes every key into the main section.
void fwWriteEngineOptions(const CTrlEngineOptions& options, fwprofile::Writer& out);
