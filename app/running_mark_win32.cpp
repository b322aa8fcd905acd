#include "app/running_mark.h"

#include <windows.h>

void MarkProgramRunning() {
    // Left open: the handle lives as long as the process. In the global namespace, so that an
    // installer run by another user of the machine sees it too.
    CreateMutexW(nullptr, FALSE, kRunningMutexName);
}
