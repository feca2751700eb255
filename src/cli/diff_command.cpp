/*
 * Reports how a parameter file differs from the set held for the sensor. The layout picks which
 * parameters are compared, CompareWithFile does the comparing, and its list of differences then
 * drives both the printed form and the exit code.
 */
#include "cli/diff_command.h"

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/json_text.h"
#include "params/compare.h"

namespace kvor::cli {

int DiffCommand(const app::App& app, const std::string& file, bool json, std::ostream& out,
                std::ostream& err) {
  // The set of the layout this sensor's parameter files hold, as send and get take it.
  const wire::Layout layout = app.Profile.fileLayout.value_or(app.Profile.layout);
  const params::FileComparison c = params::CompareWithFile(app.Params.SetOf(layout), file);
  // Every failure ends in kExitFile with nothing on `out`; only a FileError gets the file name put
  // in front of its reason.
  if (!c.result.ok()) {
    err << "kvor-mz-cli: "
        << (c.result.kind == app::Result::Kind::FileError
                ? file + ": cannot be read: " + c.result.reason
                : c.result.reason)
        << '\n';
    return kExitFile;
  }
  if (json) {
    std::vector<std::string> differences;
    for (const params::ParameterDifference& d : c.differences) {
      differences.push_back(JsonObject()
                                .Text("parameter", d.name)
                                .Text("sensor", d.held)
                                .Text("file", d.inFile)
                                .Str());
    }
    // With no differences this prints "same": true and an empty array, so a script finds both keys
    // either way.
    out << JsonObject()
               .Bool("same", c.differences.empty())
               .Raw("differences", JsonArray(differences))
               .Str()
        << '\n';
  } else {
    for (const params::ParameterDifference& d : c.differences) {
      out << d.name << ": sensor " << d.held << ", file " << d.inFile << '\n';
    }
  }
  return c.differences.empty() ? kExitOk : kExitFailure;
}

}  // namespace kvor::cli
