#include "app/log_file_failure.h"

#include "protocol/traffic_file.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QFile>

void ShowLogFileFailure(TrafficFile& log) {
    const QString path = QFile::decodeName(log.Path().c_str());
    log.SetFailureHandler([path](int) {
        // The reason is on standard error; the box names the file, in the window's language.
        QMetaObject::invokeMethod(
            qApp,
            [path] {
                ShowMessage(
                    QApplication::activeWindow(), MessageKind::Failure,
                    QCoreApplication::translate("LogFile", "无法写入通信记录文件：%1").arg(path));
            },
            Qt::QueuedConnection);
    });
}
