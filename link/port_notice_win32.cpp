#include "port_notice.h"

#include <windows.h>

// initguid.h first: the interface GUID is defined here, not only declared.
#include <initguid.h>

#include <dbt.h>
#include <winioctl.h>

namespace {

constexpr wchar_t kWindowClass[] = L"OrvantisPortNotices";
// Drivers that do not offer the COM port interface, and Wine, which sends no device
// notifications for its dosdevices links, are still seen by listing the ports this often.
constexpr std::chrono::milliseconds kPollInterval{2000};

LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = NoticeWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass); // fails harmlessly when a watcher registered it before
}

} // namespace

// A message-only window of the watcher's thread receives WM_DEVICECHANGE for the COM port
// interface: its arrivals and removals come through that thread's message loop.
struct PortNoticeSource::State {
    HWND window = nullptr;
    HDEVNOTIFY registration = nullptr;
    std::function<void()> notify;
};

namespace {

LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto* notify =
            reinterpret_cast<const std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (notify != nullptr && *notify)
            (*notify)();
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

PortNoticeSource::PortNoticeSource() : m_state(std::make_unique<State>()) {
    RegisterWindowClass();
    m_state->window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    if (m_state->window == nullptr)
        return;
    SetWindowLongPtrW(m_state->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_state->notify));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
    m_state->registration =
        RegisterDeviceNotificationW(m_state->window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

PortNoticeSource::~PortNoticeSource() {
    if (m_state->registration != nullptr)
        UnregisterDeviceNotification(m_state->registration);
    if (m_state->window != nullptr)
        DestroyWindow(m_state->window);
}

int PortNoticeSource::Handle() const {
    return -1;
}

void PortNoticeSource::SetNotify(std::function<void()> notify) {
    m_state->notify = std::move(notify);
}

std::chrono::milliseconds PortNoticeSource::PollInterval() const {
    return kPollInterval;
}

// The notices were taken by the window procedure as they came.
void PortNoticeSource::Drain() {}
