#include "app/voice_ctl_app.h"

#include "app/voice_ctl_dlg.h"

CVoiceCtlApp::CVoiceCtlApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The title of every message box.
    setApplicationDisplayName(QStringLiteral("ORVANTIS"));
}

int CVoiceCtlApp::InitInstance()
{
    CVoiceCtlDlg dialog;
    dialog.DoModal();
    return 0;
}
