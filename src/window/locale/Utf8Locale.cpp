#include "Utf8Locale.h"

#include <langinfo.h>
#include <strings.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <string>

namespace frostelle {

namespace {

    bool isUtf8(const char* codeset)
    {
        return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
    }

    // "de_DE.ISO-8859-1@euro" names the language and country "de_DE"; "C" is "C".
    std::string languageAndCountry(const std::string& locale)
    {
        return locale.substr(0, locale.find_first_of(".@"));
    }

    // The locale that the character type switches to: the same language in UTF-8 where the system
    // has it, else C.UTF-8, as Qt would choose. Empty when neither is installed.
    std::string utf8CharacterType(const std::string& current)
    {
        for (const std::string& candidate :
            { languageAndCountry(current) + ".UTF-8", std::string("C.UTF-8") }) {
            if (std::setlocale(LC_CTYPE, candidate.c_str()))
                return candidate;
        }
        return {};
    }

} // namespace

void chooseUtf8CharacterType()
{
    // The environment's choice, as Qt will read it.
    std::setlocale(LC_ALL, "");
    const bool alreadyUtf8 = isUtf8(nl_langinfo(CODESET));
    const std::string characterType
        = alreadyUtf8 ? std::string() : utf8CharacterType(std::setlocale(LC_CTYPE, nullptr));
    // The program starts in the C locale, and Qt applies the environment itself.
    std::setlocale(LC_ALL, "C");
    if (alreadyUtf8 || characterType.empty())
        return;

    // LC_ALL outranks LC_CTYPE: where it is set, it goes on deciding every other category.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string every = all;
        static constexpr std::array others { "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY",
            "LC_NUMERIC", "LC_TIME", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
            "LC_MEASUREMENT", "LC_IDENTIFICATION" };
        for (const char* category : others)
            setenv(category, every.c_str(), 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_CTYPE", characterType.c_str(), 1);
}

} // namespace frostelle
