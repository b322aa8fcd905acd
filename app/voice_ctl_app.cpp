#include "app/voice_ctl_app.h"

#include "app/application_title.h"
#include "app/voice_ctl_dlg.h"
#include "link/serial_port.h"

CVoiceCtlApp::CVoiceCtlApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The application's title, which every message box carries: applicationDisplayName()
    // gives it. Set as the name rather than the display name, because X11 and Wayland
    // append a display name to every window caption, and the captions are fixed texts.
    setApplicationName(QString::fromUtf8(kApplicationTitle));
    // The Wayland application ID, by which the desktop finds the entry and its icon.
    setDesktopFileName(QStringLiteral(ORVANTIS_APP_ID));
}

int CVoiceCtlApp::InitInstance() {
    CVoiceCtlDlg dialog;
    dialog.DoModal();
    // Closed rather than left to the process's end, which would keep the terminal's
    // exclusive mode set while another process holds it open: the next start as a
    // non-root user could not open it.
    ClosePort();
    return 0;
}
