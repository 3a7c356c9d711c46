/*
 * Turns the command line into an Options value, and holds the help text that describes it. Parsing
 * does not print or exit: the first problem is left as a message in o.error, which the caller must
 * check before using the rest. Single arguments are read in a loop, and combinations that do not
 * fit together are refused after it.
 */
#include "app/Options.h"

#include <cstdlib>

namespace app {

// Plain text kept apart from the parser: a new option or default has to be changed in both places.
std::string usage() {
  return "usage: furrow [options]\n"
         "A 3D tractor game: walk the farmer to the tractor, plough, seed, spray and harvest fields, haul\n"
         "trolleys and park them, on an off-road farm and in a city, by day or night.\n"
         "options:\n"
         "  --headless            no window and no sound device (tests, benchmarks, the autopilot)\n"
         "  --console             read console commands from stdin, one a line (see docs/console.md)\n"
         "  --data-dir DIR        where saved progress lives (default: $XDG_DATA_HOME/furrow)\n"
         "  --content DIR         the content folder (default: $FURROW_CONTENT, else share/furrow/content\n"
         "                        beside the installed binary, else the source tree's)\n"
         "  --scene NAME          start in this scene instead of the splash\n"
         "  --seconds S           headless without --console: run S seconds of frames, then exit\n"
         "  --screenshot FILE     render to a PNG after --after SECONDS and exit\n"
         "  --after SECONDS       when to take the screenshot (default 2)\n"
         "  --commands CMD...     console commands run before the screenshot (each one argument)\n"
         "  --autoplay N|all      let the autopilot play level N (or all levels) and report\n"
         "  --tractor N           the tractor (0-3) the autopilot drives (default: the saved choice)\n"
         "  --demo                show the autopilot playing in the window\n"
         "  --check-content       check every content file and exit (non-zero on the first bad one)\n"
         "  --version             print the version\n"
         "  --help                print this help\n"
         "environment:\n"
         "  FURROW_CONTENT        the content folder, when --content is not given\n"
         "  XDG_DATA_HOME         saved progress lives in $XDG_DATA_HOME/furrow (default: ~/.local/share/furrow)\n";
}

Options parseOptions(int argc, char** argv) {
  Options o;
  // Moves the loop's own index on, so the value is not read again as an option. It takes whatever
  // comes next: "--scene --demo" makes "--demo" the scene's name. At the end of the arguments it
  // sets the error and returns an empty string.
  auto value = [&](int& i, const char* name) -> std::string {
    if (i + 1 >= argc) {
      o.error = std::string(name) + " needs a value";
      return {};
    }
    return argv[++i];
  };
  auto number = [&](const std::string& s, const char* name) -> double {
    // strtod stops at the first character it cannot use, so anything but the end of the string
    // there is refused: "2.5" passes, "2s" does not. The range test is negated as a whole because
    // nan fails every comparison. Both 0 and 86400 are accepted.
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Up to a day: inf, nan and absurd waits are refused at once.
    if (s.empty() || *end != '\0' || !(v >= 0 && v <= 86400.0))
      o.error = std::string(name) + " needs a number of seconds from 0 to 86400";
    return v;
  };
  // Starts after the program's name and stops at the first error, so a later one cannot replace
  // it. An option given twice keeps its last value, but --commands adds to its list: it takes
  // arguments up to the next one that starts with "--", so --commands "frames 3" "seconds 1"
  // --after 5 gives two commands.
  for (int i = 1; i < argc && o.error.empty(); ++i) {
    std::string a = argv[i];
    if (a == "--headless") o.headless = true;
    else if (a == "--console") o.console = true;
    else if (a == "--check-content") o.checkContent = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--demo") o.demo = true;
    else if (a == "--data-dir") {
      // A missing value already has its message from value(); the check after it is for an
      // argument that is there but empty.
      o.dataDir = value(i, "--data-dir");
      // An empty folder would quietly mean the player's own saved game.
      if (o.error.empty() && o.dataDir.empty()) o.error = "--data-dir needs a folder (it was empty)";
    } else if (a == "--content") o.contentDir = value(i, "--content");
    else if (a == "--scene") o.scene = value(i, "--scene");
    else if (a == "--screenshot") o.screenshot = value(i, "--screenshot");
    else if (a == "--after") o.after = number(value(i, "--after"), "--after");
    else if (a == "--seconds") o.seconds = number(value(i, "--seconds"), "--seconds");
    else if (a == "--autoplay") o.autoplay = value(i, "--autoplay");
    else if (a == "--tractor") {
      o.tractor = value(i, "--tractor");
      if (o.tractor.empty() && o.error.empty()) o.error = "--tractor needs a tractor index";
    } else if (a == "--commands") {
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) o.consoleCommands.push_back(argv[++i]);
    } else {
      o.error = "unknown option " + a;
    }
  }
  // These checks wait until everything is read, so the order of the options does not matter:
  // --tractor 2 --demo and --demo --tractor 2 both pass. They are skipped after an earlier error
  // to keep its message.
  if (o.error.empty() && !o.tractor.empty() && o.autoplay.empty() && !o.demo)
    o.error = "--tractor chooses the autopilot's tractor: it goes with --autoplay or --demo";
  if (o.error.empty() && !o.screenshot.empty() && o.headless)
    o.error =
        "--screenshot renders a frame and needs the window platform (leave out --headless; SDL_VIDEODRIVER=offscreen works "
        "without a display)";
  return o;
}

}  // namespace app
