#pragma once

namespace frostelle {

// Qt reads and writes file names, arguments and text as UTF-8, and where the environment's locale
// has another character set (the C locale of a system or a script without LANG) it switches the
// character type to UTF-8 itself; from Qt 6.8 on it says so on stderr at every start. Called
// before the application object, this makes the same switch through the environment, so that
// Qt finds UTF-8 and stays quiet. The other categories (messages, numbers, dates) keep what the
// environment gives them, and a UTF-8 locale is left as it is.
void chooseUtf8CharacterType();

} // namespace frostelle
