// Runs a libFuzzer entry point without libFuzzer: random inputs and mutations of the
// seed inputs for a fixed time, so every build (also with g++) exercises the parsers.
// Usage: <target> [--seconds N] [--seed N] [seed files...]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Mutates a copy of the input: flips, inserts, deletes and splices bytes.
static std::vector<uint8_t> Mutate(std::vector<uint8_t> in, std::mt19937_64& rng) {
    int edits = 1 + rng() % 8;
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 5) {
        case 0: if (!in.empty()) in[rng() % in.size()] ^= uint8_t(1u << (rng() % 8)); break;
        case 1: in.insert(in.begin() + (in.empty() ? 0 : rng() % (in.size() + 1)), uint8_t(rng())); break;
        case 2: if (!in.empty()) in.erase(in.begin() + rng() % in.size()); break;
        case 3: if (!in.empty()) in[rng() % in.size()] = "\0\xff\r\n\x1a ;=-:.'\"["[rng() % 15]; break;
        case 4: if (in.size() > 2) in.resize(rng() % in.size()); break;
        }
    }
    return in;
}

int main(int argc, char** argv) {
    double seconds = 5;
    uint64_t seed = 1;
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc) seed = strtoull(argv[++i], nullptr, 10);
        else {
            std::ifstream f(argv[i], std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    if (corpus.empty()) corpus.emplace_back();
    std::mt19937_64 rng(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint64_t runs = 0;
    // Like libFuzzer, an empty input still comes with a valid pointer.
    static const uint8_t empty = 0;
    auto run = [](const std::vector<uint8_t>& in) { LLVMFuzzerTestOneInput(in.empty() ? &empty : in.data(), in.size()); };
    for (auto& c : corpus) run(c);
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> input;
        if (rng() % 4 == 0) {
            input.resize(rng() % 512);
            for (auto& b : input) b = uint8_t(rng());
        } else {
            input = Mutate(corpus[rng() % corpus.size()], rng);
            if (rng() % 8 == 0 && input.size() < 65536) corpus.push_back(input);
        }
        run(input);
        ++runs;
    }
    printf("%llu runs, no crash\n", (unsigned long long)runs);
    return 0;
}
