#include "app/voice_ctl_app.h"

int main(int argc, char** argv) {
    CVoiceCtlApp app(argc, argv);
    return app.InitInstance();
}
