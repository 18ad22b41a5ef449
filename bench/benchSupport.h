// What every benchmark executable shares: five interleaved rounds by default, the median rate of
// each benchmark, and ratio lines printed from those medians at the end of the run.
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

// Median items per second by benchmark name, filled by the reporter.
inline std::map<std::string, double> &benchRates()
{
    static std::map<std::string, double> rates;
    return rates;
}

// Console output plus the median items per second of every benchmark (or the single run's rate).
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
            if (median || !benchRates().count(name)) {
                benchRates()[name] = found->second;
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

// Median nanoseconds per item of a benchmark, 0 when it did not run.
inline double benchNanosecondsPerItem(const char *name)
{
    auto found = benchRates().find(name);
    return found == benchRates().end() || found->second <= 0 ? 0.0 : 1e9 / found->second;
}

// Runs the chosen benchmarks with the median reporter.
inline void benchRun()
{
    BenchMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Prints each ratio whose two benchmarks ran: numerator's rate over denominator's, with both costs per item.
inline void benchPrintRatios(const BenchRatio *ratios, int count)
{
    for (int i = 0; i < count; i++) {
        double top = benchNanosecondsPerItem(ratios[i].numerator);
        double bottom = benchNanosecondsPerItem(ratios[i].denominator);
        if (top > 0 && bottom > 0) {
            printf("RATIO %s: %.2f (%s %.1f ns per item, %s %.1f ns per item)\n", ratios[i].label, bottom / top,
                   ratios[i].numerator, top, ratios[i].denominator, bottom);
        }
    }
}
