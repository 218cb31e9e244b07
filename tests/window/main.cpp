// The window tests run with one application object, offscreen, in the style and the
// regional settings that the program itself uses.
#include <cstdlib>
#include <gtest/gtest.h>
#include <QApplication>
#include "platform/rtl/SysUtils.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    LoadRegionalSettings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
