/*
 * Turns bytes into hexadecimal text in layers: HexText gives each byte three characters, a HexByte
 * pair and a blank, and HexLine drops the final blank.
 */
#include "hex_text.h"

std::string HexByte(uint8_t byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string HexText(const Bytes& bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const uint8_t byte : bytes)
        text += HexByte(byte) + ' ';
    return text;
}

std::string HexLine(const Bytes& bytes) {
    std::string text = HexText(bytes);
    if (!text.empty())
        text.pop_back();
    return text;
}
