#pragma once
// Benchmarks report the suite's operations as ratios to a reference measured in
// the same run. This reporter keeps each benchmark's best CPU time over its
// repetitions (other load on the machine stretches wall time) and prints the
// ratios asked for after the console table.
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
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const std::string name = r.run_name.function_name;
                const double t = r.GetAdjustedCPUTime();
                if (!FTimes.count(name) || t < FTimes[name])
                    FTimes[name] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "a / b = ratio" when both ran.
    void PrintRatio(const std::string& a, const std::string& b) const
    {
        const auto ia = FTimes.find(a), ib = FTimes.find(b);
        if (ia != FTimes.end() && ib != FTimes.end() && ib->second > 0)
            std::printf("%s / %s = %.3f\n", a.c_str(), b.c_str(), ia->second / ib->second);
    }

private:
    std::map<std::string, double> FTimes;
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
