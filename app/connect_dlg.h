#pragma once
// "连接": the COM ports that can be opened now (COM1-COM29 in text order, then the others the
// system has, by number), and beside them a typed network address (rfc2217://HOST:PORT or
// tcp://HOST:PORT) with the last ones used. The list follows adapters plugged in and pulled
// while the dialog is open.

#include "ui/template_dialog.h"

struct PortDescription;
class QComboBox;
class QLabel;

class CConnectDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CConnectDlg(QWidget* parent = nullptr);

    // The chosen name, such as COM3 or rfc2217://10.0.0.7:4001; empty until "确定" takes a
    // selection or a valid address.
    QString m_strPort;
    QComboBox* m_cbPort;
    // The network address: typed, or one of the last used. Text here is the choice; picking
    // a port in m_cbPort empties it.
    QComboBox* m_cbAddress;

    // The device behind a port: "COM1: /dev/ttyUSB0", its link target and USB product.
    static QString DeviceText(const PortDescription& port);
    // Why a present port is not offered, with the advice that can help; empty when it is
    // offered or not there at all.
    static QString AccessText(const PortDescription& port);
    // Why typed text is no network address; empty when it is one.
    static QString AddressError(const QString& text);

private:
    void FillPortList();
    void MakeAddressBox();
    void ClearAddress();
    void UpdateOkButton();
    void ShowSelectedDevice();
    // Below the template's controls, which keep their places; the dialog grows to fit.
    void PlaceInfoLines();
    void OnOK();
    void OnCancel();

    QLabel* m_deviceLine; // the Linux device behind the selected name
    QLabel* m_accessLine; // ports present but not offered, and why
};
