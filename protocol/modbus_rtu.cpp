/*
 * Builds the write-register request, checks what comes back and reads the reply from the port.
 * Both building and checking rest on CalcCrc16, so a frame made here passes CheckCrc16.
 * ReadModbusReply takes the very request that was written, because the only reply it accepts is
 * that request repeated byte for byte.
 */
#include "modbus_rtu.h"

#include "link/serial_port.h"
#include "reply_window.h"

#include <algorithm>

namespace {

constexpr uint16_t kCrcInit = 0xFFFF;
constexpr uint16_t kCrcPolynomial = 0xA001;
constexpr std::size_t kModbusExceptionSize = 5; // address, function | 0x80, code, CRC
constexpr uint8_t kExceptionFlag = 0x80;

} // namespace

uint16_t Crc16Update(uint8_t byte, uint16_t crc) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
        // The low bit has to be saved before the shift discards it. One pass takes 0x0003 to
        // 0x0001 and then, as the bit was set, to 0xA000.
        const bool carry = (crc & 1u) != 0;
        crc = static_cast<uint16_t>(crc >> 1);
        if (carry)
            crc ^= kCrcPolynomial;
    }
    return crc;
}

uint16_t CalcCrc16(const uint8_t* bytes, int count) {
    uint16_t crc = kCrcInit;
    for (int i = 0; i < count; ++i)
        crc = Crc16Update(bytes[i], crc);
    return crc;
}

int CheckCrc16(const uint8_t* bytes, int length) {
    if (length < 2)
        return -1;
    const uint16_t crc = CalcCrc16(bytes, length - 2);
    const bool match = bytes[length - 2] == (crc & 0xFFu) && bytes[length - 1] == (crc >> 8);
    return match ? 0 : -1;
}

Bytes WithCrc16(Bytes frame) {
    // The CRC is taken before either push, so it covers the original bytes only.
    const uint16_t crc = CalcCrc16(frame.data(), static_cast<int>(frame.size()));
    frame.push_back(static_cast<uint8_t>(crc & 0xFFu));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

ModbusFrame BuildWriteRegisterFrame(uint8_t slave, uint16_t reg, uint16_t value) {
    // The last two zeros hold the CRC's place and stay outside its calculation, which runs over
    // the first six bytes.
    ModbusFrame frame{slave,
                      kWriteSingleRegister,
                      static_cast<uint8_t>(reg >> 8),
                      static_cast<uint8_t>(reg & 0xFFu),
                      static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value & 0xFFu),
                      0,
                      0};
    const uint16_t crc = CalcCrc16(frame.data(), static_cast<int>(kModbusFrameSize - 2));
    frame[6] = static_cast<uint8_t>(crc & 0xFFu);
    frame[7] = static_cast<uint8_t>(crc >> 8);
    return frame;
}

ModbusReplyFault CheckModbusReply(std::span<const uint8_t> reply, const Bytes& request) {
    const int size = static_cast<int>(reply.size());
    // This goes ahead of the length test, which would report a 5-byte exception as merely short.
    // For request function 06 the second byte must be 0x86.
    if (reply.size() == kModbusExceptionSize && request.size() > 1 &&
        reply[1] == (request[1] | kExceptionFlag) && CheckCrc16(reply.data(), size) == 0)
        return ModbusReplyFault::Exception;
    if (reply.size() < kModbusFrameSize)
        return ModbusReplyFault::Short;
    if (CheckCrc16(reply.data(), size) != 0)
        return ModbusReplyFault::BadCrc;
    if (!std::ranges::equal(reply, request))
        return ModbusReplyFault::EchoMismatch;
    return ModbusReplyFault::None;
}

Bytes ReadModbusReply(const Bytes& request) {
    const ReplyWindow window(ReplyKind::ModbusEcho);
    ModbusFrame buffer{};
    const int count = ReadPort(buffer.data(), static_cast<int>(buffer.size()));
    // A short frame with a good CRC followed by zeros has a good CRC over all eight positions
    // too (a 5-byte exception reply always does), so only a whole echo counts.
    const std::span received(buffer.data(), static_cast<std::size_t>(std::max(count, 0)));
    // A negative count was clamped to an empty span and so ends here as Short.
    if (CheckModbusReply(received, request) != ModbusReplyFault::None)
        return {};
    return Bytes(buffer.begin(), buffer.end());
}
