// What a parameter file would change: the active set as the program holds it against the file,
// parameter by parameter, each value in the unit the panels show it in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/result.h"
#include "wire/parameter_set.h"

namespace kvor::params {

struct ParameterDifference {
  std::string name;    // the key the file stores it under ("Average")
  std::string held;    // the value the program holds, in the panel's unit
  std::string inFile;  // the file's, or "(not in the file)"
};

struct FileComparison {
  // Answered when the file was compared; Refused with the reason (no such file, unreadable,
  // written for another kind of sensor, nothing of this sensor in it); FileError when it could
  // not be read.
  app::Result result;
  std::vector<ParameterDifference> differences;  // in the layout's table order
};

// Compares `held` (the set of the connected sensor's layout: the panels as Send would read them,
// or what the sensor gave) with the parameter file `file` of that layout. Writes nothing.
FileComparison CompareWithFile(const wire::ParameterSet& held, const std::filesystem::path& file);

// One line a difference: "Average: 8 on the panels, 2 in the file".
std::string DifferenceText(const ParameterDifference& d);

// "Compare with file ...": the panels, as Send would read them, against a parameter file the
// operator picks; the differences in a message, how many on the status line. Sends nothing and
// changes neither the panels nor the program's copy of the set.
void CC_BTNCompare(app::App& app, gui::Event event);

}  // namespace kvor::params
