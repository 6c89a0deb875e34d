// Frostelle: draws the Koch snowflake to the depth the user picks.

#include "FrostellenUnit.h"
#include "TApplication.h"

int main(int argc, char** argv)
{
    frostelle::TApplication Application(argc, argv);
    Application.Initialize();
    Application.CreateForm(frostelle::FrostellenForm);
    return Application.Run();
}
