#include <QCoreApplication>
#include <gtest/gtest.h>

// main() for tests that need Qt's event loop and no widget.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
