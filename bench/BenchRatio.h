#pragma once
// Benchmarks report the suite's operations as ratios to a reference measured in
// the same run. This reporter keeps each benchmark's best CPU time over its
// repetitions (other load on the machine stretches wall time) and prints the
// ratios asked for after the console table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
                if (const auto c = r.counters.find("ratio"); c != r.counters.end())
                    FRatios[name].push_back(c->second.value);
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

    // Prints "a: ratio median (min .. max)" for every benchmark that timed
    // itself against its reference (see Interleaved).
    void PrintInterleaved() const
    {
        for (auto [name, v] : FRatios) {
            std::sort(v.begin(), v.end());
            const std::size_t n = v.size();
            const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
            std::printf("%s: ratio %.3f (%.3f .. %.3f over %zu repetitions)\n", name.c_str(), median, v.front(),
                        v.back(), n);
        }
    }

private:
    std::map<std::string, double> FTimes;
    std::map<std::string, std::vector<double>> FRatios;
};

// Runs every benchmark and prints the given ratios.
inline void RunWithRatios(const std::vector<std::pair<std::string, std::string>>& ratios)
{
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [a, b] : ratios)
        reporter.PrintRatio(a, b);
    reporter.PrintInterleaved();
}

inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// An operation and its reference timed by turns in every iteration, so that
// both meet the same state of the machine (a busy neighbour slows both): the
// counter "ratio" is the operation's CPU time over the reference's, and the
// reporter prints its median over the repetitions.
template <class Op, class Ref>
void Interleaved(benchmark::State& state, Op&& op, Ref&& ref)
{
    double tOp = 0, tRef = 0;
    for (auto _ : state) {
        const double a = ThreadCpuSeconds();
        ref();
        const double b = ThreadCpuSeconds();
        op();
        const double c = ThreadCpuSeconds();
        tRef += b - a;
        tOp += c - b;
    }
    state.counters["ratio"] = tRef > 0 ? tOp / tRef : 0;
}

}  // namespace bench
