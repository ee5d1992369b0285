#include "Edid.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "SysfsReaders.hpp"

namespace {

constexpr std::size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr unsigned char kNameDescriptorTag = 0xFC;
// U+2033 DOUBLE PRIME in UTF-8: the inch sign after the diagonal.
constexpr const char kInchSign[] = "\xE2\x80\xB3";

bool checksumIsZero(const unsigned char* block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kEdidBlockSize; ++i) {
        sum += block[i];
    }
    return (sum & 0xFF) == 0;
}

// Bytes 1 to 6 must be 0xFF; the kernel and some monitors write the two end
// bytes of the fixed pattern as 0xFF too, so either value passes there.
bool headerIsValid(const unsigned char* block) {
    for (std::size_t i = 1; i <= 6; ++i) {
        if (block[i] != 0xFF) {
            return false;
        }
    }
    const auto endByteOk = [](unsigned char b) { return b == 0x00 || b == 0xFF; };
    return endByteOk(block[0]) && endByteOk(block[7]);
}

std::string nameFromDescriptor(const unsigned char* descriptor) {
    std::string name;
    for (std::size_t i = 5; i < 18; ++i) {
        const unsigned char c = descriptor[i];
        if (c == '\n' || c == '\0') {
            break;
        }
        // The name is shown and logged as text: control bytes and bytes that
        // are no ASCII (and so maybe not UTF-8) are left out.
        if (c >= 0x20 && c < 0x7F) {
            name.push_back(static_cast<char>(c));
        }
    }
    return name;
}

}  // namespace

std::string parseEdid(const unsigned char* block) {
    if (!checksumIsZero(block) || !headerIsValid(block)) {
        return {};
    }
    const unsigned code = (static_cast<unsigned>(block[8]) << 8) | block[9];
    std::string result;
    for (int shift : {10, 5, 0}) {
        result.push_back(static_cast<char>(((code >> shift) & 0x1F) + 0x40));
    }

    std::string monitor;
    for (std::size_t offset : kDescriptorOffsets) {
        const unsigned char* descriptor = block + offset;
        // A display descriptor starts with three zero bytes; a timing
        // descriptor's pixel clock is never zero, whatever its byte 3 holds.
        if (descriptor[0] == 0x00 && descriptor[1] == 0x00 && descriptor[2] == 0x00 &&
            descriptor[3] == kNameDescriptorTag) {
            monitor = nameFromDescriptor(descriptor);
        }
    }
    if (monitor.empty()) {
        // Only the low byte of the product code, as four digits.
        char code4[8];
        std::snprintf(code4, sizeof code4, "%04x", static_cast<unsigned>(block[10]));
        monitor = code4;
    }
    result += ' ';
    result += monitor;

    const unsigned widthCm = block[21];
    const unsigned heightCm = block[22];
    if (widthCm != 0 && heightCm != 0) {
        const double inches = std::sqrt(double(widthCm * widthCm + heightCm * heightCm)) / 2.54;
        char diagonal[32];
        std::snprintf(diagonal, sizeof diagonal, " %.0lf", inches);
        result += diagonal;
        result += kInchSign;
    }
    return result;
}

std::string monitorNameFromEdid(const std::string& outputPath) {
    std::string name;
    // The attribute is binary: read it as a file, not as a udev text attribute.
    unsigned char block[kEdidBlockSize];
    if (readSysfsData(outputPath.c_str(), "edid", reinterpret_cast<char*>(block), sizeof block, false) ==
        ssize_t(sizeof block)) {
        name = parseEdid(block);
    }
    return name.empty() ? "Monitor" : name;
}
