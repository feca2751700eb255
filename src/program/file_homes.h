// Where the program keeps its files. Next to the executable while that folder is writable (a
// copy unpacked anywhere, as always); once installed, where it cannot write there, the settings
// file goes to the user's configuration folder and the default recorder and parameter files to
// the user's documents folder, so that nothing the operator set or recorded is lost. On Windows
// these are %APPDATA%\kvor-mz and the Documents folder.
//
// The same goes for the ports/COMn links that name a simulated sensor's terminal (kvor-mz-sim
// makes them): beside the program as always, and once installed also in the user's own ports
// folder, where the simulator puts its link when it cannot write beside itself either.
#pragma once

#include <filesystem>
#include <vector>

namespace kvor::program {

// The user's folders as the environment names them; empty when it does not.
struct UserFolders {
  std::filesystem::path home;        // HOME (Windows: the user's profile folder)
  std::filesystem::path configHome;  // XDG_CONFIG_HOME (Windows: %APPDATA%)
  std::filesystem::path documents;   // XDG_DOCUMENTS_DIR (Windows: the Documents folder)
  std::filesystem::path runtime;     // XDG_RUNTIME_DIR (Windows: none)
  std::filesystem::path dataHome;    // XDG_DATA_HOME (Windows: none)
};

struct FileHomes {
  std::filesystem::path settingsDir;
  std::filesystem::path documentsDir;
  // The folders whose COMn links name serial ports, the first that has one winning: ports/ beside
  // the program, and once installed the user's ports folder after it.
  std::vector<std::filesystem::path> portLinkDirs;
};

// The folder for the settings file and the one for the default recorder and parameter files. A
// relative folder from the environment is ignored, as the XDG rules say; with no home at all the
// program's folder is the only place left.
FileHomes ChooseFileHomes(const std::filesystem::path& programDir, bool programDirWritable,
                          const UserFolders& user);

// The user's own ports folder: kvor-mz/ports in XDG_RUNTIME_DIR (gone with the session, as the
// simulator's terminals are), else in XDG_DATA_HOME, else in ~/.local/share; empty with none of
// them, and on Windows, which has no links. kvor-mz-sim follows the same rule.
std::filesystem::path UserPortsDir(const UserFolders& user);

UserFolders UserFoldersFromEnvironment();

// True when a file can be created in `folder` (tried, not guessed from permission bits: a
// read-only mount or an ACL says no where the bits say yes).
bool FolderWritable(const std::filesystem::path& folder);

}  // namespace kvor::program
