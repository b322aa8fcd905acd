// The whole connection procedure against a device at 115200 bit/s, the last rate of the
// scan: six silent rates first, then the answer. Compared with the waits the procedure
// itself defines (5 ms pause and a 6-byte read of at most 106 ms at each silent rate, the
// pause at the answering one).

#include "bench/app_bench.h"

#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_131.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int kRounds = 5;
constexpr int kSilentRates = 6;
constexpr double kProbePauseMs = 5;
constexpr double kProbeReadTimeoutMs = 6 + 100;

// Presses "确定" in the port dialog as soon as it shows.
void AcceptPortDialog() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget())) {
            dialog->Button(IDC_PORT_OK)->click();
            timer->deleteLater();
        }
    });
    timer->start(1);
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    ZarqOptions options;
    options.rate = 115200;
    BenchDevice bench(options);
    if (!bench.Ok()) {
        std::fprintf(stderr, "cannot set up the simulated device\n");
        return 1;
    }
    CVoiceCtlDlg window;
    window.show();
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        ClosePort();
        AcceptPortDialog();
        const auto start = std::chrono::steady_clock::now();
        window.OnOpenPort();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    const double defined = kSilentRates * (kProbePauseMs + kProbeReadTimeoutMs) + kProbePauseMs;
    std::printf("connection procedure, device at 115200, %d rounds: median %.1f ms, "
                "defined waits %.1f ms, rest %.1f ms; status \"%s\"\n",
                kRounds, Median(times), defined, Median(times) - defined,
                window.Text(IDC_STATUS)->text().toUtf8().constData());
    ClosePort();
    return 0;
}
