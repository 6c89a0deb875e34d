#include "PictureFormats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace frostelle {
namespace {

    // A file's words joined by single spaces, so that a list broken over lines still reads as one.
    std::string wordsOf(const char* path)
    {
        std::ifstream file(path);
        std::ostringstream words;
        std::string word;
        while (file >> word)
            words << word << ' ';
        return words.str();
    }

    // "<before>.png<after>, <before>.svg<after> or ..." for every format or the offered ones.
    std::string extensions(const std::string& before, const std::string& after, bool offeredOnly)
    {
        return formatList(
            [&](const PictureFormatEntry& entry) {
                return before + "." + std::string(entry.extension) + after;
            },
            offeredOnly);
    }

    std::string names(bool offeredOnly)
    {
        return formatList(
            [](const PictureFormatEntry& entry) { return std::string(entry.name); }, offeredOnly);
    }

    struct Listing {
        const char* path;
        std::string text;
    };

    // Where the manual pages and the user's guide list the formats, they list the table's: the
    // save dialog's for the window, every one for frostelle-trace -o.
    TEST(FormatListsTest, DocumentsListTheTable)
    {
        const std::string bold = "\\fB", roman = "\\fP";
        const Listing listings[] = {
            { FROSTELLE_USER_GUIDE, "saves the last press as " + names(true) + "." },
            { FROSTELLE_USER_GUIDE, "The extension, " + extensions("`", "`", true) + "," },
            { FROSTELLE_USER_GUIDE, "its extension names: " + extensions("`", "`", false) + "." },
            { FROSTELLE_MAN_FROSTELLE, "as a " + names(true) + " file." },
            { FROSTELLE_MAN_FROSTELLE,
                "extension, " + extensions(bold, roman, true) + ", chooses" },
            { FROSTELLE_MAN_TRACE, "extension: " + extensions(bold, roman, false) + "." },
        };
        for (const Listing& listing : listings) {
            const std::string words = wordsOf(listing.path);
            ASSERT_FALSE(words.empty()) << listing.path << " cannot be read";
            EXPECT_NE(words.find(listing.text), std::string::npos)
                << listing.path
                << " does not list the formats as the table has them: " << listing.text;
        }
    }

} // namespace
} // namespace frostelle
