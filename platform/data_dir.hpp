#pragma once
// Where the game keeps its per-player files (preferences, device id, analytics).

#include <filesystem>

namespace platform {

// $XDG_DATA_HOME/grisk when that is set to an absolute path, else
// $HOME/.local/share/grisk, else ./grisk-data. Only works the path out; the
// folder is created by whoever writes into it.
std::filesystem::path defaultDataDir();

}  // namespace platform
