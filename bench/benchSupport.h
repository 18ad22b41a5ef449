// What every benchmark executable shares: five interleaved rounds by default, the median cost per
// item of each benchmark (processor and wall-clock time), and ratio lines printed from those medians.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// One ratio line: the median rate of one benchmark over the median rate of another.
struct BenchRatio {
    const char *label;        // what the ratio says, for example "drawTexture per quad against native"
    const char *numerator;    // benchmark name (without arguments or aggregate suffix)
    const char *denominator;  // benchmark name
};

// What one benchmark cost per item (median of the rounds): the calling thread's processor time and
// the wall-clock time (which also holds the driver's own threads and the machine's other work).
struct BenchCost {
    double cpuNs, wallNs;
};

// Median costs by benchmark name, filled by the reporter.
inline std::map<std::string, BenchCost> &benchCosts()
{
    static std::map<std::string, BenchCost> costs;
    return costs;
}

// Console output plus the median cost per item of every benchmark (or the single run's cost).
class BenchMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            auto found = run.counters.find("items_per_second");
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (found == run.counters.end() || !(median || run.run_type == Run::RT_Iteration)) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            // NOTE: the rate counts items over the time the benchmark is timed by (wall clock with
            // UseRealTime or UseManualTime); the items per iteration follow from it, and each time
            // divides by them.
            double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
            double cpu = run.GetAdjustedCPUTime() / multiplier, wall = run.GetAdjustedRealTime() / multiplier;
            double items = found->second * (run.run_name.time_type.empty() ? cpu : wall);
            if ((median || !benchCosts().count(name)) && items > 0) {
                benchCosts()[name] = {1e9 * cpu / items, 1e9 * wall / items};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Google Benchmark's own start-up, with five interleaved rounds and medians unless the command line says otherwise.
inline void benchInitialize(int *argc, char **argv)
{
    static std::vector<char *> args;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int i = 0; i < *argc; i++) {
        given = given || strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        args.push_back(argv[i]);
    }
    if (!given) {
        args.push_back(repetitions);
        args.push_back(interleave);
        args.push_back(aggregates);
    }
    int count = (int)args.size();
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
}

// Median cost per item of a benchmark, zeros when it did not run.
inline BenchCost benchCost(const char *name)
{
    auto found = benchCosts().find(name);
    return found == benchCosts().end() ? BenchCost{0, 0} : found->second;
}

// Median wall-clock nanoseconds per item of a benchmark, 0 when it did not run.
inline double benchNanosecondsPerItem(const char *name)
{
    return benchCost(name).wallNs;
}

// Runs the chosen benchmarks with the median reporter.
inline void benchRun()
{
    BenchMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Prints each ratio whose two benchmarks ran: numerator's rate over denominator's, by processor time
// and by wall-clock time, with both costs per item.
inline void benchPrintRatios(const BenchRatio *ratios, int count)
{
    for (int i = 0; i < count; i++) {
        BenchCost top = benchCost(ratios[i].numerator), bottom = benchCost(ratios[i].denominator);
        if (top.cpuNs > 0 && bottom.cpuNs > 0 && top.wallNs > 0 && bottom.wallNs > 0) {
            printf("RATIO %s: cpu %.2f (%.1f ns against %.1f ns per item), wall %.2f (%.1f ns against %.1f ns)"
                   " [%s / %s]\n",
                   ratios[i].label, bottom.cpuNs / top.cpuNs, top.cpuNs, bottom.cpuNs, bottom.wallNs / top.wallNs,
                   top.wallNs, bottom.wallNs, ratios[i].numerator, ratios[i].denominator);
        }
    }
}
