// What can be wrong with a file that the operating system itself would not call an error: the
// reasons the program's own file access gives beside the system's, as error codes of their own.
#pragma once

#include <system_error>

namespace kvor::settings {

enum class FileFault {
  Folder = 1,  // a folder stands at the name
  Device,      // a device node
  Pipe,        // a named pipe (FIFO)
  Socket,
  NotRegular,  // anything else that is not a plain file (a link that appeared meanwhile)
  TooLarge,    // larger than its kind of file can be
  Changed,     // not the size the appender left it at: someone else wrote to it
};

const std::error_category& FileFaultCategory();
std::error_code make_error_code(FileFault fault);

}  // namespace kvor::settings

template <>
struct std::is_error_code_enum<kvor::settings::FileFault> : std::true_type {};
