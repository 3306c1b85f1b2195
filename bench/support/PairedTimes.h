// What the X11 benchmarks share: a steady clock, the bytes this process has written, and pairs of
// candidate and baseline times reported as the ratio of their medians (one descheduled operation
// on a shared machine would otherwise decide a mean), with the ratio of the means beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace nestora::benchsupport {

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes this process has written so far, every descriptor together.
inline std::uint64_t bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:")
            return value;
    }
    return 0;
}

struct Pairs {
    std::vector<double> candidate, baseline;

    void add(double c, double b) {
        candidate.push_back(c);
        baseline.push_back(b);
    }
    static double median(std::vector<double> v) {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    static double mean(const std::vector<double>& v) {
        return v.empty() ? 0
                         : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    }
    void report(benchmark::State& state) const {
        const double mc = median(candidate), mb = median(baseline);
        state.counters["median_us"] = mc * 1e6;
        state.counters["baseline_median_us"] = mb * 1e6;
        state.counters["ratio"] = mb > 0 ? mc / mb : 0;
        state.counters["mean_ratio"] = mean(baseline) > 0 ? mean(candidate) / mean(baseline) : 0;
    }
};

}  // namespace nestora::benchsupport
