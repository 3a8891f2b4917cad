// The corpus replay: the main of a fuzz target in the test build, where
// there is no libFuzzer. It feeds every file named on the command line, and
// every file inside every folder named there (in name order, so runs
// repeat), to the target's LLVMFuzzerTestOneInput once. A fault stops the
// replay through the sanitizers like any other test; the file being fed is
// printed first, so the report names its input. An input that takes longer
// than MaxSecondsPerInput fails the replay too: the fuzzer's limit is one
// second, and this one leaves room for a loaded machine.
//
//     fuzz_replay_pack Fuzz/corpus/pack
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{

constexpr double MaxSecondsPerInput = 10.0;

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& place)
{
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(place))
    {
        for (const auto& entry : std::filesystem::directory_iterator(place))
        {
            if (entry.is_regular_file())
            {
                inputs.push_back(entry.path());
            }
        }
        std::sort(inputs.begin(), inputs.end());
    }
    else
    {
        inputs.push_back(place);
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    // The places are resolved before the first input: a target may change
    // the current folder to its work folder.
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path place = std::filesystem::absolute(argv[i]);
        if (!std::filesystem::exists(place))
        {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        const std::vector<std::filesystem::path> found = InputsOf(place);
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty())
    {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }

    for (const std::filesystem::path& input : inputs)
    {
        std::ifstream in(input, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail())
        {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s\n", input.c_str());
        // libFuzzer never passes a null pointer, even for an empty input.
        static const uint8_t empty = 0;
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() > MaxSecondsPerInput)
        {
            std::fprintf(stderr, "replay: %s took %.1f s, more than %.0f s\n", input.c_str(), took.count(),
                         MaxSecondsPerInput);
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
