// Frostelle: draws the Koch snowflake to the depth the user picks.

#include "ApplicationIcon.h"
#include "FrostellenUnit.h"
#include "TApplication.h"

int main(int argc, char** argv)
{
    frostelle::TApplication Application(argc, argv);
    Application.Initialize();
    frostelle::identifyApplication();
    Application.CreateForm(frostelle::FrostellenForm);
    return Application.Run();
}
