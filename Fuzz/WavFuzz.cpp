// Fuzz target: WAV sound files (our RIFF reader and the PCM upload). See
// SoundFuzzCommon.h.
#include "SoundFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velmar::fuzz::FuzzSoundFile(".wav", data, size);
    return 0;
}
