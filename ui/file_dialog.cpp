/*
 * Sets up a dialog whose save, open or folder behaviour follows from the file mode, and returns it
 * unopened.
 */
#include "ui/file_dialog.h"

QFileDialog* NewFileDialog(QWidget* owner, const QString& title, const QString& folder,
                           QFileDialog::FileMode mode, const QString& filter) {
    auto* dialog = new QFileDialog(owner, title, folder, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    // AnyFile alone accepts a name that does not exist yet, so it means saving.
    dialog->setAcceptMode(mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}
