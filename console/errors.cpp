/*
 * Turns system failures into the numbered errors programs know, and makes outside text fit to
 * print. Files and printers have separate tables because the same errno can mean different things
 * to them: EACCES is a denied permission for a file, but an unavailable device for a printer.
 */
#include "console/errors.hpp"

#include <cerrno>

namespace console {

int errorNumberForFileErrno(int err) {
    switch (err) {
        case EROFS:
        case EACCES:
        case EPERM: return ErrorNumber::PermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ErrorNumber::DiskFull;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case EAGAIN: return ErrorNumber::DiskNotReady;
        case EIO: return ErrorNumber::DeviceIoError;
        default: return ErrorNumber::PathFileAccessError;
    }
}

int printerErrorForErrno(int err, PrinterTarget target) {
    const bool isFile = target == PrinterTarget::File;
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR: return ErrorNumber::DeviceUnavailable;
        case EAGAIN:
        case EBUSY: return ErrorNumber::DeviceFault;
        case ENOSPC:
        // No space means a full disk when the printout goes to a file, and missing paper on a
        // device.
        case EDQUOT: return isFile ? ErrorNumber::DiskFull : ErrorNumber::OutOfPaper;
        case ETIMEDOUT: return ErrorNumber::DeviceTimeout;
        case EIO: return isFile ? ErrorNumber::DeviceIoError : ErrorNumber::DeviceFault;
        case EACCES:
        case EPERM:
        case EROFS:
        case EPIPE:
            // A file that cannot be written, or a reader that went away: no printer is there.
            return ErrorNumber::DeviceUnavailable;
        default: return ErrorNumber::DeviceIoError;
    }
}

std::string printableText(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Made unsigned first: where char is signed, bytes from 0x80 up would be negative and be
        // escaped. They pass unchanged, so UTF-8 text stays readable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += "\\x";
        // High half first, then low: an escape byte 0x1B gives "1" and "B", written as \x1B.
        out += Hex[byte >> 4];
        out += Hex[byte & 0x0F];
    }
    return out;
}

}  // namespace console
