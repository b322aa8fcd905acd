#pragma once
// Windows: marks this process as a running ORVANTIS, by a named mutex the system removes
// when the process ends, so that the installer and the uninstaller wait until it has ended
// instead of replacing or deleting files in use. The name is theirs too (packaging/windows).

inline constexpr wchar_t kRunningMutexName[] = L"Global\\ORVANTIS.running";

void MarkProgramRunning();
