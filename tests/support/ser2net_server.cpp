#include "tests/support/ser2net_server.h"

#include "tests/support/loopback.h"

#include <fstream>

namespace {

// Debian installs it outside the PATH of an ordinary user.
constexpr const char* kSer2Net = "/usr/sbin/ser2net";

} // namespace

std::string Ser2NetConfig(const std::string& device, uint16_t rfc2217Port, uint16_t rawPort,
                          uint16_t telnetPort, Ser2NetPacking packing,
                          const std::string& rawBanner) {
    // "local": no modem control lines on a pseudo-terminal. The connector's rate is where each
    // connection starts; RFC 2217 clients change it, raw TCP clients cannot.
    const std::string connector = "  connector: serialdev," + device + ",9600n81,local\n";
    const std::string packingOption =
        packing == Ser2NetPacking::None ? "    chardelay: false\n" : "";
    const std::string options = packingOption.empty() ? "" : "  options:\n" + packingOption;
    // In YAML's double quotes a line end and a backslash are escapes; ser2net's own (\p: the
    // port) come through as they are.
    std::string banner;
    for (const char c : rawBanner)
        banner += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    const std::string rawOptions =
        rawBanner.empty() ? options
                          : "  options:\n" + packingOption + "    banner: \"" + banner + "\"\n";
    return "connection: &rfc2217\n"
           "  accepter: telnet(rfc2217),tcp,127.0.0.1," +
           std::to_string(rfc2217Port) + "\n" + connector + options +
           "connection: &raw\n"
           "  accepter: tcp,127.0.0.1," +
           std::to_string(rawPort) + "\n" + connector + rawOptions +
           "connection: &telnet\n"
           "  accepter: telnet,tcp,127.0.0.1," +
           std::to_string(telnetPort) + "\n" + connector + options;
}

Ser2NetServer::Ser2NetServer(const std::string& device, Ser2NetPacking packing,
                             const std::string& rawBanner) {
    // A free port found here may be taken by a parallel test before ser2net binds it: such a
    // start is made again on fresh ports.
    for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
        Stop();
        m_started = Start(device, packing, rawBanner);
    }
}

bool Ser2NetServer::Start(const std::string& device, Ser2NetPacking packing,
                          const std::string& rawBanner) {
    m_rfc2217Port = FreeLoopbackPort();
    m_rawPort = FreeLoopbackPort();
    m_telnetPort = FreeLoopbackPort();
    if (m_dir.Path().empty() || m_rfc2217Port == 0 || m_rawPort == 0 || m_telnetPort == 0 ||
        m_rfc2217Port == m_rawPort || m_telnetPort == m_rawPort || m_telnetPort == m_rfc2217Port)
        return false;
    m_config =
        Ser2NetConfig(device, m_rfc2217Port, m_rawPort, m_telnetPort, packing, rawBanner);
    const std::string configPath = (m_dir.Path() / "ser2net.yaml").string();
    std::ofstream(configPath) << m_config;
    // -n: in the foreground; -u: no UUCP lock files; -P: its pid file here, not in /run.
    m_process = std::make_unique<ChildProcess>(
        kSer2Net, std::vector<std::string>{"-n", "-u", "-c", configPath, "-P",
                                           (m_dir.Path() / "ser2net.pid").string()});
    return m_process->Started() && AwaitListening(m_rfc2217Port) && AwaitListening(m_rawPort) &&
           AwaitListening(m_telnetPort);
}

Ser2NetServer::~Ser2NetServer() {
    Stop();
}

void Ser2NetServer::Stop() {
    if (m_process == nullptr || !m_process->Started())
        return;
    m_process->Stop();
    m_process.reset();
    m_started = false;
}

std::string Ser2NetServer::Rfc2217Name() const {
    return "rfc2217://127.0.0.1:" + std::to_string(m_rfc2217Port);
}

std::string Ser2NetServer::RawName() const {
    return "tcp://127.0.0.1:" + std::to_string(m_rawPort);
}
