#include "app/commissioning_run.h"

#include "link/com_names.h"
#include "link/serial_port.h"
#include "profile/backup_file.h"
#include "profile/config_profile.h"
#include "protocol/config_exchange.h"
#include "protocol/device_scan.h"
#include "ui/busy_cursor.h"
#include "ui/device_exchange.h"

#include <algorithm>

namespace {

// A unit that misses this many probes in a row at its rate is taken as gone: one miss may
// be a probe that met the line busy.
constexpr int kMissesForRemoval = 2;

bool PortCanBeOpened(int n) {
    return PortExists(n) == 1;
}

int ComNumber(const QString& port) {
    return ComPortNumber(port.toStdString());
}

} // namespace

CommissioningRun::CommissioningRun(QObject* parent) : QObject(parent), m_present(PortCanBeOpened) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CommissioningRun::Poll);
}

CommissioningRun::~CommissioningRun() {
    Stop();
}

void CommissioningRun::Start(const CommissioningPlan& plan) {
    m_plan = plan;
    m_nextId = plan.firstId;
    // The rows and the units done stay from an earlier start: a unit done then is done.
    SkipGivenIds();
    m_retryRow.reset();
    m_currentPort.clear();
    m_knownPorts = plan.port.isEmpty() ? PresentPorts() : QSet<QString>{};
    m_probeRate = 0;
    SetPhase(Phase::WaitingForUnit);
    m_poll.start();
}

void CommissioningRun::SkipGivenIds() {
    // Units done before a stop keep their IDs: a start from the same first ID skips them.
    const auto given = [this](const CommissioningRow& row) {
        return row.mayHoldNewId && row.newId == *m_nextId;
    };
    while (m_nextId && *m_nextId <= kLastRunId && std::ranges::any_of(m_rows, given))
        ++*m_nextId;
}

void CommissioningRun::Stop() {
    // Stopped, the run holds no port: one open now is none of its own.
    if (m_phase == Phase::Stopped)
        return;
    m_poll.stop();
    ClosePort();
    m_currentPort.clear();
    SetPhase(Phase::Stopped);
}

void CommissioningRun::Next() {
    if (m_phase != Phase::WaitingForRemoval)
        return;
    // A port that stays is no new unit until it goes and comes back.
    if (m_plan.port.isEmpty())
        m_knownPorts.insert(m_currentPort);
    WaitForNextUnit();
}

void CommissioningRun::WaitForNextUnit() {
    m_currentPort.clear();
    m_retryRow.reset();
    m_probeRate = 0;
    SetPhase(Phase::WaitingForUnit);
}

bool CommissioningRun::CanRetry() const {
    return m_phase == Phase::WaitingForRemoval && m_retryRow &&
           !m_rows[static_cast<std::size_t>(*m_retryRow)].Succeeded();
}

void CommissioningRun::Retry() {
    if (!CanRetry())
        return;
    BeginUnit(m_currentPort, true);
}

void CommissioningRun::SetPhase(Phase phase) {
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit PhaseChanged(phase);
}

bool CommissioningRun::Present(const QString& port) const {
    const int n = ComNumber(port);
    if (n == 0)
        return false;
    // The chosen port is there when it can be opened for its probe: a port watcher's listing
    // may not hold it (Wine lists only COM names of its own making).
    if (!m_plan.port.isEmpty())
        return PortExists(n) == 1;
    return m_present(n);
}

QSet<QString> CommissioningRun::PresentPorts() const {
    QSet<QString> ports;
    for (const int n : ComPortsToTry())
        if (m_present(n))
            ports.insert(QStringLiteral("COM%1").arg(n));
    return ports;
}

void CommissioningRun::OnPortAppeared(const QString& port) {
    // The main window's exchange holds the line; the next poll takes the port up.
    if (DeviceExchangeRunning())
        return;
    if (m_phase == Phase::WaitingForUnit && m_plan.port.isEmpty() && !m_knownPorts.contains(port))
        BeginUnit(port);
}

void CommissioningRun::OnPortRemoved(const QString& port) {
    m_knownPorts.remove(port);
    if (m_phase == Phase::WaitingForRemoval && port == m_currentPort)
        WaitForNextUnit();
}

void CommissioningRun::Poll() {
    if (DeviceExchangeRunning())
        return;
    if (m_phase == Phase::WaitingForUnit)
        PollForUnit();
    else if (m_phase == Phase::WaitingForRemoval)
        PollForRemoval();
}

void CommissioningRun::PollForUnit() {
    if (m_plan.port.isEmpty()) {
        const QSet<QString> present = PresentPorts();
        // A known port that went may bring a unit when it comes back.
        m_knownPorts &= present;
        QStringList fresh = (present - m_knownPorts).values();
        if (fresh.isEmpty())
            return;
        std::ranges::sort(
            fresh, [](const QString& a, const QString& b) { return ComNumber(a) < ComNumber(b); });
        BeginUnit(fresh.front());
        return;
    }
    if (!Present(m_plan.port))
        return;
    // One rate a poll, so that a silent port holds the window for one probe at a time.
    const int rate = kScanRates[m_probeRate];
    m_probeRate = (m_probeRate + 1) % kScanRates.size();
    if (ProbeOnce(rate))
        BeginUnit(m_plan.port);
}

void CommissioningRun::PollForRemoval() {
    if (!Present(m_currentPort)) {
        OnPortRemoved(m_currentPort);
        return;
    }
    // A port that appeared for the unit goes with it; on the chosen port the unit is gone
    // when it no longer answers where it did.
    if (m_plan.port.isEmpty())
        return;
    // A unit that never answered cannot be seen to go: the next one that answers is new.
    if (m_foundRate == 0) {
        PollForUnit();
        return;
    }
    if (ProbeOnce(m_foundRate)) {
        m_missedProbes = 0;
        return;
    }
    if (++m_missedProbes >= kMissesForRemoval)
        WaitForNextUnit();
}

bool CommissioningRun::ProbeOnce(int rate) {
    if (OpenPort(WindowsDevicePath(m_plan.port.isEmpty() ? m_currentPort.toStdString()
                                                         : m_plan.port.toStdString())
                     .c_str(),
                 rate) != 1)
        return false;
    const bool answered = ProbeDevice() == 1;
    ClosePort();
    return answered;
}

void CommissioningRun::BeginUnit(const QString& port, bool retry) {
    if (!retry)
        m_retryRow.reset();
    m_currentPort = port;
    m_unit = CommissioningRow{};
    m_unit.port = port;
    m_foundRate = 0;
    m_missedProbes = 0;
    SetPhase(Phase::Commissioning);
    RunStep(Step::Scan);
}

void CommissioningRun::RunStep(Step step) {
    // The window repaints and takes "停止" between the steps.
    QTimer::singleShot(0, this, [this, step] {
        if (m_phase != Phase::Commissioning)
            return;
        const BusyCursor busy;
        switch (step) {
        case Step::Scan:
            StepScan();
            break;
        case Step::ReadAndBackup:
            StepReadAndBackup();
            break;
        case Step::Write:
            StepWrite();
            break;
        }
    });
}

void CommissioningRun::StepScan() {
    emit Progress(m_currentPort, tr("正在查找波特率"));
    const ScanResult scan = ScanDeviceRate(WindowsDevicePath(m_currentPort.toStdString()));
    switch (scan.outcome) {
    case ScanOutcome::Connected:
        m_unit.rate = scan.rate;
        m_foundRate = scan.rate;
        RunStep(Step::ReadAndBackup);
        return;
    case ScanOutcome::Tried:
        Finish(UnitResult::NoAnswer);
        return;
    case ScanOutcome::PortError:
        Finish(UnitResult::PortError);
        return;
    case ScanOutcome::LineLost:
        Finish(UnitResult::LineLost);
        return;
    }
}

void CommissioningRun::StepReadAndBackup() {
    emit Progress(m_currentPort, tr("正在读取原配置"));
    if (!ReadConfig(m_oldBlock)) {
        Finish(PortLineLost() ? UnitResult::LineLost : UnitResult::ReadFailed);
        return;
    }
    const uint8_t oldId = m_oldBlock.bytes[kDeviceId];
    m_unit.oldId = oldId;
    if (std::ranges::find(m_stored, m_oldBlock) != m_stored.end()) {
        FinishAlreadyDone(oldId);
        return;
    }
    if (m_nextId && *m_nextId > kLastRunId) {
        Finish(UnitResult::NoIdLeft);
        return;
    }
    // No write without a backup: the old configuration must be restorable.
    if (!SaveBackup(m_oldBlock)) {
        Finish(UnitResult::BackupFailed);
        return;
    }
    RunStep(Step::Write);
}

bool CommissioningRun::SaveBackup(const ConfigBlock& block) {
    std::string error;
    const std::optional<std::string> path = SaveBackupFile(
        m_plan.backupFolder.toStdString(), QDateTime::currentSecsSinceEpoch(), block, error);
    if (!path)
        return false;
    m_unit.backupPath = QString::fromStdString(*path);
    return true;
}

void CommissioningRun::StepWrite() {
    const uint8_t id = m_nextId ? static_cast<uint8_t>(*m_nextId) : m_oldBlock.bytes[kDeviceId];
    emit Progress(m_currentPort, tr("正在写入配置（ID %1）").arg(id));
    const ConfigBlock block = WithDeviceId(m_plan.profile, id);
    ConfigBlock stored;
    const ConfigWriteOutcome outcome = WriteConfigAndReadBack(block, stored);
    m_unit.newId = id;
    // Only a read-back showing another ID proves the unit did not keep this one; otherwise it
    // is taken, or two units on the bus could end up with the same ID.
    m_unit.mayHoldNewId =
        outcome != ConfigWriteOutcome::Differs || stored.bytes[kDeviceId] == id;
    if (m_nextId && m_unit.mayHoldNewId) {
        ++*m_nextId;
        SkipGivenIds();
    }
    if (PortLineLost() && outcome != ConfigWriteOutcome::Stored) {
        Finish(UnitResult::LineLost);
        return;
    }
    const std::optional<int> rate = RateFromBaudCode(block.bytes[kBaudCode]);
    if (rate && *rate != m_unit.rate)
        m_unit.newRate = rate;
    switch (outcome) {
    case ConfigWriteOutcome::Stored:
        m_stored.push_back(block);
        Finish(UnitResult::Done);
        return;
    case ConfigWriteOutcome::NotWritten:
    case ConfigWriteOutcome::MaybeStored: // comes with a lost line, told above
        Finish(UnitResult::NotWritten);
        return;
    case ConfigWriteOutcome::NoReadBack:
        Finish(UnitResult::NoReadBack);
        return;
    case ConfigWriteOutcome::Differs:
        m_unit.differing = DifferingParts(block, stored);
        Finish(UnitResult::Differs);
        return;
    }
}

void CommissioningRun::Finish(UnitResult result) {
    ClosePort();
    m_unit.result = result;
    m_unit.time = QDateTime::currentDateTime();
    if (m_retryRow) {
        m_rows[static_cast<std::size_t>(*m_retryRow)] = m_unit;
        emit RowChanged(*m_retryRow);
    } else {
        m_rows.push_back(m_unit);
        m_retryRow = static_cast<int>(m_rows.size()) - 1;
        emit RowAdded(*m_retryRow);
    }
    SetPhase(Phase::WaitingForRemoval);
}

void CommissioningRun::FinishAlreadyDone(uint8_t id) {
    ClosePort();
    m_retryRow.reset();
    emit AlreadyDone(m_currentPort, id);
    SetPhase(Phase::WaitingForRemoval);
}
