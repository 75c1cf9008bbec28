#include "platform/Application.h"

int main(int argc, char** argv)
{
    platform::TApplication app(argc, argv, QStringLiteral("Wetterdaten"));
    return 0;
}
