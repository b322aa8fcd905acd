#pragma once
// "统一设置": one input mode, play control and stop-on-open for all inputs.

#include "ui/template_dialog.h"

class CUnifiedSetDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CUnifiedSetDlg(QWidget* parent = nullptr);

    // Device ID text last exchanged with field 1025; the main window reads it after the run.
    QString m_strDevId;
};
