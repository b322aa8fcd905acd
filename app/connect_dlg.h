#pragma once
// "连接": the COM ports that can be opened now, in text order.

#include "ui/template_dialog.h"

struct PortDescription;
class QComboBox;
class QLabel;

class CConnectDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CConnectDlg(QWidget* parent = nullptr);

    // The chosen name, such as COM3; empty until "确定" takes a selection.
    QString m_strPort;
    QComboBox* m_cbPort;

    // The device behind a port: "COM1: /dev/ttyUSB0", its link target and USB product.
    static QString DeviceText(const PortDescription& port);
    // Why a present port is not offered, with the advice that can help; empty when it is
    // offered or not there at all.
    static QString AccessText(const PortDescription& port);

private:
    void FillPortList();
    void ShowSelectedDevice();
    // Below the template's controls, which keep their places; the dialog grows to fit.
    void PlaceInfoLines();
    void OnOK();
    void OnCancel();

    QLabel* m_deviceLine; // the Linux device behind the selected name
    QLabel* m_accessLine; // ports present but not offered, and why
};
