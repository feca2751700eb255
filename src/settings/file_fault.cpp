#include "settings/file_fault.h"

#include <string>

namespace kvor::settings {

namespace {

// The texts read on after "cannot be read: " or "not saved: ", as the system's own do.
class FileFaultCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kvor-file"; }
  std::string message(int value) const override {
    switch (static_cast<FileFault>(value)) {
      case FileFault::Folder:
        return "it is a folder, not a file";
      case FileFault::Device:
        return "it is a device, not a file";
      case FileFault::Pipe:
        return "it is a pipe (FIFO), not a file";
      case FileFault::Socket:
        return "it is a socket, not a file";
      case FileFault::NotRegular:
        return "it is not a regular file";
      case FileFault::TooLarge:
        return "it is too large for its kind of file";
      case FileFault::Changed:
        return "the file was changed";
    }
    return "file fault " + std::to_string(value);
  }
};

}  // namespace

const std::error_category& FileFaultCategory() {
  static const FileFaultCategoryImpl category;
  return category;
}

std::error_code make_error_code(FileFault fault) {
  return {static_cast<int>(fault), FileFaultCategory()};
}

}  // namespace kvor::settings
