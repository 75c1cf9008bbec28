#pragma once
// Benchmarks report the suite's operations as ratios of wall time to a
// reference measured in the same run. This reporter keeps each benchmark's
// median wall time over its repetitions (taken from the "median" aggregate
// when only aggregates are reported, --benchmark_report_aggregates_only) and
// prints the ratios asked for after the console table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration)
                FTimes[name].push_back(r.GetAdjustedRealTime());
            else if (r.aggregate_name == "median")
                FMedians[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "a / b = ratio" when both ran.
    void PrintRatio(const std::string& a, const std::string& b) const
    {
        const double ta = Median(a), tb = Median(b);
        if (ta > 0 && tb > 0)
            std::printf("%s / %s = %.3f\n", a.c_str(), b.c_str(), ta / tb);
    }

private:
    // 0 when the benchmark did not run.
    double Median(const std::string& name) const
    {
        if (const auto it = FTimes.find(name); it != FTimes.end() && !it->second.empty()) {
            std::vector<double> t = it->second;
            std::sort(t.begin(), t.end());
            const std::size_t n = t.size();
            return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
        }
        const auto it = FMedians.find(name);
        return it == FMedians.end() ? 0 : it->second;
    }

    std::map<std::string, std::vector<double>> FTimes;
    std::map<std::string, double> FMedians;
};

// Runs every benchmark and prints the given ratios.
inline void RunWithRatios(const std::vector<std::pair<std::string, std::string>>& ratios)
{
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [a, b] : ratios)
        reporter.PrintRatio(a, b);
}

// benchmark::Initialize with the repetitions of all benchmarks run in random
// order: a slow spell of a shared machine then falls on an operation and its
// reference alike, not on all repetitions of one of them.
inline void Initialize(int* argc, char** argv)
{
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + *argc);
    args.insert(args.begin() + (*argc > 0 ? 1 : 0), interleave);
    args.push_back(nullptr);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
}

}  // namespace bench
