// The command line of build/furrow.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool console = false;
  bool checkContent = false;
  bool help = false;
  bool version = false;
  bool demo = false;
  std::string dataDir;
  std::string contentDir;
  std::string scene;
  std::string screenshot;
  double after = 2.0;                        // --after SECONDS before the screenshot
  double seconds = -1;                       // --seconds S: headless run length without --console
  std::string autoplay;                      // N or "all"
  std::string tractor;                       // --tractor N: the autopilot's tractor (empty: the saved choice)
  std::vector<std::string> consoleCommands;  // --console-commands after --screenshot
  std::string error;                         // why the command line was refused
};

Options parseOptions(int argc, char** argv);
std::string usage();

}  // namespace app
