// A platform plugin for the toolkit check's tests: Qt finds it by the key in
// its metadata, which its file name does not carry, and it cannot start, as a
// platform whose device is missing cannot. When the environment names a file
// in QUILLVEX_FIXTURE_LOADED, loading the plugin creates it.
#include <QObject>
#include <QtPlugin>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

class PlatformFixture : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "platform_fixture.json")
};

namespace {

const bool noted = [] {
    if (const char* mark = getenv("QUILLVEX_FIXTURE_LOADED")) {
        int fd = open(mark, O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) close(fd);
    }
    return true;
}();

}  // namespace

#include "platform_fixture.moc"
