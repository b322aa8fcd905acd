#pragma once
// "关于 ORVANTIS": name and version of the program.

#include "ui/template_dialog.h"

class CAboutDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(const QIcon& icon, QWidget* parent = nullptr);
};
