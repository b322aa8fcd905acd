// `orvantis --log FILE` as a user starts it, offscreen: a file it cannot write stops it at
// once with one line and status 1, before any window; a writable one is created at start.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

constexpr int kBound = 20000; // ms; generous for a loaded machine

QProcess* Start(QObject* parent, const QStringList& arguments) {
    auto* program = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral(ORVANTIS_PROGRAM), arguments);
    return program;
}

} // namespace

class LogOptionTest : public QObject {
    Q_OBJECT
private slots:
    void unwritableFileEndsAtStart_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing folder") << QStringLiteral("no-such-folder/traffic.log");
        QTest::newRow("a folder") << QStringLiteral(".");
        QTest::newRow("empty path") << QString();
        // Opened without a reader, it would block before anything, for ever.
        QTest::newRow("FIFO without a reader") << QStringLiteral("fifo");
    }
    void unwritableFileEndsAtStart() {
        QFETCH(QString, file);
        const QTemporaryDir dir;
        const QString path = file.isEmpty() ? file : dir.filePath(file);
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
                 0);
        QProcess* program = Start(this, {QStringLiteral("--log"), path});
        // It ends by itself: a window would wait for the operator.
        QVERIFY(program->waitForFinished(kBound));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 1);
        QCOMPARE(program->readAllStandardOutput(), QByteArray());
        const QString said = QString::fromLocal8Bit(program->readAllStandardError());
        QCOMPARE(said.count(QLatin1Char('\n')), 1);
        QVERIFY2(
            said.startsWith(QStringLiteral("orvantis: cannot open the log file '%1': ").arg(path)),
            qPrintable(said));
    }

    void writableFileIsCreatedAtStart_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("ASCII name") << QStringLiteral("traffic.log");
        // The name reaches the file system as typed, in UTF-8.
        QTest::newRow("Chinese name") << QStringLiteral("通信 记录.log");
    }
    void writableFileIsCreatedAtStart() {
        QFETCH(QString, file);
        const QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QProcess* program = Start(this, {QStringLiteral("--log"), path});
        QVERIFY(program->waitForStarted(kBound));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), kBound);
        QCOMPARE(program->state(), QProcess::Running);
        program->kill(); // by its own pid
        QVERIFY(program->waitForFinished(kBound));
        QVERIFY(!program->readAllStandardError().contains("cannot open the log file"));
    }
};

QTEST_GUILESS_MAIN(LogOptionTest)
#include "log_option_test.moc"
