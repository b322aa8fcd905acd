#include "simulated_port.h"

#include "link/serial_port.h"
#include "ui/message_box.h"

#include <algorithm>
#include <utility>

SimulatedPort::SimulatedPort(ZarqOptions options) : m_device(std::move(options)) {
    SetMessageSink([this](MessageKind kind, const QString& text) {
        if (kind == MessageKind::Question) {
            m_questions << text;
            return;
        }
        m_messages << text;
        m_kinds << kind;
    });
    m_ready = m_device.Start() && Open(m_device.ActiveRate());
}

SimulatedPort::~SimulatedPort() {
    ClosePort();
    SetMessageSink({});
    m_device.Stop();
}

bool SimulatedPort::Open(int rate) {
    return OpenPort(m_device.SlavePath().c_str(), rate) == 1;
}

QStringList SimulatedPort::TakeMessages() {
    m_kinds.clear();
    return std::exchange(m_messages, {});
}
