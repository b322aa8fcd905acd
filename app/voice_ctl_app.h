#pragma once
// The application: runs the main window once, then the program ends.

#include <QApplication>

class CVoiceCtlApp : public QApplication {
    Q_OBJECT
public:
    CVoiceCtlApp(int& argc, char** argv);

    // Shows the main window modally; the program's exit code. Nothing is saved, and an
    // open port is released with the process.
    int InitInstance();
};
