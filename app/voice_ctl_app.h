#pragma once
// The application: runs the main window once, then the program ends.

#include <QApplication>

class CVoiceCtlApp : public QApplication {
    Q_OBJECT
public:
    CVoiceCtlApp(int& argc, char** argv);

    // Shows the main window modally, then closes a port left open; the program's exit code.
    // Nothing is saved.
    int InitInstance();
};
