// Test entry point for tests that need widgets. The platform is offscreen unless the
// environment asks for another (test_environment.cpp), so discovery needs no display.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
