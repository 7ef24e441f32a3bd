#pragma once

#include <QString>

namespace velmora::bench {

// One machine-readable line per figure, which bench/run gathers into its table:
// ROW <tab> figure <tab> entries <tab> value <tab> floor <tab> budget <tab> ok|MISS
void printRow(const QString& figure, int entries, const QString& value, const QString& floor,
              const QString& budget, bool ok);

// "12.3 ms", "148.2 MB", "1.27x": short texts with their units.
QString millis(double ms);
QString megabytes(double mb);

// The size of the diary to measure: the first argument, else
// VELMORA_BENCH_ENTRIES, else fallback.
int entriesArgument(int argc, char** argv, int fallback);

// Resident memory of this process, in kilobytes (-1 when unknown).
long residentKb();

}  // namespace velmora::bench
