#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ca");
    std::printf("ca %s\n", "0.1");
    return 0;
}
