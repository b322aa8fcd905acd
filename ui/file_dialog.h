#pragma once
// The file dialogs of the windows: window-modal over their owner and opened without an event
// loop of their own, so that no caller's work (a commissioning run's exchanges) runs inside
// one, and a test drives them as any window. Each deletes itself once closed.

#include <QFileDialog>

// A dialog for a file to open (QFileDialog::ExistingFile), to save (QFileDialog::AnyFile), or
// a folder (QFileDialog::Directory), starting in `folder`; `filter` as QFileDialog takes it,
// unused for a folder. The caller connects fileSelected, then calls open().
QFileDialog* NewFileDialog(QWidget* owner, const QString& title, const QString& folder,
                           QFileDialog::FileMode mode, const QString& filter = {});
