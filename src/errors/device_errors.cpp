#include "errors/device_errors.h"

#include <cerrno>

namespace tarvelo {

RunTimeError deviceErrorFor(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return error::PermissionDenied;  // write-protected, or a sharing rule broken
    case ENXIO:
    case ENODEV:
    case EBADF:
    case ENOENT: return error::DeviceUnavailable;  // the unit does not exist
    case EPIPE:
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return error::DeviceFault;  // the write could not be completed
    case ENOMEDIUM: return error::DiskNotReady;
    case EMEDIUMTYPE: return error::DiskMediaError;
    case ETIMEDOUT:
    case EAGAIN: return error::DeviceTimeout;
    default: return error::DeviceIoError;
  }
}

}  // namespace tarvelo
