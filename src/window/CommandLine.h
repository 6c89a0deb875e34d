#pragma once

#include <optional>

namespace frostelle {

// What the program does with its command line before there is an application object:
// --help, --help-all and --version print and end the program with 0, without a display; when
// the window would have no display to open on, one line says which and the program ends with 1
// (Qt itself would abort with advice to reinstall). Empty: go on and open the window. Everything
// else on the command line, Qt's own options such as -platform among it, is left to Qt.
std::optional<int> answerCommandLine(int argc, char** argv);

} // namespace frostelle
