/*
 * Formats benchmark results as tab-separated rows, and reads the two inputs the benchmarks share:
 * the diary size and the process's resident memory.
 */
#include "support/bench_rows.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace velmora::bench {

void printRow(const QString& figure, int entries, const QString& value, const QString& floor,
              const QString& budget, bool ok) {
    // A count of zero or less, like an empty floor or budget, prints as "-", so each row keeps its
    // columns.
    const QString entriesText = entries > 0 ? QString::number(entries) : QStringLiteral("-");
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(entriesText),
                qPrintable(value), qPrintable(floor.isEmpty() ? QStringLiteral("-") : floor),
                qPrintable(budget.isEmpty() ? QStringLiteral("-") : budget), ok ? "ok" : "MISS");
    std::fflush(stdout);
}

QString millis(double ms) {
    // Precision is chosen before rounding: 9.87 gives "9.87 ms", 12.34 gives "12.3 ms".
    return QStringLiteral("%1 ms").arg(ms, 0, 'f', ms < 10 ? 2 : 1);
}

QString megabytes(double mb) {
    return QStringLiteral("%1 MB").arg(mb, 0, 'f', 1);
}

int entriesArgument(int argc, char** argv, int fallback) {
    // atoi yields 0 for text that is no number, which falls through to the environment.
    if (argc > 1 && std::atoi(argv[1]) > 0) return std::atoi(argv[1]);
    const int fromEnvironment = qEnvironmentVariableIntValue("VELMORA_BENCH_ENTRIES");
    return fromEnvironment > 0 ? fromEnvironment : fallback;
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The rest of the line is padding, number and unit; trimming leaves the number first.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

}  // namespace velmora::bench
