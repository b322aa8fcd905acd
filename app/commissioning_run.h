#pragma once
// A commissioning run: one unit after another gets the same configuration and an ID of its
// own. For each unit: wait for it, find its rate by the scan, read its configuration and
// save it as a backup, write the profile with its ID, read back and compare, and record a
// row. Driven by events (a timer that watches the ports, "下一个", "重试"); each step is one
// exchange or a few, on the one port of the process, so the window stays live between them.

#include "protocol/config_block.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Device IDs a run gives out: 0 is the address every unit takes as its own in a Modbus
// broadcast and that the configuration exchanges use, so no unit is given it.
inline constexpr int kFirstRunId = 1;
inline constexpr int kLastRunId = 255;

struct CommissioningPlan {
    ConfigBlock profile; // sealed; its device ID is replaced by each unit's
    // Nothing: each unit keeps the ID it holds. Otherwise the first ID given; units that
    // succeed get it and the next ones in turn (a failed unit takes none).
    std::optional<int> firstId;
    QString backupFolder;
    // "COMn" to wait on that port until a unit answers there; empty to take a port that
    // appears (an adapter plugged in).
    QString port;
};

enum class UnitResult {
    Done,
    NoAnswer,     // no rate of the scan answered
    PortError,    // the port could not be opened
    LineLost,     // the line went during an exchange (the unit unplugged)
    ReadFailed,   // the configuration could not be read, so no backup and no write
    BackupFailed, // the backup could not be saved, so no write
    NoIdLeft,     // the next ID would be above kLastRunId
    NotWritten,   // no valid acknowledgement of the write
    NoReadBack,   // acknowledged, but no valid reply to the read-back
    Differs,      // the unit holds another block than the one written
};

struct CommissioningRow {
    QDateTime time;
    QString port;
    int rate = 0; // the rate the scan found; 0 for none
    std::optional<uint8_t> oldId;
    std::optional<uint8_t> newId; // the ID written; nothing when no write was made
    bool mayHoldNewId = false;    // the unit may keep newId, so no other unit is given it
    UnitResult result = UnitResult::NoAnswer;
    std::optional<int> newRate;        // the profile's rate where it differs from the one found
    QString backupPath;                // empty when none was saved
    std::vector<ConfigPart> differing; // for Differs
    bool Succeeded() const { return result == UnitResult::Done; }
};

class CommissioningRun : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Stopped,
        WaitingForUnit,    // for a port to appear, or a unit to answer on the chosen port
        Commissioning,     // the steps of one unit
        WaitingForRemoval, // the unit done with; for it to go, or "下一个"
    };

    // How often the ports are looked at while waiting.
    static constexpr int kPollMs = 400;

    explicit CommissioningRun(QObject* parent = nullptr);
    ~CommissioningRun() override; // Stop()

    // Starts waiting for the first unit. Ports present now are not taken for units when
    // the plan waits for a port to appear. Rows of an earlier start are kept.
    void Start(const CommissioningPlan& plan);
    // Ends the run, closing the port; does nothing when stopped.
    void Stop();
    // The unit is done with: wait for the next one now, without waiting for it to go.
    void Next();
    // The current unit's steps once more, its row replaced; only after a failure, while it
    // is still attached (CanRetry).
    void Retry();
    bool CanRetry() const;

    Phase CurrentPhase() const { return m_phase; }
    const std::vector<CommissioningRow>& Rows() const { return m_rows; }
    // The ID the next unit that succeeds gets; nothing when units keep theirs.
    std::optional<int> NextId() const { return m_nextId; }
    // The port of the unit being done or waited for to go; empty while waiting for one.
    const QString& CurrentPort() const { return m_currentPort; }

    // Whether COMn is there, for a port that appears: by default, whether it can be opened
    // now; a port watcher's listing in its place tells without opening any port.
    using PresenceCheck = std::function<bool(int comNumber)>;
    void SetPresenceCheck(PresenceCheck check) { m_present = std::move(check); }

    // A port appeared or went, as a port watcher tells; the poll finds the same by itself.
    void OnPortAppeared(const QString& port);
    void OnPortRemoved(const QString& port);

signals:
    void PhaseChanged(Phase phase);
    // A step began: what the window says meanwhile.
    void Progress(const QString& port, const QString& step);
    void RowAdded(int index);
    void RowChanged(int index);
    // A unit already given its configuration in this run answered again (after its power
    // cycle, or "下一个" with it still attached): no row, nothing written.
    void AlreadyDone(const QString& port, uint8_t id);

private:
    enum class Step { Scan, ReadAndBackup, Write };

    void SetPhase(Phase phase);
    // Moves the next ID past those that units of this run hold already.
    void SkipGivenIds();
    void WaitForNextUnit();
    void Poll();
    void PollForUnit();
    void PollForRemoval();
    // One probe on the chosen port at the next rate of the scan; true when answered.
    bool ProbeOnce(int rate);
    bool Present(const QString& port) const;
    QSet<QString> PresentPorts() const;

    // A retry replaces the current unit's row; any other unit gets a row of its own.
    void BeginUnit(const QString& port, bool retry = false);
    void RunStep(Step step);
    void StepScan();
    void StepReadAndBackup();
    void StepWrite();
    // Ends the unit's steps: the row recorded, the port closed, waiting for it to go.
    void Finish(UnitResult result);
    void FinishAlreadyDone(uint8_t id);
    bool SaveBackup(const ConfigBlock& block);

    CommissioningPlan m_plan;
    Phase m_phase = Phase::Stopped;
    QTimer m_poll;
    PresenceCheck m_present;
    std::vector<CommissioningRow> m_rows;
    std::optional<int> m_nextId;
    // The blocks stored in units during this run: a unit that holds one is done already.
    std::vector<ConfigBlock> m_stored;

    QSet<QString> m_knownPorts; // present and not to be taken for a new unit
    QString m_currentPort;
    CommissioningRow m_unit;       // the row being made
    std::optional<int> m_retryRow; // the row a retry replaces
    int m_foundRate = 0;           // where the current unit answered, for the removal poll
    std::size_t m_probeRate = 0;   // index into the scan order, for the chosen port's poll
    int m_missedProbes = 0;
    ConfigBlock m_oldBlock;
};
