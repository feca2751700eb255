#include "cli/diff_command.h"

#include "cli/arguments.h"
#include "params/compare.h"

namespace kvor::cli {

int DiffCommand(const app::App& app, const std::string& file, std::ostream& out,
                std::ostream& err) {
  // The set of the layout this sensor's parameter files hold, as send and get take it.
  const wire::Layout layout = app.Profile.fileLayout.value_or(app.Profile.layout);
  const params::FileComparison c = params::CompareWithFile(app.Params.SetOf(layout), file);
  if (!c.result.ok()) {
    err << "kvor-mz-cli: "
        << (c.result.kind == app::Result::Kind::FileError
                ? file + ": cannot be read: " + c.result.reason
                : c.result.reason)
        << '\n';
    return kExitFile;
  }
  for (const params::ParameterDifference& d : c.differences) {
    out << d.name << ": sensor " << d.held << ", file " << d.inFile << '\n';
  }
  return c.differences.empty() ? kExitOk : kExitFailure;
}

}  // namespace kvor::cli
