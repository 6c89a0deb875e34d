// Frostelle: draws the Koch snowflake to the depth the user picks.

#include "ApplicationIcon.h"
#include "CommandLine.h"
#include "FrostellenUnit.h"
#include "TApplication.h"
#include "Utf8Locale.h"

int main(int argc, char** argv)
{
    frostelle::chooseUtf8CharacterType();
    if (const auto answered = frostelle::answerCommandLine(argc, argv))
        return *answered;
    frostelle::TApplication Application(argc, argv);
    Application.Initialize();
    frostelle::identifyApplication();
    Application.CreateForm(frostelle::FrostellenForm);
    return Application.Run();
}
