// The libFuzzer program of one entry point, chosen by JF_FUZZ_ENTRY when it is built.

#include "fuzz/fuzz_targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return JF_FUZZ_ENTRY(data, size); }
