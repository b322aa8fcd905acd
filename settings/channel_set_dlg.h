#pragma once
// "分路设置": an input mode, play control and stop-on-open for each of the sixteen inputs.

#include "ui/template_dialog.h"

class CChannelSetDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CChannelSetDlg(QWidget* parent = nullptr);

    // Device ID text last exchanged with field 1059; the main window reads it after the run.
    QString m_strDevId;
};
