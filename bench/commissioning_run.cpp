// One unit's commissioning at 9600 bit/s, as the run does it: the scan (answered at its
// first rate), the read of the old configuration and its backup, the write with the unit's
// ID and the read-back. Timed from the scan's start to the unit's row, against the wire
// floor: the line time of the eight frames (10 bits a byte) and the device's turnaround
// before each of its four replies, plus the waits the scan itself defines (the 5 ms pause
// after the probe).

#include "bench/app_bench.h"

#include "app/commissioning_run.h"
#include "link/serial_port.h"
#include "protocol/device_scan.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kRounds = 9;
constexpr int kRate = 9600;
// Probe 5 + 6, read 5 + 26, write 26 + 6, read-back 5 + 26.
constexpr int kWireBytes = 11 + 31 + 32 + 31;
constexpr int kReplies = 4;
constexpr double kProbePauseMs = 5;

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    ZarqOptions options;
    options.rate = kRate;
    const double turnaroundMs = static_cast<double>(options.turnaround.count());
    BenchDevice bench(options);
    QTemporaryDir backups;
    if (!bench.Ok() || !backups.isValid()) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return 1;
    }
    const ConfigBlock original = bench.Device().StoredConfig();
    UnifiedSettings site;
    site.baudCode = 0xB8; // the unit stays at 9600
    site.deviceId = 1;
    site.rs485Flag = true;

    CommissioningRun run;
    CommissioningPlan plan;
    plan.profile = EncodeUnifiedBlock(site);
    plan.firstId = 1;
    plan.backupFolder = backups.path();
    plan.port = QStringLiteral("COM1");

    std::vector<double> times;
    std::chrono::steady_clock::time_point start;
    QObject::connect(&run, &CommissioningRun::Progress, [&](const QString&, const QString&) {
        if (run.CurrentPhase() == CommissioningRun::Phase::Commissioning &&
            start == std::chrono::steady_clock::time_point{})
            start = std::chrono::steady_clock::now();
    });
    bool failed = false;
    QObject::connect(&run, &CommissioningRun::RowAdded, [&](int index) {
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = {};
        failed = failed || !run.Rows()[static_cast<std::size_t>(index)].Succeeded();
        // A fresh unit for the next round: the old configuration back, the run told to go on.
        bench.Device().SetStoredConfig(original);
        QTimer::singleShot(0, &run, [&] {
            if (times.size() == kRounds)
                app.quit();
            else
                run.Next();
        });
    });
    run.Start(plan);
    app.exec();
    run.Stop();

    const double lineMs = kWireBytes * 10 * 1000.0 / kRate;
    const double floorMs = lineMs + kReplies * turnaroundMs;
    const double allowedMs = 1.1 * floorMs + kProbePauseMs;
    std::printf("one unit's commissioning at %d bit/s, %d rounds%s: median %.1f ms; "
                "wire floor %.1f ms (line time %.1f + %d turnarounds of %.0f), scan waits "
                "%.1f ms; allowed 1.1 x floor + waits = %.1f ms\n",
                kRate, kRounds, failed ? " (some FAILED)" : "", Median(times), floorMs, lineMs,
                kReplies, turnaroundMs, kProbePauseMs, allowedMs);
    return failed ? 1 : 0;
}
