/*
 * Opens a COM device for exclusive use; an empty path fails as file not found before reaching the
 * system.
 */
#include "win32_handle.h"

#include "wide_text.h"

UniqueHandle OpenComDevice(const std::string& path) {
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    return UniqueHandle(CreateFileW(WideText(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}
