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

}  // namespace console
