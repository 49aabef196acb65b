#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// The body of a benchmark main whose ratios divide medians of one run: Google Benchmark
// set up with its repetitions interleaved at random (a flag on the command line still
// wins, coming later), then prepare() (make the inputs, register the benchmarks), then
// every benchmark run into reporter. 1 on an argument Google Benchmark does not know.
int RunInterleaved(int argc, char** argv, const std::function<void()>& prepare,
                   benchmark::BenchmarkReporter& reporter);
