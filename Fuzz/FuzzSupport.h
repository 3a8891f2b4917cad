// FuzzSupport: what every fuzz target shares: a private work folder, the
// file manager that the loaders read through, and input splitting.
//
// A target's LLVMFuzzerTestOneInput is called once per input, by libFuzzer
// (the fuzz build) or by the replay main (the test build, FuzzReplayMain.cpp).
// Each target keeps its long-lived parts in a function-local static made on
// the first input, so nothing depends on which of the two drives it.
//
// The work folder is a fresh temporary folder, made the current folder on
// first use (the loaders resolve every path from the current folder, and the
// file manager refuses to write outside it) and removed with everything in it
// when the process ends normally. A target writes its input there under the
// name its loader reads, runs the loader, and clears what it wrote.
//
//     static FuzzFileSystem files;   // work folder + PCFileManager
//     files.Write("Strings/fuzz.txt", data, size);
#pragma once

#include "Foundation/PCFileManager.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::fuzz
{

// The process's work folder, made (and entered) on the first call.
const std::filesystem::path& WorkFolder();

// Replaces the file at path (relative to the work folder, folders made as
// needed) with the bytes.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
// Removes everything inside the work folder, the folder itself staying.
void ClearWorkFolder();

// The input cut at each occurrence of separator, at most maxParts pieces
// (the last piece keeps any further separators).
std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, std::string_view separator,
                                         size_t maxParts);

// The work folder and a file manager on it, the way the player reads loose
// files: packs enabled but none mounted.
class FuzzFileSystem
{
public:
    FuzzFileSystem();

    void Write(const std::string& path, const uint8_t* data, size_t size) { WriteFile(path, data, size); }
    void Clear() { ClearWorkFolder(); }
    PCFileManager& Files() { return files; }

private:
    PCFileManager files;
};

} // namespace velmar::fuzz
